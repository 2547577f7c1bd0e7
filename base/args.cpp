/*
 * Turns a program's command line into calls on handlers the caller has registered. The Add methods
 * each store a name, help text and a callback that writes to the caller's own variable. Parse then
 * walks the words once, sends each to a callback or to the positional sink, and returns at the
 * first error, so words already handled keep their effect. Syntax and wording are fixed at
 * construction and shape how words are split and how errors read.
 */
#include "base/args.h"

#include <cstdio>

namespace base {

void ArgsParser::AddFlag(std::string name, bool& seen, std::string help, AfterOption after) {
    options_.push_back(Option{std::move(name),
                              {},
                              std::move(help),
                              [&seen](std::string_view) {
                                  // The lambda holds a reference, so the caller's bool must still
                                  // exist when Parse runs.
                                  seen = true;
                                  return Result<void>{};
                              },
                              after});
}

void ArgsParser::AddOption(std::string name, std::string& value, std::string valueName,
                           std::string help) {
    options_.push_back(Option{std::move(name), std::move(valueName), std::move(help),
                              [&value](std::string_view text) {
                                  // Copied because the view points into Parse's words, which in
                                  // the argc form die with that call; a repeated option overwrites
                                  // the earlier value.
                                  value = std::string(text);
                                  return Result<void>{};
                              }});
}

void ArgsParser::AddOption(std::string name, std::function<Result<void>(std::string_view)> take,
                           std::string valueName, std::string help) {
    // `valueName` must not be empty here, since Parse takes an empty one as the mark of a flag and
    // would call `take` with no text.
    options_.push_back(
        Option{std::move(name), std::move(valueName), std::move(help), std::move(take)});
}

const ArgsParser::Option* ArgsParser::Find(std::string_view name) const {
    // The first match wins, so a name registered twice never reaches its second entry.
    for (const Option& option : options_) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

Error ArgsParser::Unexpected(const std::string& word) const {
    if (wording_ == ErrorWording::kPlain) return MakeError("unknown argument " + word);
    return MakeError("unexpected argument '" + word + "'");
}

Error ArgsParser::UnknownOption(const std::string& name) const {
    if (wording_ == ErrorWording::kPlain) return MakeError("unknown argument " + name);
    return MakeError("unknown option '" + name + "'");
}

Result<void> ArgsParser::Parse(int argc, char** argv, int first) {
    std::vector<std::string> words;
    // Starting at `first` skips the program name; with nothing after it the list is empty and the
    // parse succeeds.
    for (int i = first; i < argc; ++i) words.emplace_back(argv[i]);
    return Parse(words);
}

Result<void> ArgsParser::Parse(const std::vector<std::string>& words) {
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Read exactly, any word that is not an option's name is a positional one.
        if (syntax_ == OptionSyntax::kExactNames && Find(word) == nullptr) {
            if (positionals_ == nullptr) return Unexpected(word);
            positionals_->push_back(word);
            continue;
        }
        // "-" alone is a word (standard input by custom); "--" ends the options.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            if (positionals_ == nullptr) return Unexpected(word);
            positionals_->push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = word;
        std::string_view inlineValue;
        bool hasInlineValue = false;
        // Only "--" words are split, at the first '=': "--set=a=b" gives the name "--set" and the
        // value "a=b", while "-o=OUT" is looked up whole.
        if (const size_t equals = word.find('=');
            word.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = std::string_view(word).substr(0, equals);
            inlineValue = std::string_view(word).substr(equals + 1);
            hasInlineValue = true;
        }
        const Option* option = Find(name);
        if (option == nullptr) return UnknownOption(std::string(name));
        if (option->valueName.empty()) {
            if (hasInlineValue) return MakeError("option '" + option->name + "' takes no value");
            if (Result<void> taken = option->take({}); !taken) return taken;
            if (option->after == AfterOption::kStop) return {};
            continue;
        }
        std::string_view value = inlineValue;
        // The bool, not an empty view, decides this: "--board=" passes an empty value and leaves
        // the next word alone.
        if (!hasInlineValue) {
            if (i + 1 >= words.size()) {
                if (wording_ == ErrorWording::kPlain) {
                    return MakeError(option->name + " needs a value");
                }
                return MakeError("option '" + option->name + "' needs " + option->valueName);
            }
            // The next word is the value whatever it looks like, so "-o --" stores "--" and does
            // not end the options.
            value = words[++i];
        }
        if (Result<void> taken = option->take(value); !taken) {
            if (wording_ == ErrorWording::kPlain) return taken;
            return MakeError("option '" + option->name + "': " + taken.error().message);
        }
        if (option->after == AfterOption::kStop) return {};
    }
    return {};
}

std::string ArgsParser::OptionsHelp() const {
    std::string text;
    for (const Option& option : options_) {
        std::string left = "  " + option.name;
        if (!option.valueName.empty()) left += " " + option.valueName;
        // Help starts at column 24: "  --board DIR" is 13 characters and gets 11 blanks, while a
        // left part of 24 or more gets two.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        text += left + option.help + "\n";
    }
    return text;
}

std::string VersionLine(std::string_view program) {
    return std::string(program) + " (Kiv Pro) " KIV_SUITE_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view help) {
    if (argc != 2) return std::nullopt;
    const std::string_view word = argv[1];
    if (word == "--help") {
        // Written by length, because a string_view need not end in a null character.
        std::fwrite(help.data(), 1, help.size(), stdout);
    } else if (word == "--version") {
        std::printf("%s\n", VersionLine(program).c_str());
    } else {
        return std::nullopt;
    }
    // Flushing here brings out a failed write, such as to a full disk, as status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace base

// A small command-line parser for the board's programs: options with or
// without a value ("--board DIR", "--board=DIR", "-o OUT"), positional
// words in order, and one clear message for whatever does not fit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace base {

// How the words of a command line are read.
enum class OptionSyntax {
    // "--name VALUE" and "--name=VALUE"; "--" ends the options; any other word
    // that starts with '-' must name an option.
    kGnu,
    // Only a word that is exactly an option's name is an option, and its value
    // is always the next word; every other word is a positional word, whatever
    // it starts with ("-x", "--", "--board=DIR"). The board's programs whose
    // command lines have always been read so keep them with this.
    kExactNames,
};

// How the parser words its own errors.
enum class ErrorWording {
    // "unknown option '--x'", "unexpected argument 'x'", "option '--x' needs
    // FILE", "option '--x': <the value's own message>".
    kQuoted,
    // The wording of the board's programs that parsed by hand: "unknown
    // argument x" for any word that fits nowhere, "--x needs a value", and a
    // value's own message as it stands (it names its option itself).
    kPlain,
};

// What the parse does after an option.
enum class AfterOption {
    kReadOn,
    kStop,  // the words after it are not read (--help)
};

class ArgsParser {
  public:
    explicit ArgsParser(OptionSyntax syntax = OptionSyntax::kGnu,
                        ErrorWording wording = ErrorWording::kQuoted)
        : syntax_(syntax), wording_(wording) {}

    // An option that takes no value: `seen` is set when it is given.
    void AddFlag(std::string name, bool& seen, std::string help = {},
                 AfterOption after = AfterOption::kReadOn);
    // An option that takes a value: `value` holds the last one given.
    void AddOption(std::string name, std::string& value, std::string valueName,
                   std::string help = {});
    // An option that takes a value and checks it; a false return of `take`
    // rejects the value with `take`'s message.
    void AddOption(std::string name, std::function<Result<void>(std::string_view)> take,
                   std::string valueName, std::string help = {});
    // Words that are not options, in order. Without a sink they are errors.
    void AddPositionals(std::vector<std::string>& words) { positionals_ = &words; }

    // Reads argv[first..argc). Fails with a message that names the word.
    Result<void> Parse(int argc, char** argv, int first = 1);
    Result<void> Parse(const std::vector<std::string>& words);

    // One line per option, for --help texts.
    std::string OptionsHelp() const;

  private:
    struct Option {
        std::string name;
        std::string valueName;  // empty: a flag
        std::string help;
        std::function<Result<void>(std::string_view)> take;
        AfterOption after = AfterOption::kReadOn;
    };
    const Option* Find(std::string_view name) const;
    Error Unexpected(const std::string& word) const;
    Error UnknownOption(const std::string& name) const;

    OptionSyntax syntax_;
    ErrorWording wording_;
    std::vector<Option> options_;
    std::vector<std::string>* positionals_ = nullptr;
};

// "kivhost (Kiv Pro) 1.10": what every program's --version prints.
std::string VersionLine(std::string_view program);

// The words every program of the board answers alike, whatever else its
// command line takes: with "--help" or "--version" as its only argument it
// prints `help` or its version line on standard output and ends with status 0,
// which this returns; otherwise nothing.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program,
                                       std::string_view help);

}  // namespace base

// A small command-line parser for the board's programs: options with or
// without a value ("--board DIR", "--board=DIR", "-o OUT"), positional
// words in order, and one clear message for whatever does not fit.
#pragma once

#include <functional>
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

class ArgsParser {
  public:
    explicit ArgsParser(OptionSyntax syntax = OptionSyntax::kGnu) : syntax_(syntax) {}

    // An option that takes no value: `seen` is set when it is given.
    void AddFlag(std::string name, bool& seen, std::string help = {});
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
    };
    const Option* Find(std::string_view name) const;

    OptionSyntax syntax_;
    std::vector<Option> options_;
    std::vector<std::string>* positionals_ = nullptr;
};

}  // namespace base

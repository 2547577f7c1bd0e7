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

class ArgsParser {
  public:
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

    std::vector<Option> options_;
    std::vector<std::string>* positionals_ = nullptr;
};

}  // namespace base

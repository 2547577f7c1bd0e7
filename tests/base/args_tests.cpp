/*
 * Runs whole word lists through the command-line parser and compares the bound variables and the
 * exact error texts. The first tests go through ParseInto, which registers one fixed set of
 * options under the default syntax, where '--board=b' splits at the equals sign. The later ones
 * build their own parsers, because syntax and wording are chosen in the constructor. Options write
 * into variables of the test, so these must outlive Parse.
 */
#include "base/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    std::string board;
    std::string out;
    bool watch = false;
    // Differs from the 3 a test passes, so a handler that never ran would show.
    int top = 10;
    std::vector<std::string> words;
};

base::Result<void> ParseInto(Parsed& parsed, const std::vector<std::string>& words) {
    base::ArgsParser parser;
    parser.AddOption("--board", parsed.board, "DIR", "the board directory");
    parser.AddOption("-o", parsed.out, "OUT");
    parser.AddFlag("--watch", parsed.watch);
    parser.AddOption(
        "--top",
        [&](std::string_view text) -> base::Result<void> {
            // Without this check std::stoi would throw on "many" and read "3x" as 3. A sign is no
            // digit either, so "-3" is refused.
            if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
                return base::MakeError("not a number: " + std::string(text));
            parsed.top = std::stoi(std::string(text));
            return {};
        },
        "N");
    parser.AddPositionals(parsed.words);
    return parser.Parse(words);
}

TEST(ArgsParser, OptionsFlagsAndWordsInAnyOrder) {
    Parsed parsed;
    // The bare "--" ends the options and is itself dropped, so "--literal" arrives as a word
    // although no such option is registered.
    ASSERT_TRUE(ParseInto(parsed, {"screen", "--board=b", "WELCOME.SCR", "--watch", "-o", "x.png",
                                   "--top", "3", "--", "--literal"}));
    EXPECT_EQ(parsed.board, "b");
    EXPECT_EQ(parsed.out, "x.png");
    EXPECT_TRUE(parsed.watch);
    EXPECT_EQ(parsed.top, 3);
    EXPECT_EQ(parsed.words, (std::vector<std::string>{"screen", "WELCOME.SCR", "--literal"}));
}

TEST(ArgsParser, ErrorsNameTheWord) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--bored", "x"}, "unknown option '--bored'"},
        {{"--board"}, "option '--board' needs DIR"},
        {{"--watch=1"}, "option '--watch' takes no value"},
        {{"--top", "many"}, "option '--top': not a number: many"},
    };
    for (const auto& c : cases) {
        Parsed parsed;
        const base::Result<void> result = ParseInto(parsed, c.words);
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(ArgsParser, WordsWithoutSinkAreErrors) {
    // With no AddPositionals call there is nowhere to put a free word, so "stray" fails instead of
    // vanishing.
    base::ArgsParser parser;
    const base::Result<void> result = parser.Parse({"stray"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "unexpected argument 'stray'");
}

}  // namespace

namespace {

TEST(ArgsParser, ExactNamesTakeEveryOtherWordAsItIs) {
    std::string board;
    std::vector<std::string> words;
    base::ArgsParser parser(base::OptionSyntax::kExactNames);
    parser.AddOption("--board", board, "DIR");
    parser.AddPositionals(words);
    // The value is the next word even when it looks like an option.
    ASSERT_TRUE(parser.Parse({"-x", "--board", "--caller", "--", "--board=b", "-"}));
    EXPECT_EQ(board, "--caller");
    // Under exact names "--" doesn't end the options and "--board=b" isn't split; both are plain
    // words, kept in order with "-x" and "-".
    EXPECT_EQ(words, (std::vector<std::string>{"-x", "--", "--board=b", "-"}));

    // Without a sink for words, the unsplit "--board=b" becomes an unexpected argument, not an
    // unknown option.
    base::ArgsParser strict(base::OptionSyntax::kExactNames);
    strict.AddOption("--board", board, "DIR");
    const base::Result<void> stray = strict.Parse({"--board=b"});
    ASSERT_FALSE(stray);
    EXPECT_EQ(stray.error().message, "unexpected argument '--board=b'");
    const base::Result<void> missing = strict.Parse({"--board"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "option '--board' needs DIR");
}

// The wording of the programs that parsed by hand, read with exact names, and
// an option that ends the parse.
TEST(ArgsParser, PlainWordingNamesTheWordAsItStands) {
    const struct {
        std::vector<std::string> words;
        std::string message;  // empty: parsed
    } cases[] = {
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"stray"}, "unknown argument stray"},
        {{"--"}, "unknown argument --"},
        {{"--out=x"}, "unknown argument --out=x"},
        {{"--out"}, "--out needs a value"},
        {{"--top", "many"}, "--top wants a number, not \"many\""},
        {{"--help", "--frobnicate"}, ""},
        {{"--frobnicate", "--help"}, "unknown argument --frobnicate"},
        {{"--out", "--help"}, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        bool help = false;
        base::ArgsParser parser(base::OptionSyntax::kExactNames, base::ErrorWording::kPlain);
        // kStop ends the parse successfully at --help, so order matters: "--help --frobnicate"
        // passes, while "--frobnicate --help" fails at its first word. In "--out --help" the
        // second word is taken as the value of --out.
        parser.AddFlag("--help", help, {}, base::AfterOption::kStop);
        parser.AddOption("--out", out, "FILE");
        // Refuses every value, as only the wording matters here: the plain style passes the
        // handler's message on without a prefix.
        parser.AddOption(
            "--top",
            [](std::string_view text) -> base::Result<void> {
                return base::MakeError("--top wants a number, not \"" + std::string(text) + "\"");
            },
            "N");
        const base::Result<void> result = parser.Parse(c.words);
        if (c.message.empty()) {
            EXPECT_TRUE(result) << c.words.front();
            continue;
        }
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error().message, c.message);
    }
}

}  // namespace

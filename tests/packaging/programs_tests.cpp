// What every program answers alike, and its manual page: --version and
// --help on standard output with status 0, every option of the help in the
// manual page, and each page rendered by man without a warning.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace {

namespace fs = std::filesystem;

// Each name here becomes the parameter of both TEST_P bodies below, so a new entry needs a program
// that answers --version and --help, and a manual page whose title line gives section 1.
const char* const kPrograms[] = {"grail-server", "kivcoll",  "kivdb",  "kivhost", "kivpreview",
                                 "kivscr",       "kivstats", "kivver", "kivweb",  "kvconfig"};

// A file that can't be opened gives an empty string rather than an error, which the manual page
// test relies on to notice a missing page.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The .5 path is returned without a check that it exists, so the result may name no file at all.
fs::path ManualPage(const std::string& name) {
    const fs::path dir = fs::path(KIV_SOURCE_DIR) / "packaging" / "man";
    return fs::exists(dir / (name + ".1")) ? dir / (name + ".1") : dir / (name + ".5");
}

// "--caller-id" as roff writes it: "\-\-caller\-id".
std::string InRoff(const std::string& option) {
    std::string out;
    for (char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The plain TEST of the same name further down doesn't use this fixture: googletest lists these as
// Programs/EveryProgram and that one as EveryProgram, which matters when filtering.
class EveryProgram : public testing::TestWithParam<const char*> {};

TEST_P(EveryProgram, AnswersVersionAndHelpOnStandardOutput) {
    const std::string program = GetParam();
    const kivtest::ProgramResult version =
        kivtest::RunProgram(kivtest::BinProgram(program), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // KIV_SUITE_VERSION has to be a string literal, since it is joined to its neighbours at
    // compile time. The whole output is compared, so one extra line fails.
    EXPECT_EQ(version.out, program + " (Kiv Pro) " KIV_SUITE_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const kivtest::ProgramResult help =
        kivtest::RunProgram(kivtest::BinProgram(program), {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("usage: " + program), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
}

TEST_P(EveryProgram, ManualPageNamesEveryOptionOfTheHelp) {
    const std::string program = GetParam();
    const std::string page = ReadFile(ManualPage(program));
    // Stops here, because the checks below would only repeat the same failure for each option.
    ASSERT_FALSE(page.empty()) << "no manual page for " << program;
    std::string title = program;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    title = InRoff(title);
    // rfind with position 0 tests for a prefix, so the .TH line must be the very first in the
    // page; for grail-server it begins ".TH GRAIL\-SERVER 1 ".
    EXPECT_EQ(page.rfind(".TH " + title + " 1 ", 0), 0u) << "the page's title is not " << title;
    const std::string help = kivtest::RunProgram(kivtest::BinProgram(program), {"--help"}).out;
    // The match must end in a letter, so "--caller-id=N" yields "--caller-id" and a trailing
    // hyphen is left out.
    const std::regex option("--[a-z][a-z-]*[a-z]");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    // These two are required in the page even if the help text doesn't list them.
    options.insert({"--help", "--version"});
    for (const std::string& name : options)
        EXPECT_NE(page.find(InRoff(name)), std::string::npos)
            << program << "'s manual page does not name " << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Googletest accepts only letters, digits and underscores in a
                             // parameter's test name, so grail-server becomes grail_server.
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A command line that fits nowhere: the program's name and the problem on
// standard error, nothing on standard output, and the status each program
// has always given (kivcoll's batch mode ends with 1 for any failure).
TEST(EveryProgram, RefusesABadCommandLineOnStandardError) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        int status;
        const char* named;  // on the first line of stderr
    };
    const Case cases[] = {
        {"grail-server", {"--bogus"}, 2, "grail-server: "},
        {"kivcoll", {"--bogus"}, 1, "kivcoll: "},
        {"kivdb", {"--bogus"}, 2, "kivdb: "},
        {"kivhost", {"bogus"}, 2, "usage: kivhost "},
        {"kivhost", {"screen"}, 2, "usage: kivhost "},
        // Started as "kivhost preview", it answers as that command.
        {"kivpreview", {}, 2, "usage: kivhost preview "},
        {"kivscr", {"bogus"}, 2, "usage: kivscr "},
        {"kivstats", {"--bogus"}, 2, "kivstats: "},
        {"kivver", {}, 2, "usage: kivver "},
        {"kivweb", {"--bogus"}, 2, "kivweb: "},
        {"kivweb", {"passwd"}, 2, "usage: kivweb "},
    };
    for (const Case& c : cases) {
        const kivtest::ProgramResult result =
            kivtest::RunProgram(kivtest::BinProgram(c.program), c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.program;
        EXPECT_EQ(result.out, "") << c.program;
        EXPECT_EQ(result.err.rfind(c.named, 0), 0u) << c.program << ": " << result.err;
    }
}

TEST(ManualPages, RenderWithoutWarnings) {
    const fs::path groff = "/usr/bin/groff";
    if (!fs::exists(groff)) GTEST_SKIP() << "groff is not installed (groff-base)";
    size_t pages = 0;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(KIV_SOURCE_DIR) / "packaging" / "man")) {
        ++pages;
        // -z suppresses the formatted page and -ww turns on all warnings, leaving only diagnostics
        // to examine.
        const kivtest::ProgramResult rendered =
            kivtest::RunProgram(groff, {"-ww", "-man", "-z", entry.path().string()});
        EXPECT_EQ(rendered.exitStatus, 0) << entry.path();
        // groff can warn and still exit with 0, so the status alone wouldn't reveal a warning.
        EXPECT_EQ(rendered.err, "") << entry.path();
    }
    // Without this count an empty directory would pass with nothing rendered.
    EXPECT_GT(pages, 0u);
}

}  // namespace

// kivhost's command line, caller file and transcript.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testing/screen_board.h"

namespace {

using kivtest::ProgramResult;
using kivtest::ReadFixture;
using kivtest::RunProgram;

class KivHost : public kivtest::ScreenBoardTest {};

TEST_F(KivHost, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"screen"},
        {"bogus", "MAIN"},
        {"screen", "MAIN", "--board"},
        {"screen", "MAIN", "--unknown", "x"},
    };
    for (const auto& args : cases) {
        ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"), args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find("usage: kivhost"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}

// kivhost hands preview with its arguments to the previewer, which reports
// a board it cannot enter as kivhost would.
TEST_F(KivHost, PreviewStartsThePreviewerWithItsArguments) {
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"),
                                   {"preview", "MAIN", "--board", (root / "nowhere").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("kivpreview: cannot enter the board directory"), std::string::npos)
        << run.err;
    run = RunProgram(kivtest::BinProgram("kivhost"), {"preview", "MAIN", "--bogus"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

TEST_F(KivHost, BadBoardOrCallerFileExitsWithTwo) {
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"),
                                   {"screen", "MAIN", "--board", (root / "nowhere").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("kivhost: cannot enter the board directory"), std::string::npos);

    run = HostProgram("MAIN", {"--caller", (root / "nocaller.ini").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("cannot read the caller file"), std::string::npos);

    for (const char* line : {"UserBirthDate=1996-13-01", "UserLastCall=yesterday", "UserCalls=12x",
                             "UserCalls=40000", "PageFrom=25:00"}) {
        WriteCaller(std::string(line) + "\n");
        run = HostProgram("MAIN");
        EXPECT_EQ(run.exitStatus, 2) << line;
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << line;
    }
}

TEST_F(KivHost, CallerFileIsReadFromWhereKivhostStarts) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    kivtest::WriteText(root / "callers" / "bob.ini", "[caller]\nFileNumber=42\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    ProgramResult run =
        RunProgram(kivtest::BinProgram("kivhost"),
                   {"screen", "MAIN", "--board", board.string(), "--caller", "callers/bob.ini"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("show: kiv00042.scr\n"), std::string::npos);
}

TEST_F(KivHost, BoardIsTheWorkingDirectoryByDefault) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(board);
    ProgramResult run = RunProgram(kivtest::BinProgram("kivhost"), {"screen", "MAIN"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(board / "kiv00001.scr"));
}

TEST_F(KivHost, TranscriptEscapesControlBytesAndConvertsLatin1) {
    ProgramResult run = HostProgram("K\xf6ln\x01.SCR");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.out.find("log: \\x7fC!KivPro: Can't open K\xc3\xb6ln\\x01.SCR\\x7fC \n"),
              std::string::npos)
        << run.out;
}

}  // namespace

namespace {

// Settings files and the caller file that kivhost and the plug-ins must not
// wait on or read without end, made in place of the real file.
struct UnreadableKind {
    const char* what;
    void (*make)(const std::filesystem::path& path);
};

constexpr UnreadableKind kUnreadableKinds[] = {
    {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"/dev/zero",
     [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
};

// A screen that shows a date in the win.ini format and the date of the
// statistics from kiv.ini.
constexpr const char* kDatesScreen =
    "screen 1\n"
    "text font=0,0,16,0 colour=14 rect=0,0,640,20 \"^USER.BIRTHDATE^ ^USAGE.DATE^\"\n";

TEST_F(KivHost, SettingsFilesThatAreNoRegularFilesGiveTheDefaultsAtOnce) {
    BuildScreen("DATES", kDatesScreen);
    WriteCaller("UserBirthDate=1996-02-03\n");
    const auto shownText = [this] {
        for (const std::string& line : kivtest::Lines(Dump("kiv00001.scr"))) {
            if (line.rfind("text ", 0) == 0) return line.substr(line.find('"'));
        }
        return std::string("no text");
    };
    const std::string kivIni = "[KIV]\nDateOfStats=24.12.26\n";
    const std::string winIni = "[intl]\niDate=1\nsDate=.\n";
    kivtest::WriteText(windir / "kiv.ini", kivIni);
    kivtest::WriteText(windir / "win.ini", winIni);
    ProgramResult run = HostProgram("DATES");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(shownText(), "\"3.02.96 24.12.26\"");

    const struct {
        const char* file;
        const char* shown;  // with that file's defaults
    } files[] = {{"kiv.ini", "\"3.02.96 ##-##-##\""}, {"win.ini", "\"2-03-96 24.12.26\""}};
    for (const auto& file : files) {
        for (const UnreadableKind& kind : kUnreadableKinds) {
            SCOPED_TRACE(std::string(file.file) + " as " + kind.what);
            // The FIFO of the case before goes first: writing it would wait.
            std::filesystem::remove(windir / "kiv.ini");
            std::filesystem::remove(windir / "win.ini");
            kivtest::WriteText(windir / "kiv.ini", kivIni);
            kivtest::WriteText(windir / "win.ini", winIni);
            std::filesystem::remove(windir / file.file);
            kind.make(windir / file.file);
            std::filesystem::remove(board / "kiv00001.scr");
            run = HostProgram("DATES");
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(shownText(), file.shown);
            // One line however often the plug-in looks a setting up.
            EXPECT_EQ(run.err, "kivhost: " + (windir / file.file).string() +
                                   " is not a regular file; its settings are not read and the "
                                   "defaults apply\n");
        }
    }
}

TEST_F(KivHost, CallerFileThatIsNoRegularFileIsRefusedAtOnce) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    for (const UnreadableKind& kind : kUnreadableKinds) {
        SCOPED_TRACE(kind.what);
        std::filesystem::remove(board / "caller.ini");
        kind.make(board / "caller.ini");
        const ProgramResult run = HostProgram("MAIN");
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, "kivhost: cannot read the caller file " +
                               (board / "caller.ini").string() + " (not a regular file)\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(board / "kiv00001.scr"));
    }
    // Nor one larger than a settings file may be.
    std::filesystem::remove(board / "caller.ini");
    WriteCaller("UserCity=Oslo\n" + std::string(70000, ';') + "\n");
    const ProgramResult run = HostProgram("MAIN");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("(larger than 64 KiB)"), std::string::npos) << run.err;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A library that would run inside the host when loaded: the text plug-in
// under the screen plug-in's name, or a file that is no library at all.
void PlantPlugins(const fs::path& dir) {
    fs::create_directories(dir);
    fs::copy_file(kivtest::BinProgram("kivprotp.so"), dir / "kivpro.so",
                  fs::copy_options::overwrite_existing);
    kivtest::WriteText(dir / "KIVPROST.SO", "not a library");
}

TEST_F(KivHost, PluginsPlantedInTheBoardOrWindowsDirectoryAreNotLoaded) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    PlantPlugins(board);
    PlantPlugins(windir);
    const ProgramResult run = HostProgram("MAIN");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The screen plug-in ran and its screen was shown with the support library.
    EXPECT_EQ(run.out.rfind("status: Kiv Pro 1.0 Working...\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("show: kiv00001.scr\n"), std::string::npos) << run.out;
}

// kivhost installed elsewhere, with the plug-ins in the board only: they are
// loaded from there only when the sysop names the board as their place.
TEST_F(KivHost, PluginsComeFromTheInstalledDirectoryOrOneTheSysopNames) {
    BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
    const fs::path prefix = root / "prefix";
    fs::create_directories(prefix / "bin");
    fs::copy_file(kivtest::BinProgram("kivhost"), prefix / "bin" / "kivhost");
    for (const char* library : {"kivpro.so", "kivprost.so"}) {
        fs::copy_file(kivtest::BinProgram(library), board / library);
    }
    const auto host = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"screen", "MAIN", "--board", board.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(prefix / "bin" / "kivhost", args);
    };

    ProgramResult run = host({});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "kivhost: cannot find KIVPRO.DLL in " + (prefix / "bin").string() + ", " +
                           (prefix / "lib" / "kiv").string() +
                           " (KIV_PLUGIN_PATH names further directories)\n");

    const struct {
        const char* how;
        const char* variable;
        std::vector<std::string> extra;
    } named[] = {
        {"--plugin-dir", "", {"--plugin-dir", board.string()}},
        {"--plugin-dir relative to the start", "", {"--plugin-dir", "../board"}},
        {"KIV_PLUGIN_PATH", board.c_str(), {}},
        {"KIV_PLUGIN_PATH '.' (the board)", "/nowhere:.", {}},
    };
    for (const auto& way : named) {
        SCOPED_TRACE(way.how);
        const kivtest::ScopedEnv variable("KIV_PLUGIN_PATH", way.variable);
        run = host(way.extra);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("show: kiv00001.scr\n"), std::string::npos) << run.out;
    }

    // Installed beside the program, they need no naming; a library planted in
    // the board then does not replace them.
    fs::create_directories(prefix / "lib" / "kiv");
    for (const char* library : {"kivpro.so", "kivprost.so"}) {
        fs::rename(board / library, prefix / "lib" / "kiv" / library);
    }
    PlantPlugins(board);
    run = host({});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.rfind("status: Kiv Pro 1.0 Working...\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("show: kiv00001.scr\n"), std::string::npos) << run.out;
}

}  // namespace

namespace {

// The transcript of a run in this process, each line with whether the
// generated file was there when the plug-in asked the host for it.
class WatchingOutput : public HostOutput {
  public:
    explicit WatchingOutput(std::filesystem::path generated) : generated_(std::move(generated)) {}
    void Line(const char* kind, const std::string& text) override {
        lines.push_back(std::string(kind) + ": " + text +
                        (std::filesystem::exists(generated_) ? " [there]" : ""));
    }
    void Error(const std::string& text) override { lines.push_back("error: " + text); }
    std::vector<std::string> lines;

  private:
    std::filesystem::path generated_;
};

// The generated screen or text is created with all it holds, after every
// macro has read what it names: while the plug-in is at work (clearing a
// screen flag, logging a nested template it cannot open) it is not there.
TEST_F(KivHost, GeneratedFilesAreCreatedOnlyWhenComposed) {
    BuildScreen("FLAG", "screen 1\ntext rect=0,0,640,20 \"^USER.ISBIRTHDAY^ flag\"\n");
    kivtest::WriteText(board / "NEWS.TXT", "A ^KIV.PROCESS(missing.doc)^B");
    const struct {
        const char* command;
        const char* parameters;
        const char* generated;
        std::vector<std::string> lines;
    } cases[] = {
        {"screen",
         "FLAG",
         "kiv00001.scr",
         {"status: Kiv Pro 1.0 Working...", "flag clear: isbirthday", "show: kiv00001.scr [there]",
          "status: Kiv Pro 1.0 FLAG [there]", "result: 2 [there]"}},
        {"text",
         "SHOW NEWS.TXT",
         "ktp00001.TXT",
         {"status: Kiv Pro TP 1.0 Working...",
          "log: \\x7fC!KivProTP: Can't open " + (board / "missing.doc").string() + "\\x7fC ",
          "text: SHOW | ktp00001.TXT [there]", "result: 2 [there]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> words{"kivhost", c.command, c.parameters, "--board",
                                       board.string()};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        const std::optional<HostCommand> command =
            ParseHostCommand(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(command);
        const kivtest::ScopedEnv plugins("KIV_PLUGIN_PATH", KIV_BIN_DIR);
        const std::filesystem::path startedIn = std::filesystem::current_path();
        WatchingOutput output(board / c.generated);
        RunHostCommand(*command, output);
        std::filesystem::current_path(startedIn);
        EXPECT_EQ(output.lines, c.lines);
    }
}

}  // namespace

namespace {

// A FIFO or a device under a template's name or the generated file's name in
// the screen directory: the plug-in is refused the open at once and says so.
TEST_F(KivHost, TemplatesAndGeneratedFilesThatAreNoRegularFilesAreRefusedAtOnce) {
    const struct {
        const char* command;
        const char* parameters;
        const char* planted;  // the name made a FIFO or /dev/zero
        const char* logged;
    } cases[] = {
        {"screen", "MAIN", "MAIN", "KivPro: Can't open MAIN"},
        {"screen", "MAIN", "kiv00001.scr", "KivPro: Can't create kiv00001.scr"},
        {"text", "SHOW NEWS.TXT", "NEWS.TXT", "KivProTP: Can't open "},
        {"text", "SHOW NEWS.TXT", "ktp00001.TXT", "KivProTP: Can't open "},
    };
    for (const auto& c : cases) {
        for (const UnreadableKind& kind : kUnreadableKinds) {
            SCOPED_TRACE(std::string(c.planted) + " as " + kind.what);
            std::filesystem::remove_all(board);
            std::filesystem::create_directories(board);
            BuildScreen("MAIN", ReadFixture("screengen/main.txt"));
            kivtest::WriteText(board / "NEWS.TXT", "news");
            std::filesystem::remove(board / c.planted);
            kind.make(board / c.planted);
            const ProgramResult run =
                RunProgram(kivtest::BinProgram("kivhost"), HostArguments(c.command, c.parameters));
            EXPECT_EQ(run.exitStatus, 1) << run.err;
            EXPECT_NE(run.out.find(c.logged), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("show: "), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("text: "), std::string::npos) << run.out;
        }
    }
}

}  // namespace

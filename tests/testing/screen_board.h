// Running the real kivhost and kivscr programs in a throw-away board.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

extern char** environ;

namespace kivtest {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program of <build>/bin with the arguments, stdout and stderr caught
// in files beside `scratch`.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& scratch) {
    ProgramRun run;
    const std::string path = std::string(KIV_BIN_DIR) + "/" + program;
    const std::string outFile = (scratch / "run.out").string();
    const std::string errFile = (scratch / "run.err").string();
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

inline std::string ReadFixture(const std::string& relative) {
    return ReadText(std::filesystem::path(KIV_TEST_DATA) / relative);
}

// A board directory with a Windows directory beside it; templates are built
// from kivscr text with the real kivscr, screens run with the real kivhost.
class ScreenBoardTest : public TempWindirTest {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        board = root / "board";
        scratch = root / "scratch";
        std::filesystem::create_directories(board);
        std::filesystem::create_directories(scratch);
    }

    // Builds a screen file in the board (or a sub-directory of it) from its text form.
    void BuildScreen(const std::string& name, const std::string& source) {
        const std::filesystem::path sourcePath = scratch / "source.txt";
        WriteText(sourcePath, source);
        std::filesystem::create_directories((board / name).parent_path());
        ProgramRun run = RunProgram(
            "kivscr", {"build", sourcePath.string(), "-o", (board / name).string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The text form of a screen file of the board.
    std::string Dump(const std::string& name) {
        ProgramRun run = RunProgram("kivscr", {"dump", (board / name).string()}, scratch);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }

    std::string Bytes(const std::string& name) { return ReadText(board / name); }

    void WriteCaller(const std::string& lines) {
        WriteText(board / "caller.ini", "[caller]\n" + lines);
    }

    // kivhost screen PARAMS --board <board> [--caller caller.ini when written].
    ProgramRun Host(const std::string& parameters, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"screen", parameters, "--board", board.string()};
        if (std::filesystem::exists(board / "caller.ini")) {
            args.push_back("--caller");
            args.push_back((board / "caller.ini").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram("kivhost", args, scratch);
    }

    std::filesystem::path board;
    std::filesystem::path scratch;
};

// The lines of a text, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kivtest

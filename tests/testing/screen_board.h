// A throw-away board for the plug-ins' tests. Templates are built from
// kivscr's text form and generated screens dumped back to it with kivscr's
// own code, and kivhost's commands run the plug-ins in the test's process
// through the host library (alchemw), as kivhost does in its own: what a
// process would add is only its start. The tests of kivhost's and kivscr's
// command lines run the real programs (HostProgram, RunProgram).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/kivhost/host_command.h"
#include "testing/run_program.h"
#include "testing/temp_dir.h"
#include "tools/kivscr/screen_text.h"

namespace kivtest {

// `kivhost ARGS` in this process: the exit status, the transcript and the
// errors as kivhost prints them. The plug-ins are found in <build>/bin, where
// kivhost finds them beside itself (named here, as the test program lives
// elsewhere), and the working directory that the board takes is given back
// afterwards.
inline ProgramResult RunKivhost(const std::vector<std::string>& args) {
    class CapturedOutput : public HostOutput {
      public:
        void Line(const char* kind, const std::string& text) override {
            out += std::string(kind) + ": " + text + "\n";
        }
        void Error(const std::string& text) override { err += text; }
        std::string out;
        std::string err;
    };

    std::vector<std::string> words{"kivhost"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const ScopedEnv pluginPath("KIV_PLUGIN_PATH", KIV_BIN_DIR);
    const std::filesystem::path startedIn = std::filesystem::current_path();
    CapturedOutput output;
    ProgramResult result;
    const std::optional<HostCommand> command =
        ParseHostCommand(static_cast<int>(words.size()), argv.data());
    result.exitStatus = command && command->command != "preview" ? RunHostCommand(*command, output)
                                                                 : HostUsage(output);
    std::filesystem::current_path(startedIn);
    result.out = output.out;
    result.err = output.err;
    return result;
}

inline std::string ReadFixture(const std::string& relative) {
    return ReadText(std::filesystem::path(KIV_TEST_DATA) / relative);
}

// A board directory with a Windows directory beside it.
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
        const kivscr::BuildResult built = kivscr::BuildScreen(source);
        ASSERT_TRUE(built.ok) << name << ":" << built.line << ": " << built.error;
        std::filesystem::create_directories((board / name).parent_path());
        WriteText(board / name, built.screen);
    }

    // The text form of a screen file of the board.
    std::string Dump(const std::string& name) {
        EXPECT_TRUE(std::filesystem::is_regular_file(board / name)) << "no " << name;
        return kivscr::DumpScreen(ReadText(board / name));
    }

    std::string Bytes(const std::string& name) { return ReadText(board / name); }

    void WriteCaller(const std::string& lines) {
        WriteText(board / "caller.ini", "[caller]\n" + lines);
    }

    // The arguments of `kivhost COMMAND PARAMS --board <board>`, with
    // `--caller caller.ini` when it is written.
    std::vector<std::string> HostArguments(const std::string& command,
                                           const std::string& parameters,
                                           const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args{command, parameters, "--board", board.string()};
        if (std::filesystem::exists(board / "caller.ini")) {
            args.push_back("--caller");
            args.push_back((board / "caller.ini").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // kivhost screen PARAMS, in this process.
    ProgramResult Host(const std::string& parameters, const std::vector<std::string>& extra = {}) {
        return RunKivhost(HostArguments("screen", parameters, extra));
    }

    // The same with the real kivhost program.
    ProgramResult HostProgram(const std::string& parameters,
                              const std::vector<std::string>& extra = {}) {
        return RunProgram(BinProgram("kivhost"), HostArguments("screen", parameters, extra));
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

// The board of the text plug-in's tests: text templates and statistics files
// written into a temporary board directory, `kivhost text PARAMETERS` run on
// it in the test's process, and the files it made read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/screen_board.h"

namespace kivtest {

class TextBoardTest : public ScreenBoardTest {
  protected:
    void WriteBoardFile(const std::string& name, const std::string& content) const {
        WriteText(board / name, content);
    }
    void CopyStatistics() const {
        WriteBoardFile("kivproio.kvb", ReadFixture("textproc/kivproio.kvb"));
    }
    std::string BoardFile(const std::string& name) const { return ReadText(board / name); }
    bool BoardHas(const std::string& name) const { return std::filesystem::exists(board / name); }

    // kivhost text PARAMETERS --board <board> [--caller caller.ini when written],
    // at `now` (KIV_NOW), in this process.
    ProgramResult TextHost(const std::string& parameters,
                           const std::string& now = "1996-05-08 09:05") {
        ScopedEnv clock("KIV_NOW", now);
        return RunKivhost(HostArguments("text", parameters));
    }

    // The output of one template 'T.TXT' holding `text`, processed for the
    // caller of caller.ini (file number 1 unless it says otherwise).
    std::string Process(const std::string& text, const std::string& now = "1996-05-08 09:05") {
        WriteBoardFile("T.TXT", text);
        std::filesystem::remove(board / "ktp00001.TXT");
        const ProgramResult run = TextHost("SHOW T.TXT", now);
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        return BoardHas("ktp00001.TXT") ? BoardFile("ktp00001.TXT") : "<no output>";
    }

    // The full path the host resolves a board file name to.
    std::string BoardPath(const std::string& name) const {
        return (std::filesystem::canonical(board) / name).string();
    }
};

}  // namespace kivtest

// A board for kivstats on either engine: its database (rows added with
// bound values, as the host adds them), its kiv.ini naming the test's work
// directory as the Camelot directory, and kivstats run as the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/endian.h"
#include "testing/board_engines.h"
#include "testing/screen_board.h"

namespace kivtest {

struct Caller {
    int64_t id;
    std::string first, last, handle, city, state;
    int64_t calls = 0;
    int64_t downloadBytes = 0, downloadFiles = 0;
    int64_t uploadBytes = 0, uploadFiles = 0;
};

class StatisticsBoard : public BoardEngineTest {
  protected:
    void SetUp() override {
        BoardEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db = OpenBoard();
        ASSERT_TRUE(db);
        WriteKivIni("");
    }

    // kiv.ini: Camelot is the work directory, then `more` lines of [KIV].
    void WriteKivIni(const std::string& more) {
        WriteText(windir / "kiv.ini",
                  "[PATHS]\nCamelot=" + work.string() + "\n[KIV]\nUsageDays=31\n" + more);
    }

    void AddCaller(const Caller& c) {
        Run(*db,
            "INSERT INTO users (id, first_name, last_name, alias, city, state, calls, "
            "download_bytes, download_files, upload_bytes, upload_files) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
            {c.id, c.first, c.last, c.handle, c.city, c.state, c.calls, c.downloadBytes,
             c.downloadFiles, c.uploadBytes, c.uploadFiles});
    }
    // `logout` empty: still on line.
    void AddCall(int64_t user, const std::string& login, const std::string& logout = "") {
        boarddb::Value out = logout.empty() ? boarddb::Value(nullptr) : boarddb::Value(logout);
        Run(*db, "INSERT INTO calls (user_id, node, login, logout) VALUES (?1, 1, ?2, ?3)",
            {user, login, out});
    }
    void AddFile(int64_t id, const std::string& name, const std::string& description,
                 int64_t uploader) {
        Run(*db,
            "INSERT INTO files (id, library_id, uploader_id, name, description) "
            "VALUES (?1, 1, ?2, ?3, ?4)",
            {id, uploader, name, description});
    }
    void AddTransfer(int64_t user, const std::string& file, const char* direction,
                     const std::string& when = "1997-01-02 12:00:00") {
        Run(*db,
            "INSERT INTO transfers (user_id, library_id, file_name, bytes, direction, "
            "transferred) VALUES (?1, 1, ?2, 1000, ?3, ?4)",
            {user, file, std::string(direction), when});
    }
    void AddNewUser(int64_t user, const std::string& joined) {
        Run(*db, "INSERT INTO new_users (user_id, joined) VALUES (?1, ?2)", {user, joined});
    }

    // An exclusion file of the Camelot directory.
    void WriteExclusions(const char* name, const std::vector<int32_t>& ids) {
        std::string bytes;
        for (int32_t id : ids) base::AppendLE32(bytes, static_cast<uint32_t>(id));
        WriteText(work / name, bytes);
    }

    ProgramResult Kivstats(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--db", target});
        return RunProgram(kivtest::BinProgram("kivstats"), arguments);
    }

    std::unique_ptr<boarddb::Connection> db;
};

}  // namespace kivtest

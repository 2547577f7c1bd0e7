// A Grail client test: a temporary Windows directory (kiv.ini), a DDE
// directory of its own, and grail-server started on the test board.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <optional>
#include <string>
#include <vector>

#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "testing/grail_server.h"
#include "testing/temp_dir.h"

namespace grailtest {

class GrailClientTest : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
        grail::lastMeasured = 0;
    }
    void TearDown() override {
        server.Stop();
        grail::SetTickSource(nullptr);
        grail::SetTimeoutNoticeFactory(nullptr);
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }

    bool StartServer(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--seed", KIV_TEST_DATA "/grail/board.sql"});
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        return started;
    }

    void WriteIni(const std::string& text) { kivtest::WriteText(windir / "kiv.ini", text); }

    // Lets the event loop run for a while, as a program between commands.
    static void Idle(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    kivtest::GrailServerProcess server;

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
};

// Every row of a row list, over all its parts, in answer order, each as its
// record bytes; nothing when a part did not come.
inline std::optional<std::vector<std::string>> ReadRows(grail::GrailClient& client,
                                                        const char* item, uint32_t recordSize) {
    std::vector<std::string> rows;
    const base::Result<void> complete = grail::ReadRowList(
        client, item, recordSize,
        [&](const grail::Record& row) { rows.emplace_back(row.Data(), row.Size()); });
    if (!complete) return std::nullopt;
    return rows;
}

inline grail::Record AsRecord(const std::string& bytes) {
    return grail::Record(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The answer to an "ID==" item (`format` with `id`), copied out before the
// answer is released; nothing when none came.
inline std::optional<std::string> FetchRecord(grail::GrailClient& client, const char* format,
                                              int32_t id) {
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, format, id);
    const base::Result<grail::Record> answer = client.Request(item);
    if (!answer) return std::nullopt;
    std::string bytes(answer->Data(), answer->Size());
    client.ReleaseAnswer();
    return bytes;
}

// How every reader of the key Timeout takes its value: the leading digits as
// milliseconds, a missing key 3000, a number too large for 32 bits the
// largest wait instead of its low bits.
struct TimeoutCase {
    const char* ini;
    uint32_t timeout;
};
inline constexpr TimeoutCase kTimeoutCases[] = {
    {"", 3000},
    {"[KIV]\nTimeout=5000\n", 5000},
    {"[kiv]\nTimeOut=250\n", 250},
    {"[KIV]\nTimeOut=\n", 0},
    {"[KIV]\nTimeout=12abc\n", 12},
    {"[KIV]\nTimeout=abc\n", 0},
    {"[KIV]\nTimeout=4294967295\n", 4294967295u},
    {"[KIV]\nTimeout=4294967296\n", 4294967295u},
    {"[KIV]\nTimeout=4294967396\n", 4294967295u},
    {"[KIV]\nTimeout=18446744073709551716\n", 4294967295u},
};

}  // namespace grailtest

// The collector's tests: a temporary Windows directory (kiv.ini, win.ini),
// a DDE directory of their own, grail-server on the collector's test board,
// a fixed clock, and a program that stands in for the ones kivcoll starts.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "collect/client.h"
#include "grail/client.h"
#include "testing/grail_server.h"
#include "testing/temp_dir.h"

namespace collecttest {

// The clock of every test: 22 December 2026, 10:30.
inline constexpr char kNow[] = "2026-12-22 10:30";

// A Grail client with the collector's rules and no window to show: the
// refusals it was told of are kept.
class TestClient : public grail::GrailClient {
  public:
    TestClient()
        : GrailClient(nullptr, collect::CollectorPolicy(
                                   [this](uint8_t code) { errors.push_back(code); }, [] {})) {}
    bool Open() {
        GrailClient::Open();
        return Connected();
    }
    std::vector<int> errors;
};

class CollectTest : public kivtest::TempWindirTest {
  protected:
    // Before the members of a derived fixture, some of which are windows.
    CollectTest() { kivtest::EnsureQtApplication(); }

    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
        now_.emplace("KIV_NOW", kNow);
        records = root / "records";
        std::filesystem::create_directories(records);
        recordDir_.emplace("KIV_RECORD_DIR", records.string());
        grail::lastMeasured = 0;
    }
    void TearDown() override {
        server.Stop();
        grail::SetTimeoutNoticeFactory(nullptr);
        // What windows destroyed by the test posted (the quit message) is
        // dealt with here, not in the next test's loop.
        QCoreApplication::processEvents();
        recordDir_.reset();
        now_.reset();
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }

    bool StartServer(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--seed", KIV_TEST_DATA "/collect/board.sql"});
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        return started;
    }

    void WriteIni(const std::string& text) { kivtest::WriteText(windir / "kiv.ini", text); }
    void WriteWinIni(const std::string& text) { kivtest::WriteText(windir / "win.ini", text); }

    // Puts the stand-in program at `path` (made executable); it records its
    // start as <its file name>.args in `records`.
    static void InstallRecorder(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(KIV_RECORDER, path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // The program path and the arguments a stand-in was started with, once
    // it has written them; nothing when it did not start within the time.
    std::optional<std::vector<std::string>> WaitForRecord(const std::string& name,
                                                          int ms = 5000) const {
        const std::filesystem::path file = records / (name + ".args");
        QElapsedTimer clock;
        clock.start();
        while (!std::filesystem::exists(file)) {
            if (clock.elapsed() > ms) return std::nullopt;
            QThread::msleep(5);
        }
        std::vector<std::string> lines;
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Recorded(const std::string& name) const {
        return std::filesystem::exists(records / (name + ".args"));
    }

    // Where the tests' screenshots go.
    static std::string Screenshot(const char* name) {
        const std::filesystem::path dir = KIV_SCREENSHOT_DIR;
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    kivtest::GrailServerProcess server;
    std::filesystem::path records;

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
    std::optional<kivtest::ScopedEnv> now_;
    std::optional<kivtest::ScopedEnv> recordDir_;
};

// The separator lines of the collected files.
inline std::string Line(char c) { return std::string(76, c) + "\n"; }

}  // namespace collecttest

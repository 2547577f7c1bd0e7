// Generating screens with graphs the way the host does: templates written in
// the text form of kivscr, the real kivhost running kivpro on them in a
// throw-away board directory, and the generated screen read back record by
// record (raw bytes and kivscr's text form).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/temp_dir.h"

extern char** environ;

namespace graphtest {

inline constexpr const char* kTemplateName = "GRAPH.SCR";
inline constexpr const char* kGeneratedName = "kiv00001.scr";  // FileNumber 1
inline constexpr uint8_t kDisplayLibraryType = 59;

// Runs a program with `args`, stdout into `outFile`; its exit status, or -1.
inline int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& outFile) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Generated {
    int exitStatus = -1;
    std::string transcript;
    // The records after the leading byte and the display-library record,
    // each with its count byte.
    std::vector<std::string> records;
    // The same records in kivscr's text form, one a line.
    std::vector<std::string> dump;
};

// A board for graph screens: KIV_WINDIR with a win.ini on the 24-hour clock
// (hour labels "00" to "23"), the board directory, KIV_NOW in December.
class GraphScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = kivtest::MakeTempDir();
        ASSERT_FALSE(root.empty());
        board = root / "board";
        std::filesystem::create_directories(root / "windows");
        std::filesystem::create_directories(board);
        windirEnv.emplace("KIV_WINDIR", (root / "windows").string());
        kivtest::WriteText(root / "windows" / "win.ini", "[intl]\niTime=1\nsTime=:\n");
        SetNow("2026-12-15 12:00");
    }
    void TearDown() override {
        nowEnv.reset();
        windirEnv.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void SetNow(const std::string& now) {
        nowEnv.reset();
        nowEnv.emplace("KIV_NOW", now);
    }
    void BoardFile(const std::string& name, const std::string& content) const {
        kivtest::WriteText(board / name, content);
    }
    // The caller's record: `lines` of the [caller] section ("UserUploadBytes=10\n...").
    void Caller(const std::string& lines) { callerLines = lines; }

    // Builds the template from its text form (without the "screen" line),
    // runs kivhost on it and reads back the generated screen.
    Generated Generate(const std::string& templateText) const {
        Generated result;
        kivtest::WriteText(root / "template.txt", "screen 1\n" + templateText);
        kivtest::WriteText(root / "caller.ini", "[caller]\n" + callerLines);
        const std::string bin = KIV_BIN_DIR;
        const int built = RunProgram({bin + "/kivscr", "build", (root / "template.txt").string(),
                                      "-o", (board / kTemplateName).string()},
                                     root / "build.out");
        EXPECT_EQ(built, 0) << kivtest::ReadText(root / "build.out");
        result.exitStatus = RunProgram({bin + "/kivhost", "screen", kTemplateName, "--board",
                                        board.string(), "--caller", (root / "caller.ini").string()},
                                       root / "host.out");
        result.transcript = kivtest::ReadText(root / "host.out");

        const std::string screen = kivtest::ReadText(board / kGeneratedName);
        std::size_t at = 1;  // the leading byte
        while (at < screen.size()) {
            const std::size_t length = static_cast<uint8_t>(screen[at]) + 1u;
            std::string record = screen.substr(at, length);
            at += length;
            if (record.size() > 1 && static_cast<uint8_t>(record[1]) == kDisplayLibraryType &&
                result.records.empty()) {
                continue;
            }
            result.records.push_back(record);
        }
        RunProgram({bin + "/kivscr", "dump", (board / kGeneratedName).string()}, root / "dump.out");
        const std::string dump = kivtest::ReadText(root / "dump.out");
        std::size_t start = 0;
        while (start < dump.size()) {
            std::size_t end = dump.find('\n', start);
            if (end == std::string::npos) end = dump.size();
            std::string line = dump.substr(start, end - start);
            start = end + 1;
            if (line.rfind("screen ", 0) == 0 || line.rfind("library ", 0) == 0) continue;
            result.dump.push_back(line);
        }
        return result;
    }

    std::filesystem::path root;
    std::filesystem::path board;

  private:
    std::string callerLines;
    std::optional<kivtest::ScopedEnv> windirEnv;
    std::optional<kivtest::ScopedEnv> nowEnv;
};

// The dump lines that begin with `prefix` ("line ", "box ", "text ").
inline std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                                  const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

}  // namespace graphtest

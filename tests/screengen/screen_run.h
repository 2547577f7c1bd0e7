// Runs the real programs of a build the way a board does: templates are written in
// kivscr's text form and built with `kivscr build`, then `kivhost screen` generates
// the screen in a temporary board directory, and the generated file is read back
// record by record.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kivtest {

struct ProgramRun {
    int exitStatus = -1;
    std::string output;  // stdout
};

// Starts `args[0]` with the arguments, waits for it and collects its stdout.
inline ProgramRun RunProgram(const std::vector<std::string>& args) {
    ProgramRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    return run;
}

// One record of a screen file: the bytes after its count byte (bytes[0] the type).
struct ScreenRecord {
    std::string bytes;

    uint8_t Type() const { return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]); }
    uint8_t Byte(std::size_t offset) const {  // offset as counted from the count byte
        return offset >= 1 && offset <= bytes.size() ? static_cast<uint8_t>(bytes[offset - 1]) : 0;
    }
    int16_t Word(std::size_t offset) const {
        return static_cast<int16_t>(Byte(offset) | Byte(offset + 1) << 8);
    }
    std::size_t Count() const { return bytes.size(); }
    // The NUL-terminated text of a text record, from byte 15.
    std::string Text() const {
        if (bytes.size() < 15) return {};
        const std::string rest = bytes.substr(14);
        return rest.substr(0, rest.find('\0'));
    }
    // The parameter of a plug-in call record (type 53, action 3): the second string.
    std::string CallParameter() const {
        if (Type() != 53 || Byte(3) != 3 || bytes.size() < 4) return {};
        const std::string rest = bytes.substr(3);
        const std::size_t nul = rest.find('\0');
        if (nul == std::string::npos) return {};
        const std::string parameter = rest.substr(nul + 1);
        return parameter.substr(0, parameter.find('\0'));
    }
};

// A screen file split into its records. `whole` is false when a record runs past
// the end of the file.
struct Screen {
    bool read = false;
    bool whole = true;
    uint8_t leadingByte = 0;
    std::vector<ScreenRecord> records;

    std::vector<const ScreenRecord*> OfType(uint8_t type) const {
        std::vector<const ScreenRecord*> found;
        for (const ScreenRecord& record : records) {
            if (record.Type() == type) found.push_back(&record);
        }
        return found;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ScreenRecord* record : OfType(8)) texts.push_back(record->Text());
        return texts;
    }
    std::vector<std::string> CallParameters() const {
        std::vector<std::string> parameters;
        for (const ScreenRecord* record : OfType(53)) {
            parameters.push_back(record->CallParameter());
        }
        return parameters;
    }
};

inline Screen ReadScreen(const std::filesystem::path& path) {
    Screen screen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return screen;
    std::ostringstream contents;
    contents << in.rdbuf();
    const std::string bytes = contents.str();
    if (bytes.empty()) return screen;
    screen.read = true;
    screen.leadingByte = static_cast<uint8_t>(bytes[0]);
    for (std::size_t at = 1; at < bytes.size();) {
        const std::size_t count = static_cast<uint8_t>(bytes[at]);
        ++at;
        if (count == 0) continue;
        if (at + count > bytes.size()) {
            screen.whole = false;
            break;
        }
        screen.records.push_back({bytes.substr(at, count)});
        at += count;
    }
    return screen;
}

// A board directory for one test: KIV_WINDIR is a fresh directory beside it, so the
// programs never touch the user's own settings.
class BoardScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kiv-screen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        board = root / "board";
        std::filesystem::create_directories(board);
        std::filesystem::create_directories(root / "windows");
        ::setenv("KIV_WINDIR", (root / "windows").c_str(), 1);
        ::unsetenv("KIV_NOW");
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void WriteBoardFile(const std::string& name, const std::string& content) const {
        std::ofstream out(board / name, std::ios::binary | std::ios::trunc);
        out << content;
    }

    void CopyFixture(const std::string& relative, const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(KIV_TEST_DATA) / relative, board / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Builds the template `name` in the board directory from kivscr's text form.
    void BuildTemplate(const std::string& name, const std::string& source) const {
        const std::filesystem::path sourcePath = root / (name + ".txt");
        {
            std::ofstream out(sourcePath, std::ios::binary | std::ios::trunc);
            out << source;
        }
        const ProgramRun run = RunProgram({std::string(KIV_BIN_DIR) + "/kivscr", "build",
                                           sourcePath.string(), "-o", (board / name).string()});
        ASSERT_EQ(run.exitStatus, 0) << "kivscr build failed for\n" << source;
    }

    // Runs `kivhost screen PARAMETERS` on the board and reads the generated screen
    // (FileNumber 1: kiv00001.scr).
    Screen Generate(const std::string& parameters) {
        const std::filesystem::path generated = board / "kiv00001.scr";
        std::filesystem::remove(generated);
        lastRun = RunProgram({std::string(KIV_BIN_DIR) + "/kivhost", "screen", parameters,
                              "--board", board.string()});
        return ReadScreen(generated);
    }

    std::filesystem::path root;
    std::filesystem::path board;
    ProgramRun lastRun;
};

}  // namespace kivtest

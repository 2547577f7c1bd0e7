// A throw-away board for the value tokens, driven the way a host drives it:
// templates are written in kivscr's text form and built with `kivscr build`,
// `kivhost screen` generates the screen with KIV_NOW fixing the clock, and
// the generated text records are read back. KIV_WINDIR (win.ini, kiv.ini)
// is a fresh directory beside the board.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kivtest {

// What one run of kivhost left behind.
struct HostRun {
    int exitStatus = -1;
    std::string transcript;          // kivhost's stdout
    bool generated = false;          // the generated screen exists
    std::vector<std::string> texts;  // the texts of its text records, in order
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Starts a program with the arguments and, in the child only, the extra
// environment; waits for it and collects its stdout.
inline HostRun RunProgram(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
    HostRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.transcript.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

// The texts of the text records (type 8, text from byte 15) of a screen file.
inline std::vector<std::string> ScreenTexts(const std::string& bytes) {
    std::vector<std::string> texts;
    for (size_t at = 1; at < bytes.size();) {
        const size_t count = static_cast<uint8_t>(bytes[at++]);
        if (count == 0) continue;
        if (at + count > bytes.size()) break;
        const std::string record = bytes.substr(at, count);
        if (static_cast<uint8_t>(record[0]) == 8 && record.size() >= 14) {
            const std::string text = record.substr(14);
            texts.push_back(text.substr(0, text.find('\0')));
        }
        at += count;
    }
    return texts;
}

// A Latin-1 text as a kivscr string: quotes, backslashes and bytes outside
// printable ASCII escaped.
inline std::string KivscrString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

class ValueBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kiv-values-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        board = root / "board";
        windir = root / "windows";
        std::filesystem::create_directories(board);
        std::filesystem::create_directories(windir);
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // win.ini with these lines as its "intl" section.
    void WriteIntl(const std::string& lines) const {
        WriteFile(windir / "win.ini", "[intl]\n" + lines);
    }
    void WriteKivIni(const std::string& content) const { WriteFile(windir / "kiv.ini", content); }
    void WriteBoardFile(const std::string& name, const std::string& content) const {
        WriteFile(board / name, content);
    }
    // The caller file, with these lines as its [caller] section.
    void WriteCaller(const std::string& lines) {
        callerFile = root / "caller.ini";
        WriteFile(callerFile, "[caller]\n" + lines);
    }

    // Builds a template of one text record per text in `directory` (the board
    // by default) and runs `kivhost screen PARAMETERS` on it at `now`.
    HostRun Generate(const std::vector<std::string>& texts, const std::string& now,
                     const std::string& parameters = "T.SCR",
                     const std::filesystem::path& directory = {}) {
        const std::filesystem::path screens = directory.empty() ? board : directory;
        std::string source = "screen 1\n";
        int top = 10;
        for (const std::string& text : texts) {
            source += "text font=0,0,14,0 colour=15 rect=10," + std::to_string(top) + ",600," +
                      std::to_string(top + 14) + " " + KivscrString(text) + "\n";
            top += 20;
        }
        const std::filesystem::path sourcePath = root / "template.txt";
        WriteFile(sourcePath, source);
        const std::string templateName = parameters.substr(0, parameters.find(' '));
        HostRun built = RunProgram({std::string(KIV_BIN_DIR) + "/kivscr", "build",
                                    sourcePath.string(), "-o", (screens / templateName).string()});
        EXPECT_EQ(built.exitStatus, 0) << "kivscr build failed for\n" << source;

        const std::filesystem::path generated = screens / "kiv00001.scr";
        std::filesystem::remove(generated);
        std::vector<std::string> args = {std::string(KIV_BIN_DIR) + "/kivhost", "screen",
                                         parameters, "--board", board.string()};
        if (!callerFile.empty()) {
            args.push_back("--caller");
            args.push_back(callerFile.string());
        }
        HostRun run = RunProgram(args, {{"KIV_WINDIR", windir.string()}, {"KIV_NOW", now}});
        run.generated = std::filesystem::exists(generated);
        if (run.generated) run.texts = ScreenTexts(ReadFile(generated));
        return run;
    }

    // The one text of a one-record template.
    std::string Expand(const std::string& text, const std::string& now = "1996-05-08 09:05") {
        HostRun run = Generate({text}, now);
        EXPECT_EQ(run.exitStatus, 0) << run.transcript;
        EXPECT_EQ(run.texts.size(), 1u) << text;
        return run.texts.empty() ? std::string("<no record>") : run.texts.front();
    }

    std::filesystem::path root;
    std::filesystem::path board;
    std::filesystem::path windir;
    std::filesystem::path callerFile;
};

}  // namespace kivtest

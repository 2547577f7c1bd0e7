// The board of the value-token tests: one text record per text in a template
// built with kivscr, `kivhost screen` run with KIV_NOW fixing the clock, and
// the texts of the generated screen read back. win.ini and kiv.ini live in
// the test's Windows directory (KIV_WINDIR), the statistics files in the board.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "screenfile/reader.h"
#include "testing/screen_board.h"

namespace kivtest {

// The texts of the text records (type 8, text from byte 15) of a screen file.
inline std::vector<std::string> ScreenTexts(const std::string& bytes) {
    std::vector<std::string> texts;
    screenfile::Reader reader(bytes);
    screenfile::RecordView record;
    for (screenfile::Reader::Item item;
         (item = reader.Next(record)) == screenfile::Reader::Item::kRecord ||
         item == screenfile::Reader::Item::kEmpty;) {
        if (item == screenfile::Reader::Item::kRecord &&
            record.Type() == screenfile::RecordType::kText && record.size() >= 15) {
            texts.emplace_back(record.StringAt(screenfile::kTextOffset));
        }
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

// What one run of kivhost left behind.
struct HostRun {
    int exitStatus = -1;
    std::string transcript;          // kivhost's stdout
    bool generated = false;          // the generated screen exists
    std::vector<std::string> texts;  // the texts of its text records, in order
};

class ValueBoardTest : public ScreenBoardTest {
  protected:
    // win.ini with these lines as its "intl" section.
    void WriteIntl(const std::string& lines) const {
        WriteText(windir / "win.ini", "[intl]\n" + lines);
    }
    void WriteKivIni(const std::string& content) const { WriteText(windir / "kiv.ini", content); }
    void WriteBoardFile(const std::string& name, const std::string& content) const {
        WriteText(board / name, content);
    }

    // Builds a template of one text record per text in the board's
    // `screenDirectory` and runs `kivhost screen PARAMETERS` on it at `now`.
    HostRun Generate(const std::vector<std::string>& texts, const std::string& now,
                     const std::string& parameters = "T.SCR",
                     const std::string& screenDirectory = "") {
        std::string source = "screen 1\n";
        int top = 10;
        for (const std::string& text : texts) {
            source += "text font=0,0,14,0 colour=15 rect=10," + std::to_string(top) + ",600," +
                      std::to_string(top + 14) + " " + KivscrString(text) + "\n";
            top += 20;
        }
        const std::filesystem::path screens = screenDirectory;
        const std::string templateName = parameters.substr(0, parameters.find(' '));
        BuildScreen((screens / templateName).string(), source);

        const std::filesystem::path generated = board / screens / "kiv00001.scr";
        std::filesystem::remove(generated);
        ScopedEnv clock("KIV_NOW", now);
        const ProgramResult run = Host(parameters);
        HostRun result;
        result.exitStatus = run.exitStatus;
        result.transcript = run.out;
        result.generated = std::filesystem::exists(generated);
        if (result.generated) result.texts = ScreenTexts(ReadText(generated));
        return result;
    }

    // The one text of a one-record template.
    std::string Expand(const std::string& text, const std::string& now = "1996-05-08 09:05") {
        const HostRun run = Generate({text}, now);
        EXPECT_EQ(run.exitStatus, 0) << run.transcript;
        EXPECT_EQ(run.texts.size(), 1u) << text;
        return run.texts.empty() ? std::string("<no record>") : run.texts.front();
    }
};

}  // namespace kivtest

// Generating screens with graphs the way the host does: templates written in
// the text form of kivscr, the real kivhost running kivpro on them in a
// throw-away board, and the generated screen read back record by record (raw
// bytes and kivscr's text form).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screenfile/reader.h"
#include "testing/screen_board.h"

namespace graphtest {

inline constexpr const char* kTemplateName = "GRAPH.SCR";
inline constexpr const char* kGeneratedName = "kiv00001.scr";  // FileNumber 1

struct Generated {
    int exitStatus = -1;
    std::string transcript;
    // The records after the leading byte and the display-library record,
    // each with its count byte.
    std::vector<std::string> records;
    // The same records in kivscr's text form, one a line.
    std::vector<std::string> dump;
};

// A board for graph screens: a win.ini on the 24-hour clock (hour labels "00"
// to "23") and KIV_NOW in December unless a test sets another month.
class GraphScreenTest : public kivtest::ScreenBoardTest {
  protected:
    void SetUp() override {
        ScreenBoardTest::SetUp();
        kivtest::WriteText(windir / "win.ini", "[intl]\niTime=1\nsTime=:\n");
        SetNow("2026-12-15 12:00");
    }
    void TearDown() override {
        nowEnv.reset();
        ScreenBoardTest::TearDown();
    }

    void SetNow(const std::string& now) {
        nowEnv.reset();
        nowEnv.emplace("KIV_NOW", now);
    }
    void BoardFile(const std::string& name, const std::string& content) const {
        kivtest::WriteText(board / name, content);
    }

    // Builds the template from its text form (without the "screen" line),
    // runs kivhost on it and reads back the generated screen.
    Generated Generate(const std::string& templateText) {
        Generated result;
        BuildScreen(kTemplateName, "screen 1\n" + templateText);
        const kivtest::ProgramResult run = Host(kTemplateName);
        result.exitStatus = run.exitStatus;
        result.transcript = run.out + run.err;

        const std::string screen = Bytes(kGeneratedName);
        screenfile::Reader reader(screen);
        screenfile::RecordView record;
        bool libraryRecordSeen = false;
        for (screenfile::Reader::Item item;
             (item = reader.Next(record)) != screenfile::Reader::Item::kEnd;) {
            if (!libraryRecordSeen && item == screenfile::Reader::Item::kRecord &&
                record.Type() == screenfile::RecordType::kDisplayLibrary) {
                libraryRecordSeen = true;
                continue;
            }
            result.records.emplace_back(record.Bytes());
        }
        for (const std::string& line : kivtest::Lines(Dump(kGeneratedName))) {
            if (line.rfind("screen ", 0) == 0 || line.rfind("library ", 0) == 0) continue;
            result.dump.push_back(line);
        }
        return result;
    }

  private:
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

// The dump lines that hold `part` (" centre ", " right ").
inline std::vector<std::string> LinesWith(const std::vector<std::string>& lines,
                                          const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

}  // namespace graphtest

// The macro table as the engines rely on it: the two plug-ins' tables in step,
// at most one name matching at any place, and every row carrying what its
// action needs, so that a row added with a gap fails here and not in a screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "macros/scan.h"
#include "macros/table.h"

namespace {

// What the scan compares: a name with an argument ('=' or '(') as it is,
// any other name with its closing caret.
std::string MatchText(const MacroRow& row) {
    const std::string name = row.name;
    return name.back() == '=' || name.back() == '(' ? name : name + "^";
}

TEST(MacroTable, TheTextTableKeepsTheScreenTablesPositions) {
    const auto screen = ScreenMacros();
    const auto text = TextMacros();
    ASSERT_EQ(screen.size(), static_cast<size_t>(kMacroCount));
    ASSERT_EQ(text.size(), static_cast<size_t>(kTextMacroCount));
    int numbered = 0;
    for (int i = 0; i < kMacroCount; ++i) {
        const std::string name = screen[i].name;
        const bool isNumbered = screen[i].text == TextForm::kNumbered;
        EXPECT_EQ(text[i].name, isNumbered ? name + "(" : name) << i;
        EXPECT_EQ(text[i].family, screen[i].family) << name;
        // Only the top lists' entries are read by number.
        if (isNumbered) {
            ++numbered;
            EXPECT_EQ(screen[i].family, MacroFamily::kList) << name;
            EXPECT_TRUE(SourceOf(screen[i].list).topList) << name;
        }
    }
    EXPECT_EQ(numbered, 20);
    EXPECT_STREQ(text[kMacroCount].name, "KIV.PROCESS(");
    EXPECT_STREQ(text[kTextMacroCount - 1].name, "KIV.NCASE");
}

TEST(MacroTable, NoMatchTextBeginsAnother) {
    for (const auto table : {ScreenMacros(), TextMacros()}) {
        std::set<std::string> seen;
        for (const MacroRow& row : table) {
            EXPECT_TRUE(seen.insert(row.name).second) << "twice: " << row.name;
            for (const MacroRow& other : table) {
                if (&row == &other) continue;
                EXPECT_NE(MatchText(other).rfind(MatchText(row), 0), 0u)
                    << row.name << " begins " << other.name;
            }
        }
    }
}

// The look-up at a caret finds every name of both tables, with its argument or
// behind it, and nothing for a text that differs from every name in one byte
// at its start, its middle or its end, or is a byte shorter or longer: names
// of up to sixteen characters are compared by their ends and length alone.
TEST(MacroTable, TheLookUpFindsEveryNameAndNoNearMiss) {
    for (const auto table : {ScreenMacros(), TextMacros()}) {
        std::set<std::string> names;
        for (const MacroRow& row : table) names.insert(MatchText(row));
        const MacroNames& index = NamesOf(table);
        for (const MacroRow& row : table) {
            const std::string match = MatchText(row);
            const std::string text = match + "12^ rest";
            const MacroMatch found = FindMacro(index, text.c_str());
            ASSERT_EQ(found.macro, &row) << row.name;
            EXPECT_EQ(found.nameLength, std::string(row.name).size()) << row.name;
            ASSERT_NE(found.closing, nullptr) << row.name;
            EXPECT_EQ(*found.closing, '^') << row.name;

            // The name without its closing caret or argument mark.
            const std::string name = match.substr(0, match.size() - 1);
            std::vector<std::string> nearMisses = {name.substr(1), name + "X",
                                                   name.substr(0, name.size() - 1)};
            for (const size_t at : {size_t{0}, name.size() / 2, name.size() - 1}) {
                std::string changed = name;
                changed[at] = changed[at] == 'Q' ? 'Z' : 'Q';
                nearMisses.push_back(changed);
            }
            for (const std::string& miss : nearMisses) {
                const std::string missText = miss + match.back() + "12^";
                const MacroMatch other = FindMacro(index, missText.c_str());
                // Another name may be spelt so; then it is that one.
                if (other.macro != nullptr) {
                    EXPECT_EQ(missText.rfind(MatchText(*other.macro), 0), 0u)
                        << missText << " found " << other.macro->name;
                }
                EXPECT_NE(other.macro, &row) << missText;
            }
        }
    }
}

TEST(MacroTable, EveryRowCarriesWhatItsActionNeeds) {
    for (const MacroRow& row : TextMacros()) {
        const std::string name = row.name;
        const ValueSource& value = row.value;
        switch (row.family) {
            case MacroFamily::kValue:
                ASSERT_NE(value.read, nullptr) << name;
                if (value.read == &values::CopiedText || value.read == &values::PaddedText) {
                    EXPECT_NE(value.copy, nullptr) << name;
                }
                if (value.read == &values::KeptText) {
                    EXPECT_NE(value.text, nullptr) << name;
                }
                if (value.read == &values::Figure16 || value.read == &values::Count16 ||
                    value.read == &values::PageTime) {
                    EXPECT_NE(value.figure16, nullptr) << name;
                }
                if (value.read == &values::Figure32 || value.read == &values::Date) {
                    EXPECT_NE(value.figure32, nullptr) << name;
                }
                if (value.read == &values::SectionNumber) {
                    EXPECT_NE(value.sectionTag, nullptr) << name;
                }
                if (value.read == &values::NewUsersOfMonth) {
                    EXPECT_GE(value.month, 1) << name;
                    EXPECT_LE(value.month, 12) << name;
                }
                break;
            case MacroFamily::kSetting:
                EXPECT_NE(row.byteSetting == nullptr, row.switchSetting == nullptr) << name;
                EXPECT_EQ(name.back(), '=') << name;
                break;
            case MacroFamily::kNameTable:
            case MacroFamily::kFileGraph:
                EXPECT_EQ(name.back(), '=') << name;
                break;
            case MacroFamily::kList:
                // A field within what the list's entry lines are split into.
                if (row.field.kind == ListField::Kind::kField) {
                    EXPECT_GE(row.field.number, 1) << name;
                    EXPECT_LE(row.field.number, SourceOf(row.list).layout->fieldCount) << name;
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

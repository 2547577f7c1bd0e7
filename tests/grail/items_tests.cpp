#include <gtest/gtest.h>

#include <string>

#include "grail/items.h"

namespace {

using grail::DecodeTimeStamp;

TEST(TimeStamp, DecodesYearMonthAndDay) {
    struct Case {
        uint32_t stamp;
        uint32_t year;
        int month;
        int day;
    };
    const Case cases[] = {
        {0, 0, 1, 0},
        // Day 365 of a year divisible by 4: February has 29 days.
        {1996u * 525949u + 365u * 1440u, 1996, 12, 30},
        {1996u * 525949u + 45u * 1440u, 1996, 2, 14},
        // The same day in a year not divisible by 4.
        {1997u * 525949u + 365u * 1440u, 1997, 12, 31},
        {1996u * 525949u + 31u * 1440u + 1439u, 1996, 1, 31},
        {1996u * 525949u + 32u * 1440u, 1996, 2, 1},
        {1996u * 525949u + 60u * 1440u, 1996, 2, 29},
        {1997u * 525949u + 60u * 1440u, 1997, 3, 1},
        // The largest stamp: no overflow on the way.
        {0xFFFFFFFFu, 8166, 2, 16},
    };
    for (const Case& c : cases) {
        const grail::StampDate date = DecodeTimeStamp(c.stamp);
        EXPECT_EQ(date.year, c.year) << c.stamp;
        EXPECT_EQ(date.month, c.month) << c.stamp;
        EXPECT_EQ(date.day, c.day) << c.stamp;
    }
}

TEST(NameCasing, RaisesFirstLetterAndLetterAfterSeparator) {
    const char* cases[][2] = {
        {"DIVU-LENA", "Divu-Lena"},
        {"van der berg", "Van Der Berg"},
        {"\xD6STEN", "\xD6sten"},  // ÖSTEN
        {"o'neil", "O'neil"},
        // Of two separators the second is raised, not the letter after it.
        {"jean  paul", "Jean  paul"},
        {"a_b&c", "A_B&C"},
        {"end-", "End-"},
        {"-x", "-X"},
        {"", ""},
        // Nordic pairs go down and up; the collector leaves Æ and æ alone.
        {"\xC5SA \xC9LISE \xD8RN", "\xC5sa \xC9lise \xD8rn"},
        {"\xF6sten \xE4lg", "\xD6sten \xC4lg"},
        {"\xC6SA", "\xC6sa"},
        {"\xE6sa", "\xE6sa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grail::CaseName(std::string(c[0])), c[1]) << c[0];
    }
}

TEST(Descriptions, ThreeQuestionMarksMeanNone) {
    EXPECT_TRUE(grail::DescriptionMissing("???"));
    EXPECT_TRUE(grail::DescriptionMissing("??? nothing"));
    EXPECT_FALSE(grail::DescriptionMissing("?? two"));
    EXPECT_FALSE(grail::DescriptionMissing(""));
    EXPECT_FALSE(grail::DescriptionMissing("A tool ???"));
}

TEST(Items, FormatWithSigned32BitIds) {
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kMessageRecord, -2147483647 - 1);
    EXPECT_STREQ(item, "MESSAGE 0,2,3,4,5,7,8,9,10,12,13,14 ID==-2147483648");
    grail::FormatItem(item, sizeof item, grail::kSubjectsOfConference, 12);
    EXPECT_STREQ(item, "SUBJECT 0,1,2 CONFID==12");
}

// Record sizes follow from the column widths: the offsets of a record's last
// column plus its width.
TEST(Items, RecordSizesFollowFromWidths) {
    EXPECT_EQ(grail::ConferenceRow::kName + grail::kConferenceNameWidth,
              grail::ConferenceRow::kSize);
    EXPECT_EQ(grail::SubjectRow::kName + grail::kSubjectNameWidth, grail::SubjectRow::kSize);
    EXPECT_EQ(grail::LibraryRow::kPath + grail::kPathWidth, grail::LibraryRow::kSize);
    EXPECT_EQ(grail::FileRow::kDescription + grail::kDescriptionWidth, grail::FileRow::kSize);
    EXPECT_EQ(grail::UserRow::kSecond + grail::kNamePartWidth, grail::UserRow::kSize);
    EXPECT_EQ(grail::LibraryRecord::kPath, grail::LibraryRecord::kName + grail::kLibraryNameWidth);
    EXPECT_EQ(grail::MailRecord::kSubject, grail::MailRecord::kReceived + 4);
}

TEST(AnswerReads, StayInsideTheBlock) {
    // A part that claims a million rows of 8 bytes but holds two and a half.
    std::string part(4 + 20, '\0');
    part[0] = '\x40';
    part[1] = '\x42';
    part[2] = '\x0F';
    part[4] = 7;
    part[12] = 9;
    const grail::RowPart rows(part.data(), static_cast<uint32_t>(part.size()));
    EXPECT_EQ(rows.Count(), 1000000);
    EXPECT_EQ(rows.Rows(8), 2u);
    EXPECT_EQ(rows.Row(0, 8).Int32(0), 7);
    EXPECT_EQ(rows.Row(1, 8).Int32(0), 9);
    EXPECT_EQ(rows.Row(2, 8).Size(), 0u);
    // A negative count, or a block too short for its count, gives no rows.
    const std::string negative("\xFF\xFF\xFF\xFF", 4);
    EXPECT_EQ(grail::RowPart(negative.data(), 4).Rows(8), 0u);
    EXPECT_EQ(grail::RowPart(negative.data(), 2).Rows(8), 0u);

    // A text without its zero stops at the record's end; a width stops it too.
    const std::string bytes = "ABCDEFGH";
    const grail::Record record(bytes.data(), 6);
    EXPECT_EQ(record.Text(2), "CDEF");
    EXPECT_EQ(record.Text(2, 3), "CD");
    EXPECT_EQ(record.Text(6), "");
    EXPECT_EQ(record.Int32(3), 0);  // would pass the end
    EXPECT_EQ(record.Int16(4), static_cast<int16_t>('E' | 'F' << 8));
    char buffer[3];
    record.CopyText(0, 0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "AB");
}

}  // namespace

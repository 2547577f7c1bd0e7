// The host library's own rules: files in the screen directory only, texts
// bounded by their buffers, the caller's record and date values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/alchemw/alchemw_host.h"
#include "plugin/alchemw.h"
#include "testing/temp_dir.h"

namespace {

class HostLibrary : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        screens = root / "screens";
        std::filesystem::create_directories(screens / "sub");
        AlHostSetScreenDirectory(screens.c_str());
        AlHostCaller caller;
        AlHostDefaultCaller(&caller);
        AlHostSetCaller(&caller);
    }
    void TearDown() override {
        AlHostSetScreenDirectory(nullptr);
        TempWindirTest::TearDown();
    }
    std::filesystem::path screens;
};

TEST_F(HostLibrary, OpenBbsFileStaysInTheScreenDirectory) {
    kivtest::WriteText(screens / "MAIN.SCR", "x");
    kivtest::WriteText(screens / "sub" / "MAIN.SCR", "x");
    kivtest::WriteText(root / "MAIN.SCR", "x");
    const std::string absolute = (screens / "MAIN.SCR").string();
    for (const char* name : {"../MAIN.SCR", "..\\MAIN.SCR", "sub/MAIN.SCR", "sub\\MAIN.SCR",
                             absolute.c_str(), "C:MAIN.SCR", "C:\\MAIN.SCR", "..", ""}) {
        win::OFSTRUCT record{};
        EXPECT_EQ(OpenBbsFile(1, name, &record, win::OF_READ), win::HFILE_ERROR) << name;
        EXPECT_NE(record.nErrCode, 0) << name;
    }
    win::OFSTRUCT record{};
    win::HFILE file = OpenBbsFile(1, "main.scr", &record, win::OF_READ | win::OF_SHARE_DENY_NONE);
    ASSERT_NE(file, win::HFILE_ERROR);  // found without regard to case
    win::_lclose(file);

    file = OpenBbsFile(1, "kiv00001.scr", &record,
                       win::OF_CREATE | win::OF_WRITE | win::OF_SHARE_DENY_WRITE);
    ASSERT_NE(file, win::HFILE_ERROR);
    win::_lwrite(file, "ab", 2);
    win::_lclose(file);
    EXPECT_EQ(kivtest::ReadText(screens / "kiv00001.scr"), "ab");

    char path[4096];
    ASSERT_EQ(AlHostScreenFilePath("kiv00001.scr", path, sizeof path), 1);
    EXPECT_EQ(std::filesystem::path(path), screens / "kiv00001.scr");
    EXPECT_EQ(AlHostScreenFilePath("../kiv00001.scr", path, sizeof path), 0);
}

TEST_F(HostLibrary, TextsAreCutToTheCallersBuffer) {
    AlHostSetParameters(3, std::string(400, 'p').c_str());
    char buffer[kParameterBufferSize];
    EXPECT_EQ(GetParameters(3, buffer, sizeof buffer), 255);
    EXPECT_EQ(std::string(buffer), std::string(255, 'p'));
    char small[5];
    EXPECT_EQ(GetParameters(3, small, sizeof small), 4);
    EXPECT_STREQ(small, "pppp");
    EXPECT_EQ(GetParameters(4, buffer, sizeof buffer), 0);  // a handle without parameters
    EXPECT_STREQ(buffer, "");
    AlHostReleaseHandle(3);

    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    std::memset(caller.userCity, 'c', sizeof caller.userCity);  // no terminator
    AlHostSetCaller(&caller);
    char city[kHostTextSize];
    UserCity(1, city, sizeof city);
    EXPECT_EQ(std::strlen(city), kHostTextSize - 1u);
}

TEST_F(HostLibrary, DefaultCallerAndDates) {
    EXPECT_EQ(FileNumber(1), 1);
    EXPECT_EQ(LineNumber(1), 1);
    EXPECT_EQ(UserDownloadLeftToday(1), -1);
    EXPECT_EQ(UserId(1), 0);
    EXPECT_STREQ(UserHandle(1), "");

    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    caller.userBirthDate = AlHostPackDate(1996, 5, 7);
    AlHostSetCaller(&caller);
    int16_t year = 0, month = 0, day = 0;
    UnpackDate(1, UserBirthDate(1), &year, &month, &day);
    EXPECT_EQ(year, 1996);
    EXPECT_EQ(month, 5);
    EXPECT_EQ(day, 7);
    UnpackDate(1, 0, &year, &month, &day);  // no date on record
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(AlHostPackDate(1996, 13, 1), 0);
    EXPECT_EQ(AlHostPackDate(1996, 2, 0), 0);
}

TEST_F(HostLibrary, InstanceRegistry) {
    int instance = 0;
    EXPECT_EQ(FindInstance(9), nullptr);
    AttachInstance(9, &instance);
    EXPECT_EQ(FindInstance(9), &instance);
    EXPECT_EQ(FindInstance(10), nullptr);
    AlHostReleaseHandle(9);
    EXPECT_EQ(FindInstance(9), nullptr);
}

}  // namespace

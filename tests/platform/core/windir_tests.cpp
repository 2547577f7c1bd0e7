/*
 * Points KIV_WINDIR or HOME at a fresh temporary directory and checks which path WindowsDirectory
 * returns and that the directory exists after the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/windir.h"
#include "testing/temp_dir.h"

namespace {

TEST(WindowsDirectory, MissingDirectoryIsCreatedPrivately) {
    const std::filesystem::path root = kivtest::MakeTempDir();
    // Neither deep nor kiv exists yet, so both levels have to be made.
    const std::filesystem::path dir = root / "deep" / "kiv";
    {
        kivtest::ScopedEnv env("KIV_WINDIR", dir.string());
        EXPECT_EQ(win::WindowsDirectory(), dir);
    }
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits that st_mode also carries; 0700 is owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::remove_all(root);
}

TEST(WindowsDirectory, DefaultsToConfigKivInHome) {
    const std::filesystem::path home = kivtest::MakeTempDir();
    kivtest::ScopedEnv homeEnv("HOME", home.string());
    kivtest::ScopedEnv windirEnv("KIV_WINDIR", "");
    EXPECT_EQ(win::WindowsDirectory(), home / ".config" / "kiv");
    EXPECT_TRUE(std::filesystem::is_directory(home / ".config" / "kiv"));
    std::filesystem::remove_all(home);
}

}  // namespace

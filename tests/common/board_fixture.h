// A throw-away Windows directory and board directory for the tests of common/.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// KIV_WINDIR points at a fresh directory (win.ini lives there), the working directory
// is a fresh board directory (the statistics files live there), and KIV_NOW is unset
// unless a test sets it. Everything is removed and restored afterwards.
class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kiv-common-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        winDir = root / "windows";
        board = root / "board";
        std::filesystem::create_directories(winDir);
        std::filesystem::create_directories(board);
        setenv("KIV_WINDIR", winDir.c_str(), 1);
        unsetenv("KIV_NOW");
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(board);
    }

    void TearDown() override {
        std::filesystem::current_path(previousDir);
        unsetenv("KIV_NOW");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void WriteFile(const std::filesystem::path& path, std::string_view content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // win.ini with the given lines as its "intl" section.
    void WriteIntl(std::string_view lines) const {
        WriteFile(winDir / "win.ini", "[intl]\n" + std::string(lines));
    }

    // A file in the board directory.
    void WriteBoardFile(std::string_view name, std::string_view content) const {
        WriteFile(board / name, content);
    }

    std::filesystem::path root;
    std::filesystem::path winDir;
    std::filesystem::path board;
    std::filesystem::path previousDir;
};

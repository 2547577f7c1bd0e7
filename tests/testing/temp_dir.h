// A temporary directory per test, made the Windows directory (KIV_WINDIR), so
// that no test reads or writes the user's own settings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kivtest {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// A file named kiv.ini is made private, as kvconfig keeps it (it holds the
// Grail password); the programs warn about one that is open to others.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string name = path.filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "kiv.ini") {
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture: `root` is a fresh directory; `windir` (root/windows) is KIV_WINDIR;
// the current directory is `root/work` while the test runs.
class TempWindirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MakeTempDir();
        ASSERT_FALSE(root.empty());
        windir = root / "windows";
        work = root / "work";
        std::filesystem::create_directories(windir);
        std::filesystem::create_directories(work);
        windirEnv_.emplace("KIV_WINDIR", windir.string());
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(work);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd_);
        windirEnv_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
    std::filesystem::path windir;
    std::filesystem::path work;

  private:
    std::optional<ScopedEnv> windirEnv_;
    std::filesystem::path oldCwd_;
};

}  // namespace kivtest

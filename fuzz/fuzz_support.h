// What the fuzz targets share: a scratch board to write the input's files
// into, and the split of one input into several files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kivfuzz {

// Several files travel in one input, separated by this line. A missing part
// stands for a missing file.
inline constexpr std::string_view kPartSeparator = "\n%%\n";

inline std::vector<std::string_view> SplitParts(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const size_t at = rest.find(kPartSeparator);
        if (at == std::string_view::npos) {
            parts.push_back(rest);
            return parts;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kPartSeparator.size());
    }
}

// A scratch directory made once per process ($KIV_FUZZ_SCRATCH, else a new
// one in memory where /dev/shm is there): `board` is the current directory, where the statistics
// files are read, and `windir` the Windows directory (KIV_WINDIR). The clock is fixed so that a
// finding replays the same way.
struct Scratch {
    std::filesystem::path root;
    std::filesystem::path board;
    std::filesystem::path windir;
};

inline const Scratch& MakeScratch() {
    static const Scratch scratch = [] {
        Scratch s;
        // scripts/fuzz names a directory of its own, which it removes after
        // the run (a crash leaves the directory behind).
        if (const char* given = std::getenv("KIV_FUZZ_SCRATCH"); given != nullptr && *given) {
            s.root = given;
            std::filesystem::create_directories(s.root);
        } else {
            const std::filesystem::path base =
                std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
            std::string pattern = (base / "kivfuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::perror("kivfuzz: mkdtemp");
                std::abort();
            }
            s.root = pattern;
        }
        s.board = s.root / "board";
        s.windir = s.root / "windows";
        std::filesystem::create_directories(s.board);
        std::filesystem::create_directories(s.windir);
        ::setenv("KIV_WINDIR", s.windir.c_str(), 1);
        ::setenv("KIV_NOW", "2026-03-15 14:30:05", 1);
        if (::chdir(s.board.c_str()) != 0) std::abort();
        // The directory goes when the fuzzer ends normally.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(MakeScratch().root, ec);
        });
        return s;
    }();
    return scratch;
}

// Writes `contents` to `path`; with no contents (a missing part) the file is
// removed instead.
inline void PutFile(const std::filesystem::path& path, const std::string_view* contents) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (contents == nullptr) return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!contents->empty()) std::fwrite(contents->data(), 1, contents->size(), f);
    std::fclose(f);
}

// The part at `index`, or null when the input has fewer parts.
inline const std::string_view* Part(const std::vector<std::string_view>& parts, size_t index) {
    return index < parts.size() ? &parts[index] : nullptr;
}

// Stops the fuzzer with a message when a property of the output fails.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "kivfuzz: %s\n", what);
    std::abort();
}

}  // namespace kivfuzz

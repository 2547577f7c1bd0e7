/*
 * Turns Windows module names into regular files on disk by trying a few Linux spellings in an
 * ordered list of directories. FindModule and FindPlugin accept different names and search
 * different places, but both leave the matching to FindInDirectory. The earliest directory with a
 * match wins, even when a later one holds a closer spelling. No result is kept between calls, so
 * changes to PATH or to a directory show at the next search. A directory that cannot be read
 * counts as one without a match.
 */
#include "platform/module.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ansi.h"
#include "platform/path.h"
#include "platform/windir.h"

namespace win {

namespace {

// The name must be longer than the suffix, so a bare ".dll" or ".exe" does not match and
// Candidates never produces an empty stem.
bool HasSuffix(const std::string& name, const char* suffix) {
    const std::string s(suffix);
    return name.size() > s.size() &&
           lstrcmpi(name.substr(name.size() - s.size()).c_str(), s.c_str()) == 0;
}

// The Linux names a Windows module name stands for, in the order tried.
std::vector<std::string> Candidates(const std::string& name) {
    // The stem keeps its case: "KIVPRO.DLL" gives "KIVPRO.DLL" and "KIVPRO.so", and the caseless
    // scan in FindInDirectory then reaches kivpro.so.
    std::vector<std::string> names{name};
    if (HasSuffix(name, ".dll")) names.push_back(name.substr(0, name.size() - 4) + ".so");
    if (HasSuffix(name, ".exe")) names.push_back(name.substr(0, name.size() - 4));
    return names;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::filesystem::path> FindInDirectory(const std::filesystem::path& dir,
                                                     const std::string& name) {
    // Spellings form the outer loop, so a caseless match for the name as given beats even an exact
    // match for its .so form in the same directory.
    for (const std::string& candidate : Candidates(name)) {
        if (IsRegularFile(dir / candidate)) return dir / candidate;
        // Without regard to case; the first match in byte order, so the answer is stable.
        std::error_code ec;
        std::filesystem::directory_iterator it(dir, ec);
        if (ec) continue;
        std::optional<std::filesystem::path> best;
        // When a step fails, increment(ec) leaves the end iterator, so the scan stops with the
        // best match so far.
        for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::filesystem::path& path = it->path();
            if (lstrcmpi(path.filename().c_str(), candidate.c_str()) == 0 && IsRegularFile(path) &&
                (!best || path.filename() < best->filename())) {
                best = path;
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> SearchDirectories() {
    std::vector<std::filesystem::path> dirs;
    std::error_code ec;
    // This entry must stay first, as empty PATH entries are resolved through dirs.front(). If the
    // current directory is unavailable it is an empty path, which FindModule skips.
    dirs.push_back(std::filesystem::current_path(ec));
    dirs.push_back(WindowsDirectory());
    dirs.push_back(ProgramDirectory());
    dirs.push_back(InstalledPluginDirectory());
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        const std::string list(path);
        size_t start = 0;
        // The bound includes list.size() so that a trailing ':' counts: "/bin:" has size 5, and
        // the second round starts at 5 and yields an empty entry.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            const std::string entry = list.substr(start, end - start);
            // An empty entry of PATH means the current directory.
            dirs.push_back(entry.empty() ? dirs.front() : std::filesystem::path(entry));
            start = end + 1;
        }
    }
    return dirs;
}

}  // namespace

std::optional<std::filesystem::path> FindModule(std::string_view windowsName) {
    if (windowsName.empty()) return std::nullopt;
    if (LeavesDirectory(windowsName)) {
        // TranslatePath settles case but knows nothing of .so or a dropped .exe, so the last
        // component still goes through FindInDirectory.
        const std::filesystem::path path = TranslatePath(windowsName);
        if (!path.has_filename()) return std::nullopt;
        return FindInDirectory(path.parent_path(), path.filename().string());
    }
    const std::string name(windowsName);
    for (const std::filesystem::path& dir : SearchDirectories()) {
        if (dir.empty()) continue;
        if (std::optional<std::filesystem::path> found = FindInDirectory(dir, name)) return found;
    }
    return std::nullopt;
}

std::filesystem::path InstalledPluginDirectory() {
    const std::filesystem::path program = ProgramDirectory();
    // Without this check an unknown program directory would give the relative path lib/kiv, taken
    // from the current directory. Normally /opt/bin gives /opt/lib/kiv.
    if (program.empty()) return {};
    return (program.parent_path() / "lib" / "kiv").lexically_normal();
}

std::vector<std::filesystem::path> PluginDirectories(
    const std::vector<std::filesystem::path>& named) {
    std::vector<std::filesystem::path> dirs{ProgramDirectory(), InstalledPluginDirectory()};
    dirs.insert(dirs.end(), named.begin(), named.end());
    if (const char* path = std::getenv(kPluginPathVariable); path != nullptr) {
        const std::string list(path);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            // An empty entry names nothing: the current directory is named as ".".
            if (end > start) dirs.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::filesystem::path> usable;
    for (const std::filesystem::path& dir : dirs) {
        // Joining an empty path with a file name gives a relative name, which would bring the
        // current directory into the search.
        if (!dir.empty()) usable.push_back(dir);
    }
    return usable;
}

std::optional<std::filesystem::path> FindPlugin(std::string_view windowsName,
                                                const std::vector<std::filesystem::path>& named) {
    if (windowsName.empty() || LeavesDirectory(windowsName)) return std::nullopt;
    const std::string name(windowsName);
    for (const std::filesystem::path& dir : PluginDirectories(named)) {
        if (std::optional<std::filesystem::path> found = FindInDirectory(dir, name)) return found;
    }
    return std::nullopt;
}

std::filesystem::path ProgramDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

}  // namespace win

/*
 * Maps Windows-style names to host paths one component at a time, consulting the disk to correct
 * their case. TranslatePath picks a starting directory from the drive, a leading separator or the
 * base, then walks the parts that Components yields. While the path built so far exists, each
 * ordinary part is looked up in it; after a missing part the rest is appended as written. The
 * result therefore need not exist, which lets callers name files they are about to create.
 */
#include "platform/path.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ansi.h"
#include "platform/windir.h"

namespace win {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view name) {
    // The cast matters because std::isalpha is undefined for negative values, which a plain char
    // above 127 may have.
    return name.size() >= 2 && name[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(name[0])) != 0;
}

std::filesystem::path DriveRoot(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const std::string variable = std::string("KIV_DRIVE_") + upper;
    // A variable that is set but empty counts as unset. Either case of the letter reads the same
    // variable: "c:" and "C:" both use KIV_DRIVE_C, else drive_c.
    if (const char* mapped = std::getenv(variable.c_str()); mapped != nullptr && *mapped != '\0') {
        return mapped;
    }
    return WindowsDirectory() / (std::string("drive_") + lower);
}

std::vector<std::string> Components(std::string_view rest) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : rest) {
        if (IsSeparator(c)) {
            // Repeated, leading and trailing separators add no parts: "\a\\b/" gives "a" and "b".
            // The clear below is needed because a moved-from string has an unspecified value.
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// The entry of `dir` named `component` without regard to case; with several
// such entries the first in byte order is taken, so the answer is stable.
std::optional<std::string> FindWithoutCase(const std::filesystem::path& dir,
                                           const std::string& component) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // A path that is not a readable directory ends here, so a part below a plain file simply finds
    // no match.
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    // Stepping with an error code: a directory changing under the scan ends it
    // quietly instead of throwing out of the file layer.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (lstrcmpi(name.c_str(), component.c_str()) == 0 && (!best || name < *best)) {
            best = std::move(name);
        }
    }
    return best;
}

}  // namespace

std::filesystem::path TranslatePath(std::string_view windowsName) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::current_path(ec);
    if (ec) base = "/";
    return TranslatePath(windowsName, base);
}

std::filesystem::path TranslatePath(std::string_view windowsName,
                                    const std::filesystem::path& base) {
    std::filesystem::path root;
    std::string_view rest = windowsName;
    if (HasDrive(windowsName)) {
        // "C:\BBS" and "C:BBS" both start at the drive's directory.
        root = DriveRoot(windowsName[0]);
        rest.remove_prefix(2);
    } else if (!rest.empty() && IsSeparator(rest.front())) {
        root = "/";
    } else {
        std::error_code ec;
        root = base.is_absolute() ? base : std::filesystem::absolute(base, ec);
        if (ec) root = base;
    }
    root = root.lexically_normal();
    // A base such as "/srv/bbs/" keeps its trailing slash when normalised, and parent_path would
    // then remove only the slash, making the first ".." do nothing. The root "/" has no relative
    // path and stays as it is.
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();

    // ".." never climbs above the drive's directory or the file system root.
    const std::filesystem::path floor = HasDrive(windowsName) ? root : root.root_path();
    std::filesystem::path result = root;
    bool onDisk = true;  // every component so far names something that exists
    for (const std::string& component : Components(rest)) {
        if (component == ".") continue;
        if (component == "..") {
            // For drive names the floor is the drive's directory, so "C:\..\X" stays inside it;
            // other names may climb as far as the root.
            if (result != floor && result.has_relative_path()) {
                result = result.parent_path();
                std::error_code ec;
                // Going up may leave a missing part behind, so lookups can resume: in
                // "new\..\KIV.INI" with no "new", KIV.INI is still matched without case.
                onDisk = std::filesystem::exists(result, ec);
            }
            continue;
        }
        std::error_code ec;
        // symlink_status does not follow the last link, so a dangling link counts as an exact
        // match and keeps its name.
        if (onDisk &&
            !std::filesystem::exists(std::filesystem::symlink_status(result / component, ec))) {
            if (std::optional<std::string> match = FindWithoutCase(result, component)) {
                result /= *match;
                continue;
            }
            onDisk = false;
        }
        result /= component;
    }
    return result;
}

bool LeavesDirectory(std::string_view windowsName) {
    if (HasDrive(windowsName)) return true;
    for (char c : windowsName) {
        if (IsSeparator(c)) return true;
    }
    // With separators ruled out, ".." can only climb as the whole name; "..x" is an ordinary file
    // name.
    return windowsName == "..";
}

}  // namespace win

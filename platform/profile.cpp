#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/decimal.h"
#include "platform/ansi.h"
#include "platform/atomic_file.h"
#include "platform/path.h"
#include "platform/windir.h"

namespace win {

// The file as lines without their endings. The ending style and whether the
// last line was terminated are kept, so that a rewrite changes only the lines
// it has to.
struct ProfileText {
    std::filesystem::path path;
    ProfileRead read = ProfileRead::kRead;
    std::vector<std::string> lines;
    std::string lineEnd = "\n";
    bool endsWithLineEnd = true;
};

namespace {

constexpr const char kWinIni[] = "win.ini";
constexpr const char kKivIni[] = "kiv.ini";
constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kDefaultMode = 0644;

// A carriage return that is not part of a line end (a file saved with CR CR
// LF, or ending in a bare CR) counts as a blank: a rewrite ends every line
// properly, and the values read back must stay the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return lstrcmpi(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

ProfileText Split(const std::string& data) {
    ProfileText text;
    if (data.find("\r\n") != std::string::npos) text.lineEnd = "\r\n";
    text.endsWithLineEnd = data.empty() || data.back() == '\n';
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text.lines.push_back(std::move(line));
        start = end + 1;
    }
    return text;
}

std::string Join(const ProfileText& text) {
    std::string out;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        out += text.lines[i];
        if (i + 1 < text.lines.size() || text.endsWithLineEnd) out += text.lineEnd;
    }
    return out;
}

// A section header's name, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return Trim(line);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// A "key=value" line; comments and other lines give nothing.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Index of the first header of the section, or lines.size().
size_t FindSection(const ProfileText& text, std::string_view section) {
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const std::optional<std::string_view> name = SectionName(text.lines[i]);
        if (name && SameName(*name, section)) return i;
    }
    return text.lines.size();
}

// One past the last line that belongs to the section whose header is at `header`.
size_t SectionEnd(const ProfileText& text, size_t header) {
    size_t i = header + 1;
    while (i < text.lines.size() && !SectionName(text.lines[i])) ++i;
    return i;
}

size_t FindKey(const ProfileText& text, size_t header, size_t end, std::string_view key) {
    for (size_t i = header + 1; i < end; ++i) {
        const std::optional<KeyLine> line = ParseKeyLine(text.lines[i]);
        if (line && SameName(line->key, key)) return i;
    }
    return end;
}

std::filesystem::path ProfilePath(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') fileName = kWinIni;
    // A bare name lives in the Windows directory.
    if (!LeavesDirectory(fileName)) return TranslatePath(fileName, WindowsDirectory());
    return TranslatePath(fileName);
}

// Whether a read gave the file's text (or found no file, which is an empty
// profile) rather than refusing it.
bool Usable(ProfileRead read) {
    return read == ProfileRead::kRead || read == ProfileRead::kMissing;
}

// kiv.ini holds the Grail password, and kvconfig writes it for the operator
// alone; one made by hand may be open to everybody until then. Whoever reads
// it says so on stderr, once per process, with the fix.
void WarnIfOpenToOthers(const std::filesystem::path& path, const struct stat& info) {
    static std::atomic<bool> warned{false};
    if (warned.load(std::memory_order_relaxed)) return;
    if ((info.st_mode & 077) == 0) return;
    if (lstrcmpi(path.filename().c_str(), kKivIni) != 0) return;
    if (warned.exchange(true)) return;
    std::fprintf(stderr,
                 "%s: warning: %s is open to other users (mode %04o), and it holds the Grail "
                 "password; make it private with: chmod 600 %s\n",
                 program_invocation_short_name, path.c_str(),
                 static_cast<unsigned>(info.st_mode & 07777), path.c_str());
}

// A profile file is read whole only when it is a regular file of at most
// kProfileSizeLimit bytes. It is opened without blocking and checked again
// with fstat, so that a FIFO, a device such as /dev/zero or a directory in
// its place is refused at once instead of waited on in open() or read
// without end; a file that grows past the limit while it is read is refused
// as well.
ProfileRead ReadWhole(const std::filesystem::path& path, std::string& data) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ProfileRead::kMissing
                                                   : ProfileRead::kUnreadable;
    }
    // A device is not even opened: opening some has effects of its own.
    if (!S_ISREG(info.st_mode)) return ProfileRead::kNotRegular;
    // Plain reads: the date and time texts read win.ini several times for one
    // value, so a stream's set-up would cost more than the file.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return errno == ENOENT ? ProfileRead::kMissing : ProfileRead::kUnreadable;
    // The name may have been replaced between the stat and the open.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return ProfileRead::kNotRegular;
    }
    if (info.st_size > static_cast<off_t>(kProfileSizeLimit)) {
        ::close(file);
        return ProfileRead::kTooLarge;
    }
    WarnIfOpenToOthers(path, info);
    std::string contents;
    char block[4096];
    while (true) {
        const ssize_t count = ::read(file, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ::close(file);
            return ProfileRead::kUnreadable;
        }
        if (count == 0) break;
        if (contents.size() + static_cast<size_t>(count) > kProfileSizeLimit) {
            ::close(file);
            return ProfileRead::kTooLarge;
        }
        contents.append(block, static_cast<size_t>(count));
    }
    ::close(file);
    data = std::move(contents);
    return ProfileRead::kRead;
}

// A refused settings file is reported once for each path, on stderr: every
// look-up reads it again, and a screen looks up dozens of values.
void ReportRefused(const std::filesystem::path& path, ProfileRead read) {
    if (read != ProfileRead::kNotRegular && read != ProfileRead::kTooLarge) return;
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(reportedMutex);
        if (!reported.insert(path.native()).second) return;
    }
    std::fprintf(stderr, "%s: %s is %s; its settings are not read and the defaults apply\n",
                 program_invocation_short_name, path.c_str(), DescribeProfileRead(read));
}

// The version of a file or directory: a change to it, or a replacement,
// changes one of these.
bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// True when the last change lies far enough back that a later change cannot
// carry the same time stamps (file times advance in coarse steps).
bool Settled(const struct stat& info) {
    constexpr long kMarginNs = 100 * 1000 * 1000;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec& changed =
        info.st_ctim.tv_sec > info.st_mtim.tv_sec || (info.st_ctim.tv_sec == info.st_mtim.tv_sec &&
                                                      info.st_ctim.tv_nsec > info.st_mtim.tv_nsec)
            ? info.st_ctim
            : info.st_mtim;
    const long long age = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * 1000000000LL +
                          (now.tv_nsec - changed.tv_nsec);
    return age > kMarginNs;
}

// Profile files are read at every look-up, so that a change made between two
// is seen, and a collection formats dates by the ten thousand, each reading
// win.ini twice. As Windows kept its profile files in memory, the text of a
// profile file in the Windows directory is kept here with the versions of the
// file and of the directory it was read from, and used again only while both
// are unchanged (a missing file, while the directory is). Versions changed
// just now are not trusted, as a change within the same clock step would not
// show.
struct CachedProfile {
    struct stat directory {};
    bool exists = false;
    struct stat file {};
    std::filesystem::path path;
    std::shared_ptr<const ProfileText> text;
};

std::mutex cacheMutex;
std::map<std::string, CachedProfile> cache;

void ForgetCachedProfiles() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

std::shared_ptr<const ProfileText> ProfileOf(const std::filesystem::path& path, ProfileRead read,
                                             const std::string& data) {
    auto text = std::make_shared<ProfileText>(Split(data));
    text->path = path;
    text->read = read;
    return text;
}

std::shared_ptr<const ProfileText> ReadProfile(const std::filesystem::path& path) {
    std::string data;
    const ProfileRead read = ReadWhole(path, data);
    return ProfileOf(path, read, data);
}

std::shared_ptr<const ProfileText> Load(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') fileName = kWinIni;
    if (LeavesDirectory(fileName)) return ReadProfile(ProfilePath(fileName));
    const std::filesystem::path windowsDirectory = WindowsDirectory();
    struct stat directory {};
    if (::stat(windowsDirectory.c_str(), &directory) != 0) {
        return ReadProfile(ProfilePath(fileName));
    }
    std::string key = windowsDirectory.native();
    key += '\0';
    key += fileName;

    std::lock_guard lock(cacheMutex);
    CachedProfile& entry = cache[key];
    if (entry.text && SameVersion(entry.directory, directory)) {
        struct stat file {};
        if (!entry.exists) return entry.text;
        if (::stat(entry.path.c_str(), &file) == 0 && SameVersion(entry.file, file)) {
            return entry.text;
        }
    }
    entry.text.reset();
    const std::filesystem::path path = TranslatePath(fileName, windowsDirectory);
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    std::string data;
    const ProfileRead read = ReadWhole(path, data);
    std::shared_ptr<const ProfileText> text = ProfileOf(path, read, data);
    struct stat after {};
    const bool exists = ::stat(path.c_str(), &after) == 0;
    // Kept only when nothing changed meanwhile and the versions have settled.
    if (read != ProfileRead::kUnreadable && existed == exists && Settled(directory) &&
        (!exists || (SameVersion(before, after) && Settled(after)))) {
        entry.directory = directory;
        entry.exists = exists;
        entry.file = after;
        entry.path = path;
        entry.text = text;
    }
    return text;
}

// The file for a look-up, which reports it when it was refused.
std::shared_ptr<const ProfileText> LoadForLookUp(const char* fileName) {
    std::shared_ptr<const ProfileText> text = Load(fileName);
    ReportRefused(text->path, text->read);
    return text;
}

std::optional<std::string> LookUp(const char* section, const char* key, const char* fileName) {
    const std::shared_ptr<const ProfileText> loaded = LoadForLookUp(fileName);
    const ProfileText& text = *loaded;
    const size_t header = FindSection(text, section);
    if (header == text.lines.size()) return std::nullopt;
    const size_t end = SectionEnd(text, header);
    const size_t line = FindKey(text, header, end, key);
    if (line == end) return std::nullopt;
    return std::string(ParseKeyLine(text.lines[line])->value);
}

uint32_t CopyBounded(std::string_view value, char* buffer, uint32_t size) {
    const uint32_t count = value.size() < size ? static_cast<uint32_t>(value.size()) : size - 1;
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

// Names one after the other, each NUL-terminated, with one more NUL at the
// end. When they do not fit, the list is cut and ends with two NULs at
// size - 2 and size - 1, and size - 2 is returned.
uint32_t CopyNameList(const std::vector<std::string>& names, char* buffer, uint32_t size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    uint32_t used = 0;
    for (const std::string& name : names) {
        if (used + name.size() + 1 > size - 1) {
            const uint32_t room = size - 2 - used;
            std::memcpy(buffer + used, name.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.data(), name.size());
        used += static_cast<uint32_t>(name.size());
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    return used;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values that would break the line structure of the file, or could
// not be read back as written, are refused instead of corrupting the file.
bool WritableNames(const char* section, const char* key, const char* value) {
    const std::string_view s = Trim(section);
    if (s.empty() || HasLineBreak(s) || s.find(']') != std::string_view::npos) return false;
    if (key != nullptr) {
        const std::string_view k = Trim(key);
        if (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos ||
            k.front() == ';' || k.front() == '[') {
            return false;
        }
    }
    return value == nullptr || !HasLineBreak(value);
}

mode_t ModeFor(const std::filesystem::path& path) {
    // kiv.ini holds the Grail password: the operator's account only.
    if (lstrcmpi(path.filename().c_str(), kKivIni) == 0) return kPrivateMode;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    return kDefaultMode;
}

}  // namespace

namespace {

uint32_t ProfileString(const ProfileText& text, const char* section, const char* key,
                       const char* defaultValue, char* buffer, uint32_t size) {
    if (section == nullptr) {
        std::vector<std::string> names;
        for (const std::string& line : text.lines) {
            if (std::optional<std::string_view> name = SectionName(line)) names.emplace_back(*name);
        }
        return CopyNameList(names, buffer, size);
    }
    const size_t header = FindSection(text, section);
    const bool haveSection = header != text.lines.size();
    const size_t end = haveSection ? SectionEnd(text, header) : header;

    if (key == nullptr) {
        std::vector<std::string> names;
        for (size_t i = haveSection ? header + 1 : end; i < end; ++i) {
            if (std::optional<KeyLine> line = ParseKeyLine(text.lines[i])) {
                names.emplace_back(line->key);
            }
        }
        return CopyNameList(names, buffer, size);
    }
    if (haveSection) {
        const size_t line = FindKey(text, header, end, key);
        // "Key=" is found here with an empty value: it is not a missing key.
        if (line != end) return CopyBounded(ParseKeyLine(text.lines[line])->value, buffer, size);
    }
    return CopyBounded(defaultValue == nullptr ? "" : defaultValue, buffer, size);
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, uint32_t size, const char* fileName) {
    if (buffer == nullptr || size == 0) return 0;
    const std::shared_ptr<const ProfileText> loaded = LoadForLookUp(fileName);
    return ProfileString(*loaded, section, key, defaultValue, buffer, size);
}

ProfileSnapshot::ProfileSnapshot(const char* fileName) : text(Load(fileName)) {}

ProfileSnapshot::~ProfileSnapshot() = default;

ProfileRead ProfileSnapshot::Read() const { return text->read; }

void ProfileSnapshot::ReportIfRefused() const { ReportRefused(text->path, text->read); }

const char* DescribeProfileRead(ProfileRead read) {
    switch (read) {
        case ProfileRead::kRead:
            return "read";
        case ProfileRead::kMissing:
            return "missing";
        case ProfileRead::kUnreadable:
            return "not readable";
        case ProfileRead::kNotRegular:
            return "not a regular file";
        case ProfileRead::kTooLarge:
            return "larger than 64 KiB";
    }
    return "not readable";
}

uint32_t ProfileSnapshot::GetString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, uint32_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    return ProfileString(*text, section, key, defaultValue, buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName) {
    if (section == nullptr || key == nullptr) return defaultValue;
    const std::optional<std::string> value = LookUp(section, key, fileName);
    if (!value) return defaultValue;
    std::string_view digits = Trim(*value);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // The magnitude stops at INT_MAX and a negative value is its negation, so
    // the smallest value read is -INT_MAX.
    const int number = base::LeadingDecimal<int>(
        digits, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::DigitsOnly});
    return negative ? -number : number;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (section == nullptr) return key == nullptr && value == nullptr;  // nothing cached to flush
    if (!WritableNames(section, key, value)) return false;

    const std::filesystem::path path = ProfilePath(fileName);
    std::string data;
    const ProfileRead read = ReadWhole(path, data);
    // A file that exists but cannot be read, or is refused, is left alone
    // rather than replaced by the one key.
    if (!Usable(read)) return false;
    ProfileText text = Split(data);

    const size_t header = FindSection(text, section);
    const bool haveSection = header != text.lines.size();
    const size_t end = haveSection ? SectionEnd(text, header) : header;

    if (key == nullptr) {
        if (!haveSection) return true;
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(header),
                         text.lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else if (!haveSection) {
        if (value == nullptr) return true;
        if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + std::string(Trim(section)) + "]");
        text.lines.push_back(std::string(Trim(key)) + "=" + value);
        text.endsWithLineEnd = true;
    } else {
        const size_t line = FindKey(text, header, end, key);
        if (line != end) {
            if (value == nullptr) {
                text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(line));
            } else {
                // The key keeps the spelling it has in the file.
                const std::string existingKey(ParseKeyLine(text.lines[line])->key);
                text.lines[line] = existingKey + "=" + value;
            }
        } else {
            if (value == nullptr) return true;
            // A new key goes after the section's last non-blank line.
            size_t at = end;
            while (at > header + 1 && Trim(text.lines[at - 1]).empty()) --at;
            if (at == text.lines.size()) text.endsWithLineEnd = true;
            text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at),
                              std::string(Trim(key)) + "=" + value);
        }
    }
    const bool written = ReplaceFileAtomically(path, Join(text), ModeFor(path)).ok();
    ForgetCachedProfiles();
    return written;
}

uint32_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                          char* buffer, uint32_t size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, kWinIni);
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, kWinIni);
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, kWinIni);
}

}  // namespace win

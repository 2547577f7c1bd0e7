#include "common/stats.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/decimal.h"
#include "platform/path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Passes over up to `wanted` line feeds in [begin, end) and returns where the
// bytes behind the last one passed begin (`end` when fewer were there);
// `passed` says how many it passed. A page of a long list skips hundreds of
// short lines, so the feeds are counted 256 bytes at a time where the
// processor compares 16 bytes at once, instead of a search call for every line;
// only the stretch that holds the wanted feed is looked at closer.
const char* PassLineFeeds(const char* begin, const char* end, int wanted, int& passed) {
    passed = 0;
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const auto load = [](const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // The feeds among the 16 * `vectors` bytes at `at` (at most 255 vectors).
    const auto count = [&](const char* at, int vectors) {
        __m128i sum = _mm_setzero_si128();
        for (int i = 0; i < vectors; ++i)
            sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(load(at + 16 * i), feed));
        const __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
        return _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
    };
    while (passed < wanted && end - p >= 256) {
        const int found = count(p, 16);
        if (passed + found >= wanted) break;
        passed += found;
        p += 256;
    }
    while (passed < wanted && end - p >= 16) {
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p), feed)));
        const int found = count(p, 1);
        if (passed + found >= wanted) {
            // The wanted one is among these 16: drop the feeds before it.
            for (; passed + 1 < wanted; ++passed) mask &= mask - 1;
            passed = wanted;
            return p + std::countr_zero(mask) + 1;
        }
        passed += found;
        p += 16;
    }
#endif
    while (passed < wanted) {
        const auto* next =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (next == nullptr) return end;
        p = next + 1;
        ++passed;
    }
    return p;
}

// Copies [begin, end) into a buffer of `size` bytes, cut to size - 1 characters.
void CopyBounded(const char* begin, const char* end, char* out, std::size_t size) {
    if (size == 0) return;
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(end - begin), size - 1);
    std::memcpy(out, begin, length);
    out[length] = '\0';
}

// Opens a plain file for reading. A device or a pipe of that name could block
// the open or never end, and the host waits on every screen: the open does not
// wait, and what it opened is looked at before anything is read. `missing`
// tells whether nothing of that name was there; `info` is what was opened.
int OpenPlainFile(const char* path, bool& missing, struct stat& info) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    missing = descriptor < 0 && errno == ENOENT;
    if (descriptor < 0) return -1;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace

int32_t ParseNumber(const char* text) {
    // Digits too many for 32 bits wrap, as the 16-bit host's arithmetic did.
    return base::LeadingDecimal<int32_t>(text, {.overflow = base::Overflow::Wrap});
}

int32_t HeaderNumber(const char* header, const char* tag) {
    const std::size_t tagLength = std::strlen(tag);
    // The separator after the tag is skipped unseen; a header that is the tag alone
    // has no number at all.
    if (std::strlen(header) <= tagLength) return 0;
    return ParseNumber(header + tagLength + 1);
}

const char* Entry::Field(int number) const {
    if (number < 1 || number > kMaxEntryFields) return "";
    return field[number - 1];
}

void ParseEntry(const char* line, const EntryLayout& layout, Entry& entry) {
    entry.leading[0] = '\0';
    for (auto& f : entry.field) f[0] = '\0';
    const std::size_t fieldSize = std::min(layout.lineSize, kStatsLineSize);

    // Every list row parses a line: the blank, the columns and the delimiters
    // are searched for within the line's known length, not a byte at a time.
    const std::size_t length = std::strlen(line);
    const char* lineEnd = line + length;
    const auto* blank = static_cast<const char*>(std::memchr(line, ' ', length));
    CopyBounded(line, blank != nullptr ? blank : lineEnd, entry.leading, fieldSize);

    const char* p =
        line +
        std::min<std::size_t>(static_cast<std::size_t>(std::max(layout.leadingColumns, 0)), length);

    const int fieldCount = std::clamp(layout.fieldCount, 0, kMaxEntryFields);
    for (int i = 0; i < fieldCount; ++i) {
        const bool toEnd = layout.lastToEndOfLine && i == fieldCount - 1;
        const char* start = p;
        if (toEnd) {
            p = lineEnd;
        } else {
            const auto* delimiter = static_cast<const char*>(
                std::memchr(p, layout.delimiter, static_cast<std::size_t>(lineEnd - p)));
            p = delimiter != nullptr ? delimiter : lineEnd;
        }
        CopyBounded(start, p, entry.field[i], fieldSize);
        if (p < lineEnd) ++p;  // the delimiter
    }
}

bool LogoutIsTime(const char* logout) { return std::strlen(logout) >= 3 && logout[2] == ':'; }

char* UserDisplayName(const Entry& user, char* name, std::size_t size) {
    if (size == 0) return name;
    // Field 3, a blank, field 2, as far as the buffer holds them.
    std::size_t length = 0;
    const auto put = [&](const char* text, std::size_t count) {
        count = std::min(count, size - 1 - length);
        std::memcpy(name + length, text, count);
        length += count;
    };
    const char* first = user.Field(3);
    const char* last = user.Field(2);
    put(first, std::strlen(first));
    put(" ", 1);
    put(last, std::strlen(last));
    name[length] = '\0';
    return name;
}

char* TrimTrailingBlanks(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    text[length] = '\0';
    return text;
}

namespace {

// Opens the file by `fileName` as every reader does: a bare name as it stands
// first, which is what the translation would find first too; only a name
// missing in that spelling is looked up without regard to case. `path` is
// where it was found, `info` what was opened.
int OpenStatsFile(const char* fileName, std::string& path, struct stat& info) {
    bool missing = true;
    int descriptor = -1;
    if (!win::LeavesDirectory(fileName)) {
        descriptor = OpenPlainFile(fileName, missing, info);
        path = fileName;
    }
    if (descriptor < 0 && missing) {
        const std::filesystem::path translated = win::TranslatePath(fileName);
        descriptor = OpenPlainFile(translated.c_str(), missing, info);
        path = translated.native();
    }
    return descriptor;
}

// Whether two looks at a file saw the same file, unchanged as far as its
// size and modification time tell.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

// Memory for the bytes of a file. A large file gets pages of its own, in huge
// pages where the system gives them on request: a statistics file of tens of
// megabytes would otherwise cost a page fault for every 4 KiB of it, which
// costs more than reading it.
class KeptBytes {
  public:
    KeptBytes() = default;
    explicit KeptBytes(std::size_t size) {
        if (size >= kMappedFrom) {
            const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
            void* mapped = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                ::madvise(mapped, rounded, MADV_HUGEPAGE);
                bytes = static_cast<char*>(mapped);
                mappedSize = rounded;
                return;
            }
        }
        bytes = new char[size];
    }
    KeptBytes(KeptBytes&& other) noexcept
        : bytes(std::exchange(other.bytes, nullptr)),
          mappedSize(std::exchange(other.mappedSize, 0)) {}
    KeptBytes& operator=(KeptBytes&& other) noexcept {
        if (this != &other) {
            Free();
            bytes = std::exchange(other.bytes, nullptr);
            mappedSize = std::exchange(other.mappedSize, 0);
        }
        return *this;
    }
    ~KeptBytes() { Free(); }
    char* get() const { return bytes; }

  private:
    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    static constexpr std::size_t kMappedFrom = 4 * 1024 * 1024;
    void Free() {
        if (mappedSize > 0)
            ::munmap(bytes, mappedSize);
        else
            delete[] bytes;
        bytes = nullptr;
        mappedSize = 0;
    }
    char* bytes = nullptr;
    std::size_t mappedSize = 0;
};

// The bytes of one file read so far: read on as readers need more, up to the
// end of the file, which closes it.
struct StatsFileCache::Kept {
    std::string name;  // as the readers ask for it
    std::string path;  // where it was found
    struct stat identity {};
    int descriptor = -1;  // open until the end of the file has been read
    KeptBytes bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::vector<KeptBytes> retired;  // the bytes before the file grew
    // Where a search from the start of the file found each tag's header line
    // (kNotFound: nowhere), so that the sections at the end of a large file
    // are not searched for again by every macro.
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    std::map<std::string, std::size_t, std::less<>> sections;
    // The lines found beginning with a byte by the searches for tags that
    // begin with it, in file order, and where those searches stopped.
    struct Candidates {
        std::vector<std::size_t> lines;
        std::size_t searchedTo = 0;
        bool atLineStart = true;
    };
    std::map<unsigned char, Candidates> candidates;
    // The numbers of the value sections as ReadSectionValues read them from
    // the start of these bytes, by tag and count: every graph and month macro
    // reads the same few sections.
    struct SectionValues {
        std::string tag;
        int count;
        bool found;
        std::vector<int16_t> values;
    };
    std::vector<SectionValues> sectionValues;

    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() {
        if (descriptor >= 0) ::close(descriptor);
    }

    // Reads the next part of the file behind the bytes kept; false when the
    // file has nothing more (or a read fails), which closes it.
    bool ReadMore() {
        if (descriptor < 0) return false;
        // In steps that grow with what is kept, so that a large file takes few
        // reads and a reader that needs only its start reads little more.
        const std::size_t step = std::max<std::size_t>(StatsFile::kBlockSize, size);
        const auto seen = static_cast<std::size_t>(std::max<off_t>(identity.st_size, 0));
        // Room is made when there is none, or less than a block that cannot
        // hold the rest of the file as its size was seen: a file read to its
        // end is not copied again to learn that it ends there.
        if (capacity == size || (capacity - size < StatsFile::kBlockSize && capacity <= seen)) {
            // Room for the whole file as its size was seen, when that is more.
            const std::size_t wanted = std::max(size + step, seen + 1);
            KeptBytes grown(wanted);
            if (size > 0) std::memcpy(grown.get(), bytes.get(), size);
            // Readers of the run may still point into the bytes as they were;
            // they stay until the file is let go.
            retired.push_back(std::move(bytes));
            bytes = std::move(grown);
            capacity = wanted;
        }
        ssize_t count;
        do {
            count = ::read(descriptor, bytes.get() + size, std::min(step, capacity - size));
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            ::close(descriptor);
            descriptor = -1;
            return false;
        }
        size += static_cast<std::size_t>(count);
        return true;
    }
};

StatsFileCache::StatsFileCache() = default;
StatsFileCache::~StatsFileCache() = default;
StatsFileCache::StatsFileCache(StatsFileCache&&) noexcept = default;
StatsFileCache& StatsFileCache::operator=(StatsFileCache&&) noexcept = default;

void StatsFileCache::Clear() { files.clear(); }

std::shared_ptr<StatsFileCache::Kept> StatsFileCache::Use(const char* fileName) {
    const auto found =
        std::find_if(files.begin(), files.end(),
                     [&](const std::shared_ptr<Kept>& file) { return file->name == fileName; });
    if (found != files.end()) {
        // The file that opening the name would find now: the bare name as it
        // stands or, while that is missing, the file found for it before.
        const Kept& kept = **found;
        struct stat now {};
        bool looked = false;
        if (!win::LeavesDirectory(fileName)) {
            looked = ::stat(fileName, &now) == 0;
            if (!looked && errno == ENOENT && kept.path != fileName) {
                looked = ::stat(kept.path.c_str(), &now) == 0;
            } else if (looked && kept.path != fileName) {
                looked = false;  // the bare name exists now: opened anew
            }
        } else {
            looked = ::stat(kept.path.c_str(), &now) == 0;
        }
        if (looked && S_ISREG(now.st_mode) && SameFile(now, kept.identity)) return *found;
        files.erase(found);
    }

    auto kept = std::make_shared<Kept>();
    // The identity is that of the file opened, as the open looked at it.
    kept->descriptor = OpenStatsFile(fileName, kept->path, kept->identity);
    if (kept->descriptor < 0) return nullptr;
    kept->name = fileName;
    files.push_back(kept);
    return kept;
}

StatsFile::StatsFile(const char* fileName, StatsFileCache* cache) {
    if (fileName == nullptr || *fileName == '\0') return;
    if (cache != nullptr) {
        kept = cache->Use(fileName);
        if (kept != nullptr) {
            data = kept->bytes.get();
            blockEnd = kept->size;
        }
        return;
    }
    // Bytes as they stand: the reader itself drops the carriage return before a line feed.
    std::string path;
    struct stat info {};
    descriptor = OpenStatsFile(fileName, path, info);
    if (descriptor >= 0) {
        block = std::make_unique_for_overwrite<char[]>(kBlockSize);
        data = block.get();
    }
}

StatsFile::~StatsFile() {
    if (descriptor >= 0) ::close(descriptor);
}

void StatsFile::Rejoin() {
    data = kept->bytes.get();
    blockEnd = kept->size;
}

bool StatsFile::Refill() {
    if (kept != nullptr) {
        // As a new block does, this passes over what is left unread; the bytes
        // read before stay where they are, and what another reader of the run
        // has read on meanwhile comes first.
        blockBegin = blockEnd;
        const bool more = blockEnd < kept->size || kept->ReadMore();
        Rejoin();
        return more && blockBegin < blockEnd;
    }
    blockBegin = blockEnd = 0;
    if (descriptor < 0) return false;
    ssize_t count;
    do {
        count = ::read(descriptor, block.get(), kBlockSize);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return false;
    blockEnd = static_cast<std::size_t>(count);
    return true;
}

bool StatsFile::ReadLine(char* line, std::size_t size) {
    if (size > 0) line[0] = '\0';
    if (blockBegin == blockEnd && !Refill()) return false;

    std::size_t length = 0;
    bool whole = true;
    while (true) {
        const char* start = data + blockBegin;
        const std::size_t available = blockEnd - blockBegin;
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t taken =
            feed != nullptr ? static_cast<std::size_t>(feed - start) : available;
        // What does not fit the buffer is skipped with the rest of the line.
        const std::size_t room = size > 0 ? size - 1 - length : 0;
        const std::size_t copied = std::min(taken, room);
        if (copied > 0) std::memcpy(line + length, start, copied);
        length += copied;
        if (copied < taken) whole = false;
        blockBegin += taken;
        if (feed != nullptr) {
            ++blockBegin;
            break;
        }
        if (!Refill()) break;  // the last line of the file has no line feed
    }
    if (whole && length > 0 && line[length - 1] == '\r') --length;
    if (size > 0) line[length] = '\0';
    return true;
}

bool StatsFile::Ensure(std::size_t count) {
    if (blockEnd - blockBegin >= count) return true;
    if (kept != nullptr) {
        while (blockEnd - blockBegin < count) {
            const bool more = blockEnd < kept->size || kept->ReadMore();
            Rejoin();
            if (!more) return false;
        }
        return true;
    }
    if (descriptor < 0 || count > kBlockSize) return false;
    std::memmove(block.get(), block.get() + blockBegin, blockEnd - blockBegin);
    blockEnd -= blockBegin;
    blockBegin = 0;
    while (blockEnd < count) {
        const ssize_t read = ::read(descriptor, block.get() + blockEnd, kBlockSize - blockEnd);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        blockEnd += static_cast<std::size_t>(read);
    }
    return true;
}

bool StatsFile::SkipLine() {
    if (blockBegin == blockEnd && !Refill()) return false;
    while (true) {
        const char* start = data + blockBegin;
        const char* feed =
            static_cast<const char*>(std::memchr(start, '\n', blockEnd - blockBegin));
        if (feed != nullptr) {
            blockBegin += static_cast<std::size_t>(feed - start) + 1;
            return true;
        }
        if (!Refill()) return true;  // the last line of the file has no line feed
    }
}

int StatsFile::SkipLines(int count) {
    // As many SkipLine calls would, a block at a time: a line counts when its
    // line feed is passed, or when the file ends behind bytes of it.
    int skipped = 0;
    bool inLine = false;  // bytes of a line passed, its line feed not yet
    while (skipped < count) {
        if (blockBegin == blockEnd && !Refill()) {
            if (inLine) ++skipped;  // the last line of the file has no line feed
            break;
        }
        int passed = 0;
        const char* after =
            PassLineFeeds(data + blockBegin, data + blockEnd, count - skipped, passed);
        skipped += passed;
        blockBegin = static_cast<std::size_t>(after - data);
        inLine = data[blockEnd - 1] != '\n';
    }
    return skipped;
}

std::optional<int32_t> StatsFile::ReadNumberLine(std::size_t lineSize) {
    char line[kValueLineSize];
    if (!ReadLine(line, std::min(lineSize, sizeof line))) return std::nullopt;
    return ParseNumber(line);
}

bool StatsFile::FindSection(const char* tag, char* header, std::size_t size) {
    const std::size_t tagLength = std::strlen(tag);
    // Only a line that begins with the tag is copied. The block is searched for the
    // tag's first byte, and a find counts only at the start of a line (behind a line
    // feed), so the lines before the section are passed over where they stand.
    // Every reader leaves the file at the start of a line. A tag longer than the
    // header buffer can hold is never found, as a cut header could not show it.
    //
    // A search from the start of the run's bytes first finds what the same
    // search found before, then looks at the lines a search for a tag of the
    // same first byte has found beginning with it, and goes on from where
    // that search stopped: every macro of a screen searches the same file,
    // and the bytes are searched once.
    const bool fromStart = kept != nullptr && blockBegin == 0 && tagLength > 0 && tagLength < size;
    StatsFileCache::Kept::Candidates* candidates = nullptr;
    bool atLineStart = true;  // whether the byte at blockBegin begins a line
    if (fromStart) {
        data = kept->bytes.get();
        blockEnd = kept->size;
        if (const auto known = kept->sections.find(std::string_view(tag, tagLength));
            known != kept->sections.end()) {
            if (known->second != StatsFileCache::Kept::kNotFound) {
                blockBegin = known->second;
                return ReadLine(header, size);
            }
            blockBegin = blockEnd;  // the whole file was read and searched
            if (size > 0) header[0] = '\0';
            return false;
        }
        candidates = &kept->candidates[static_cast<unsigned char>(*tag)];
        bool ended = false;
        for (const std::size_t line : candidates->lines) {
            blockBegin = line;
            if (!Ensure(tagLength)) {
                ended = true;  // the file ends before the whole tag
                break;
            }
            if (std::memcmp(data + blockBegin, tag, tagLength) == 0) {
                kept->sections.emplace(std::string(tag, tagLength), blockBegin);
                return ReadLine(header, size);
            }
        }
        if (ended) {
            blockBegin = blockEnd;
        } else {
            data = kept->bytes.get();
            blockEnd = kept->size;
            blockBegin = candidates->searchedTo;
            atLineStart = candidates->atLineStart;
        }
    }
    while (tagLength < size && (blockBegin < blockEnd || Refill())) {
        if (tagLength == 0) return ReadLine(header, size);
        const char* start = data + blockBegin;
        if (atLineStart && *start == *tag) {
            if (candidates != nullptr) {
                if (candidates->lines.empty() || blockBegin > candidates->lines.back())
                    candidates->lines.push_back(blockBegin);
                candidates->searchedTo = blockBegin;
                candidates->atLineStart = true;
            }
            // The file ends before the whole tag: no header can follow.
            if (!Ensure(tagLength)) break;
            start = data + blockBegin;
            if (std::memcmp(start, tag, tagLength) == 0) {
                if (fromStart) kept->sections.emplace(std::string(tag, tagLength), blockBegin);
                return ReadLine(header, size);
            }
        }
        const std::size_t rest = blockEnd - blockBegin - 1;
        const char* next = static_cast<const char*>(std::memchr(start + 1, *tag, rest));
        if (next == nullptr) {
            atLineStart = data[blockEnd - 1] == '\n';
            blockBegin = blockEnd;
        } else {
            atLineStart = next[-1] == '\n';
            blockBegin = static_cast<std::size_t>(next - data);
        }
        if (candidates != nullptr) {
            candidates->searchedTo = blockBegin;
            candidates->atLineStart = atLineStart;
        }
    }
    while (SkipLine()) {
    }
    if (fromStart) {
        kept->sections.emplace(std::string(tag, tagLength), StatsFileCache::Kept::kNotFound);
    }
    if (size > 0) header[0] = '\0';
    return false;
}

std::optional<int16_t> StatsFile::FindCountedSection(const char* tag) {
    char header[kStatsLineSize];
    if (!FindSection(tag, header, sizeof header)) return std::nullopt;
    return Low16(HeaderNumber(header, tag));
}

bool StatsFile::ReadEntry(const EntryLayout& layout, Entry& entry) {
    char line[kStatsLineSize];
    const bool read = ReadLine(line, std::min(layout.lineSize, sizeof line));
    ParseEntry(line, layout, entry);
    return read;
}

std::optional<int16_t> ReadHeaderValue(const char* tag, const char* fileName,
                                       StatsFileCache* cache) {
    StatsFile file(fileName, cache);
    return file.FindCountedSection(tag);
}

std::optional<int32_t> ReadTotalCalls(const char* fileName, StatsFileCache* cache) {
    StatsFile file(fileName, cache);
    char header[kStatsLineSize];
    if (!file.FindSection(kTagTotalCalls, header, sizeof header)) return std::nullopt;
    // The one header whose number starts right after the tag.
    return ParseNumber(header + std::strlen(kTagTotalCalls));
}

std::optional<int32_t> ReadTotalUsers(const char* fileName, StatsFileCache* cache) {
    StatsFile file(fileName, cache);
    return file.ReadNumberLine(kUserListLineSize);
}

bool ReadSectionValues(const char* tag, int16_t* values, int count, const char* fileName,
                       StatsFileCache* cache) {
    for (int i = 0; i < count; ++i) values[i] = 0;
    StatsFile file(fileName, cache);
    if (file.kept != nullptr) {
        for (const StatsFileCache::Kept::SectionValues& known : file.kept->sectionValues) {
            if (known.count == count && known.tag == tag) {
                std::copy(known.values.begin(), known.values.end(), values);
                return known.found;
            }
        }
    }
    char line[kValueLineSize];
    const bool found = file.FindSection(tag, line, sizeof line);
    if (found) {
        for (int i = 0; i < count; ++i) {
            const std::optional<int32_t> value = file.ReadNumberLine(kValueLineSize);
            if (!value) break;
            values[i] = Low16(*value);
        }
    }
    if (file.kept != nullptr) {
        file.kept->sectionValues.push_back(
            {tag, count, found, std::vector<int16_t>(values, values + std::max(count, 0))});
    }
    return found;
}

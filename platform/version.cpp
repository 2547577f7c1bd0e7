/*
 * Builds version blocks from a resource description, reads them back out of an ELF section, and
 * looks up values in them by key path. Building parses the version number, assembles a tree of
 * nodes and serializes it depth first. Reading finds the file, locates the named section through
 * the section headers and cuts its data to the root node's length. A caller asks for the size, has
 * the block copied into its own buffer, then queries that buffer. Build and lookup share one node
 * layout, so a change to alignment or length rules must be made in Serialize and NodeAt together.
 */
#include "platform/version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "base/endian.h"
#include "platform/ansi.h"
#include "platform/module.h"

namespace win {

namespace {

constexpr char kSectionName[] = ".kiv_version";
constexpr char kRootKey[] = "VS_VERSION_INFO";
constexpr char kStringFileInfo[] = "StringFileInfo";
constexpr char kVarFileInfo[] = "VarFileInfo";
constexpr char kTranslationKey[] = "Translation";
constexpr char kStringTableKey[] = "040904E4";
constexpr uint16_t kLanguageUsEnglish = 0x0409;
constexpr uint16_t kCodePageWindowsLatin1 = 0x04E4;
constexpr uint32_t kNodeHeaderSize = 4;  // total length word, value length word
// The largest value a 16-bit length word can hold. It limits both the blocks built here and the
// section size accepted from a file.
constexpr uint32_t kMaxBlockSize = 0xFFFF;

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

uint16_t ReadWord(const uint8_t* p) { return base::ReadLE16(p); }

void PutWord(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    base::WriteLE16(&out[at], value);
}

// ---- Building ----

struct Node {
    // Held without its terminator; Serialize adds the NUL.
    std::string key;
    std::vector<uint8_t> value;
    std::vector<Node> children;
};

// The NUL is part of the value, so the value length counts it: "1.10" is stored with length 5.
// VerQueryValue refuses a string that has no NUL inside its value.
Node StringNode(const std::string& key, const std::string& text) {
    Node node{key, std::vector<uint8_t>(text.begin(), text.end()), {}};
    node.value.push_back(0);
    return node;
}

std::vector<uint8_t> Bytes(const VS_FIXEDFILEINFO& info) {
    std::vector<uint8_t> out(sizeof info);
    // The block is little-endian; write field by field.
    const uint32_t fields[] = {
        info.dwSignature,     info.dwStrucVersion,     info.dwFileVersionMS,
        info.dwFileVersionLS, info.dwProductVersionMS, info.dwProductVersionLS,
        info.dwFileFlagsMask, info.dwFileFlags,        info.dwFileOS,
        info.dwFileType,      info.dwFileSubtype,      info.dwFileDateMS,
        info.dwFileDateLS};
    // Thirteen fields of 4 bytes fill exactly the 52 bytes of the structure. The order of the list
    // is the order in the block.
    for (size_t i = 0; i < std::size(fields); ++i) base::WriteLE32(&out[i * 4], fields[i]);
    return out;
}

// Appends the node and its whole subtree to the buffer. The two length words are reserved first
// and filled in last, because the total is known only once the children are written. After a
// failure the buffer holds a partial block and must not be used.
bool Serialize(const Node& node, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.resize(start + kNodeHeaderSize);
    out.insert(out.end(), node.key.begin(), node.key.end());
    out.push_back(0);
    // Padding is counted from the node's start, while NodeAt aligns offsets from the block's
    // start. The two agree because the root starts at 0 and each child at a multiple of 4. For the
    // root, 4 header bytes, 15 key bytes and the NUL make 20, so its value starts at 20 with no
    // padding.
    out.resize(start + Align4(out.size() - start));
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const Node& child : node.children) {
        // The gap before a child belongs to the parent's length, not to that of the preceding
        // child. A reader must therefore round a child's end up to find the next one.
        out.resize(start + Align4(out.size() - start));
        if (!Serialize(child, out)) return false;
    }
    const size_t length = out.size() - start;
    if (length > kMaxBlockSize || node.value.size() > kMaxBlockSize) return false;
    PutWord(out, start, static_cast<uint16_t>(length));
    PutWord(out, start + 2, static_cast<uint16_t>(node.value.size()));
    return true;
}

// ---- Walking ----

struct View {
    size_t start;  // offsets into the block
    size_t end;    // one past the node
    // Points into the block without copying, so a View must not outlive the block's bytes.
    std::string_view key;
    size_t valueStart;
    size_t valueLength;
    size_t childrenStart;
};

// The node at `at`, wholly inside [at, limit), or nothing for damaged data.
std::optional<View> NodeAt(const uint8_t* block, size_t at, size_t limit) {
    // The header must fit before its two length words may be read.
    if (at + kNodeHeaderSize > limit) return std::nullopt;
    const size_t length = ReadWord(block + at);
    const size_t valueLength = ReadWord(block + at + 2);
    if (length < kNodeHeaderSize || at + length > limit) return std::nullopt;
    const size_t end = at + length;
    const auto* keyStart = reinterpret_cast<const char*>(block + at + kNodeHeaderSize);
    const size_t keyRoom = end - (at + kNodeHeaderSize);
    // The search stops at the node's end, so a key without a terminator is rejected instead of
    // running into the next node.
    const void* nul = std::memchr(keyStart, '\0', keyRoom);
    if (nul == nullptr) return std::nullopt;
    const size_t keyLength = static_cast<const char*>(nul) - keyStart;
    const size_t valueStart = Align4(at + kNodeHeaderSize + keyLength + 1);
    if (valueStart + valueLength > end) return std::nullopt;
    // The rounded childrenStart can lie beyond the node's end when a value ends the node off a
    // 4-byte boundary. FindChild compares it with the end before reading, so such a node simply
    // has no children.
    return View{at,         end,         std::string_view(keyStart, keyLength),
                valueStart, valueLength, Align4(valueStart + valueLength)};
}

// Walks the direct children in order and returns the first whose key matches. The parent's end is
// the limit for each child, so a child cannot reach outside its parent.
std::optional<View> FindChild(const uint8_t* block, const View& parent, std::string_view key) {
    size_t at = parent.childrenStart;
    while (at + kNodeHeaderSize <= parent.end) {
        const std::optional<View> child = NodeAt(block, at, parent.end);
        // A damaged child ends the search, since its length is needed to find the next one.
        if (!child) return std::nullopt;
        // The string copies supply the NUL terminators that the comparison needs.
        if (lstrcmpi(std::string(child->key).c_str(), std::string(key).c_str()) == 0) return child;
        // NodeAt accepts no length below 4, so the offset grows on each pass and the loop ends.
        at = Align4(child->end);
    }
    return std::nullopt;
}

// ---- Reading the ELF section ----

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop goes on until the count is reached. An
    // interrupted call is repeated; an error or the end of the file before that point is a
    // failure.
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Subtracting avoids a sum that could wrap: offset 0x10 with size 0xFFFFFFFFFFFFFFFF would add
    // up to 0xF and seem to fit.
    return offset <= fileSize && size <= fileSize - offset;
}

// Every offset and size read from the file is checked against the file's
// size before it is used: a damaged file has no version information.
template <typename Ehdr, typename Shdr>
std::optional<std::vector<uint8_t>> FindSection(int fd, uint64_t fileSize) {
    Ehdr header{};
    if (!ReadAt(fd, 0, &header, sizeof header)) return std::nullopt;
    // An entry may be larger than the structure known here. The table is then stepped by
    // e_shentsize, while only sizeof(Shdr) bytes of each entry are read.
    if (header.e_shoff == 0 || header.e_shnum == 0 || header.e_shentsize < sizeof(Shdr) ||
        header.e_shstrndx == SHN_UNDEF || header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    // Checking the whole table once covers each later sectionHeader call, as the indexes used are
    // below e_shnum.
    const uint64_t tableSize = uint64_t{header.e_shnum} * header.e_shentsize;
    if (!Within(header.e_shoff, tableSize, fileSize)) return std::nullopt;
    auto sectionHeader = [&](unsigned index) -> std::optional<Shdr> {
        Shdr section{};
        if (!ReadAt(fd, header.e_shoff + uint64_t{index} * header.e_shentsize, &section,
                    sizeof section)) {
            return std::nullopt;
        }
        return section;
    };
    const std::optional<Shdr> names = sectionHeader(header.e_shstrndx);
    // A NOBITS section occupies no bytes in the file, so it cannot hold names. The 16 MiB cap
    // limits the allocation that follows.
    if (!names || names->sh_type == SHT_NOBITS ||
        !Within(names->sh_offset, names->sh_size, fileSize) ||
        names->sh_size > (uint64_t{1} << 24)) {
        return std::nullopt;
    }
    std::vector<char> nameTable(names->sh_size);
    if (!ReadAt(fd, names->sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;

    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const std::optional<Shdr> section = sectionHeader(i);
        // A bad entry is passed over, so it does not hide a good version section after it.
        if (!section || section->sh_name >= nameTable.size()) continue;
        const char* name = nameTable.data() + section->sh_name;
        const size_t room = nameTable.size() - section->sh_name;
        // strnlen returns the full room when no NUL is found, so strcmp runs only on a terminated
        // name.
        if (strnlen(name, room) == room || std::strcmp(name, kSectionName) != 0) continue;
        // The first section with the right name decides: if it is unusable, the search ends
        // without trying later ones.
        if (section->sh_type == SHT_NOBITS || section->sh_size > kMaxBlockSize ||
            !Within(section->sh_offset, section->sh_size, fileSize)) {
            return std::nullopt;
        }
        std::vector<uint8_t> data(section->sh_size);
        if (!ReadAt(fd, section->sh_offset, data.data(), data.size())) return std::nullopt;
        return data;
    }
    return std::nullopt;
}

// The file's version block, cut to the root node's length; nothing when the
// file is missing, is no ELF file or carries no well-formed block.
std::optional<std::vector<uint8_t>> ReadVersionBlock(const char* fileName) {
    if (fileName == nullptr) return std::nullopt;
    const std::optional<std::filesystem::path> path = FindModule(fileName);
    if (!path) return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> data;
    struct stat info {};
    unsigned char ident[EI_NIDENT] = {};
    // The headers and length words are taken as little-endian, so a big-endian ELF file is turned
    // away here. The class byte then selects the 32-bit or 64-bit header layout.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadAt(fd, 0, ident, sizeof ident) &&
        std::memcmp(ident, ELFMAG, SELFMAG) == 0 && ident[EI_DATA] == ELFDATA2LSB) {
        const auto size = static_cast<uint64_t>(info.st_size);
        if (ident[EI_CLASS] == ELFCLASS64) {
            data = FindSection<Elf64_Ehdr, Elf64_Shdr>(fd, size);
        } else if (ident[EI_CLASS] == ELFCLASS32) {
            data = FindSection<Elf32_Ehdr, Elf32_Shdr>(fd, size);
        }
    }
    ::close(fd);
    if (!data) return std::nullopt;
    const std::optional<View> root = NodeAt(data->data(), 0, data->size());
    // The root key must match exactly, case included, unlike the child keys that FindChild
    // compares.
    if (!root || root->key != kRootKey) return std::nullopt;
    // Bytes after the root node, such as section padding, are dropped. The size reported to
    // callers thus equals the root's length word.
    data->resize(root->end);
    return data;
}

}  // namespace

base::Result<VersionNumber> ParseVersionNumber(std::string_view text) {
    const auto unreadable = [text] {
        return base::MakeError("version \"" + std::string(text) +
                               "\" is not major.minor or major.minor.build.revision");
    };
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t count = 0;
    size_t at = 0;
    while (true) {
        // Reached with four numbers only after a further dot, so "1.2.3.4." and "1.2.3.4.5" both
        // fail.
        if (count == 4) return unreadable();
        const char* begin = text.data() + at;
        const char* end = text.data() + text.size();
        uint32_t value = 0;
        const auto [next, error] = std::from_chars(begin, end, value);
        // from_chars accepts neither blanks nor a sign for an unsigned value, so "1. 2", "-1.0",
        // "1..2" and a trailing dot fail. A number above 65535 would spill into its neighbour's
        // half.
        if (error != std::errc() || next == begin || value > 0xFFFF) return unreadable();
        parts[count++] = value;
        at = static_cast<size_t>(next - text.data());
        if (at == text.size()) break;
        if (text[at] != '.') return unreadable();
        ++at;
    }
    if (count < 2) return unreadable();
    return VersionNumber{(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

base::Result<std::vector<uint8_t>> BuildVersionInfo(const VersionResource& resource) {
    const base::Result<VersionNumber> number = ParseVersionNumber(resource.version);
    if (!number) return number.error();
    VS_FIXEDFILEINFO fixed{};
    fixed.dwFileVersionMS = number->high;
    fixed.dwFileVersionLS = number->low;
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    // File and product version come from the same text, both here and in the string table. Fields
    // not set here stay zero.
    fixed.dwProductVersionMS = fixed.dwFileVersionMS;
    fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fixed.dwFileType = resource.fileType;

    Node strings{kStringTableKey, {}, {}};
    strings.children = {
        StringNode("CompanyName", resource.companyName),
        StringNode("FileDescription", resource.description),
        StringNode("FileVersion", resource.version),
        StringNode("InternalName", resource.internalName),
        StringNode("LegalCopyright", resource.legalCopyright),
        StringNode("OriginalFilename", resource.originalFilename),
        StringNode("ProductName", resource.productName),
        StringNode("ProductVersion", resource.version),
    };
    Node translation{kTranslationKey, {}, {}};
    // Two words, low byte first: 09 04 E4 04. They name the same language and code page as the
    // string table's key, so the two must change together.
    translation.value = {kLanguageUsEnglish & 0xFF, kLanguageUsEnglish >> 8,
                         kCodePageWindowsLatin1 & 0xFF, kCodePageWindowsLatin1 >> 8};
    Node root{kRootKey, Bytes(fixed), {}};
    // The string table sits one level below StringFileInfo, which is why a string's path has three
    // keys and Translation's has two.
    root.children = {Node{kStringFileInfo, {}, {strings}}, Node{kVarFileInfo, {}, {translation}}};

    std::vector<uint8_t> block;
    if (!Serialize(root, block)) {
        return base::MakeError("the version texts do not fit the 16-bit lengths of the block");
    }
    return block;
}

// The handle is set to 0 even when the file yields nothing. The file is read here and again by
// GetFileVersionInfo; no state is kept between the two calls.
uint32_t GetFileVersionInfoSize(const char* fileName, uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    const std::optional<std::vector<uint8_t>> block = ReadVersionBlock(fileName);
    return block ? static_cast<uint32_t>(block->size()) : 0;
}

bool GetFileVersionInfo(const char* fileName, uint32_t /*handle*/, uint32_t length, void* data) {
    // The buffer must hold at least the root's two length words, because VerQueryValue starts from
    // them.
    if (data == nullptr || length < kNodeHeaderSize) return false;
    const std::optional<std::vector<uint8_t>> block = ReadVersionBlock(fileName);
    if (!block) return false;
    // With a block of 800 bytes and a length of 100, 100 bytes are copied and the root length
    // becomes 100. Nodes beyond the cut can then no longer be found.
    const size_t count = std::min<size_t>(length, block->size());
    auto* out = static_cast<uint8_t*>(data);
    std::memcpy(out, block->data(), count);
    // A cut block says so in its root length, so that VerQueryValue, which
    // trusts that length, stays inside the caller's buffer.
    if (count < block->size()) base::WriteLE16(out, static_cast<uint16_t>(count));
    return true;
}

bool VerQueryValue(const void* block, const char* subBlock, const void** buffer, uint32_t* length) {
    // The results are cleared first, so a failed query leaves null and 0 in whichever outputs were
    // given.
    if (buffer != nullptr) *buffer = nullptr;
    if (length != nullptr) *length = 0;
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    // The root's own length bounds every read below.
    std::optional<View> node = NodeAt(bytes, 0, ReadWord(bytes));
    // A root length below 4 fails here, before the value length word is read.
    if (!node) return false;

    std::vector<std::string> path;
    std::string part;
    // Splits the path at backslashes and drops empty parts, so leading, doubled and trailing ones
    // do not matter. A lone backslash yields no keys, and the root's own value, the fixed info, is
    // returned.
    for (const char* p = subBlock;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) path.push_back(std::move(part));
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    // Each key is looked up only among the children of the node found before it.
    for (const std::string& key : path) {
        node = FindChild(bytes, *node, key);
        if (!node) return false;
    }
    // Three keys under StringFileInfo name a string. Other nodes may hold binary or empty values
    // and are returned without the terminator check.
    const bool isString = path.size() == 3 && lstrcmpi(path[0].c_str(), kStringFileInfo) == 0;
    // A string must end inside its node, or the caller would read past it.
    if (isString && (node->valueLength == 0 ||
                     std::memchr(bytes + node->valueStart, '\0', node->valueLength) == nullptr)) {
        return false;
    }
    *buffer = bytes + node->valueStart;
    *length = static_cast<uint32_t>(node->valueLength);
    // The result points into the caller's block and is valid only as long as that buffer. Finding
    // a node without a value still succeeds, with length 0, unless it is a string.
    return true;
}

}  // namespace win

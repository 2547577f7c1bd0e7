/*
 * Turns id lists into raw little-endian files and back, and typed text into an id. The pages read
 * a file by the path that ExclusionFilePath builds and hand the whole list back to
 * WriteExclusionFile, which replaces the file rather than appending to it.
 */
#include "config/exclusion_files.h"

#include <fstream>
#include <iterator>

#include "base/decimal.h"
#include "base/endian.h"
#include "platform/atomic_file.h"
#include "platform/path.h"
#include "settings/settings.h"

namespace {

constexpr mode_t kExclusionFileMode = 0644;

}  // namespace

std::vector<int32_t> ReadExclusionFile(const std::string& windowsPath) {
    std::vector<int32_t> ids;
    std::ifstream in(win::TranslatePath(windowsPath), std::ios::binary);
    if (!in) return ids;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ten bytes give the ids at 0 and 4; the last two bytes fail the test and are dropped.
    for (size_t at = 0; at + 4 <= data.size(); at += 4)
        ids.push_back(base::ReadLE32Signed(&data[at]));
    return ids;
}

base::Result<void> WriteExclusionFile(const std::string& windowsPath,
                                      const std::vector<int32_t>& ids) {
    std::string data;
    data.reserve(ids.size() * 4);
    for (int32_t id : ids) base::AppendLE32(data, static_cast<uint32_t>(id));
    return win::ReplaceFileAtomically(win::TranslatePath(windowsPath), data, kExclusionFileMode);
}

std::string ExclusionFilePath(const char* fileName) {
    return settings::CamelotPath(settings::Read(settings::properties::kCamelot), fileName);
}

int32_t ParseFileId(std::string_view text) {
    // Only blanks lead; a tab is no blank here.
    const size_t start = text.find_first_not_of(' ');
    // Without this, substr would throw for an empty or all-blank text.
    if (start == std::string_view::npos) return 0;
    return base::LeadingDecimal<int32_t>(
        text.substr(start), {base::Overflow::Wrap, base::LeadingBlanks::Keep, base::Sign::Accept});
}

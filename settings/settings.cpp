/*
 * Reads and writes the values of KIV.INI through the profile service, with section, key and
 * default taken from the setting passed in. The string reader works through the buffer reader, and
 * the switch and timeout helpers rest on these.
 */
#include "settings/settings.h"

#include <algorithm>
#include <vector>

#include "base/decimal.h"
#include "platform/profile.h"

namespace settings {

std::string Read(const TextSetting& setting) {
    // One more than the limit, for the terminating zero: a limit of 65 gives a buffer of 66.
    std::vector<char> buffer(setting.textLimit + 1);
    const uint32_t count = Read(setting, buffer.data(), static_cast<uint32_t>(buffer.size()));
    return std::string(buffer.data(), count);
}

uint32_t Read(const TextSetting& setting, char* buffer, uint32_t size) {
    const uint32_t limited = std::min(size, setting.textLimit + 1);
    return win::GetPrivateProfileString(setting.key.section, setting.key.name, setting.defaultValue,
                                        buffer, limited, kFileName);
}

int Read(const IntSetting& setting) {
    return win::GetPrivateProfileInt(setting.key.section, setting.key.name, setting.defaultValue,
                                     kFileName);
}

bool Write(const Key& key, const char* value) {
    // Null becomes empty text, because the Windows call of this name takes a null value as an
    // order to delete the key.
    return win::WritePrivateProfileString(key.section, key.name, value == nullptr ? "" : value,
                                          kFileName);
}

bool FilestatsOn() { return Read(properties::kFilestats) != 0; }

uint32_t Milliseconds(std::string_view text) {
    return base::LeadingDecimal<uint32_t>(
        text, {base::Overflow::Saturate, base::LeadingBlanks::Skip, base::Sign::DigitsOnly});
}

uint32_t ReadDdeTimeout() { return Milliseconds(Read(ddeClient::kTimeout)); }

std::string CamelotPath(std::string_view camelot, std::string_view fileName) {
    std::string path(camelot);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += fileName;
    return path;
}

}  // namespace settings

// Base behaviours of the plug-in frame, the broadcast list and the companion
// file checks.
#include "plugin/plugin.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/endian.h"
#include "platform/ansi.h"
#include "platform/file.h"
#include "platform/version.h"
#include "plugin/alchemw.h"

namespace {

// Broadcast kinds.
constexpr uint8_t kBroadcastAddList = 1;
constexpr uint8_t kBroadcastAddOne = 2;
constexpr uint8_t kBroadcastRemove = 3;

void CopyVersionText(char* buffer, const char* text) {
    if (buffer == nullptr) return;
    std::snprintf(buffer, kVersionTextSize, "%s", text);
}

}  // namespace

uint32_t tagAlBroadEnter::Key() const { return base::ReadLE32(bytes); }
uint32_t tagAlBroadEnter::UserId() const { return base::ReadLE32(bytes + 4); }

Plugin::Plugin(uint32_t hostHandle) : hostHandle(hostHandle) {}

Plugin::~Plugin() {
    if (notifyHostOnClose) InstanceClosing(hostHandle);
    broadcastEntries.clear();
}

void Plugin::Created() {}
const char* Plugin::TypeText() { return nullptr; }
const char* Plugin::DllName() { return ""; }
const char* Plugin::AuxText() { return ""; }
void Plugin::SecondText(char* buffer) {
    if (buffer != nullptr) buffer[0] = '\0';
}
int16_t Plugin::Process() { return 0; }
int16_t Plugin::Dialog(uint16_t) { return 2; }
int16_t Plugin::Data(uint32_t, uint16_t) { return 0; }
int16_t Plugin::Mouse(uint16_t, uint16_t, uint16_t) { return 1; }
int16_t Plugin::Button(uint16_t) { return 1; }
int16_t Plugin::NextDll(uint32_t, uint16_t, uint32_t, uint16_t) { return 0; }
int16_t Plugin::Command(uint32_t, uint16_t) { return 2; }
int16_t Plugin::Receive(uint32_t, uint16_t, uint32_t) { return 1; }
void Plugin::Activate(uint16_t) {}
void Plugin::Paint(uint16_t, uint16_t, uint32_t) {}
void Plugin::Resize(uint16_t, uint16_t) {}

int32_t Plugin::DllSize() {
    const char* name = DllName();
    if (name == nullptr || *name == '\0') return 0;
    win::HFILE file = win::_lopen(name, win::OF_READ);
    if (file == win::HFILE_ERROR) return 0;
    int32_t size = win::_llseek(file, 0, win::FILE_END);
    win::_lclose(file);
    return size < 0 ? 0 : size;
}

int16_t Plugin::DllVerify(uint16_t count, uint32_t flag, const void* reference, char* company,
                          char* internalName, char* fileVersion, char* description) {
    if (flag != 0 || count != 1) return kVersionBadRequest;

    const char* name = DllName();
    if (name == nullptr || *name == '\0') return kVersionNoInformation;
    uint32_t versionHandle = 0;
    uint32_t size = win::GetFileVersionInfoSize(name, &versionHandle);
    if (size == 0) return kVersionNoInformation;
    std::vector<uint8_t> block(size);
    if (!win::GetFileVersionInfo(name, versionHandle, size, block.data()))
        return kVersionNoInformation;

    const void* value = nullptr;
    uint32_t length = 0;
    const win::VS_FIXEDFILEINFO* fixed = nullptr;
    if (win::VerQueryValue(block.data(), "\\", &value, &length) &&
        length >= sizeof(win::VS_FIXEDFILEINFO)) {
        fixed = static_cast<const win::VS_FIXEDFILEINFO*>(value);
    }
    const void* translationValue = nullptr;
    uint32_t translationLength = 0;
    if (!win::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &translationValue,
                            &translationLength) ||
        translationLength < 4) {
        return kVersionEqual;
    }
    const auto* words = static_cast<const uint8_t*>(translationValue);
    char language[9];
    std::snprintf(language, sizeof language, "%04x%04x", base::ReadLE16(words),
                  base::ReadLE16(words + 2));

    // A string the file does not carry reads as the empty text.
    auto query = [&](const char* key) -> const char* {
        char path[96];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%s\\%s", language, key);
        const void* text = nullptr;
        uint32_t textLength = 0;
        if (!win::VerQueryValue(block.data(), path, &text, &textLength) || text == nullptr)
            return "";
        return static_cast<const char*>(text);
    };

    int16_t result;
    const char* fileCompany = query("CompanyName");
    if (reference == nullptr) {
        result = kVersionNoInformation;
    } else if (company == nullptr || win::lstrcmpi(fileCompany, company) != 0) {
        result = kVersionOtherCompany;
    } else {
        const auto* bytes = static_cast<const uint8_t*>(reference);
        uint32_t referenceHigh = base::ReadLE32(bytes + 8);
        uint32_t referenceLow = base::ReadLE32(bytes + 12);
        uint32_t fileHigh = fixed != nullptr ? fixed->dwFileVersionMS : 0;
        uint32_t fileLow = fixed != nullptr ? fixed->dwFileVersionLS : 0;
        if (referenceHigh < fileHigh) {
            result = kVersionNewerHigh;
        } else if ((referenceHigh >> 16) > (fileHigh >> 16)) {
            result = kVersionOlderMajor;
        } else if (referenceLow < fileLow) {
            result = kVersionNewerLow;
        } else {
            result = kVersionEqual;
        }
    }
    CopyVersionText(company, fileCompany);
    CopyVersionText(fileVersion, query("FileVersion"));
    CopyVersionText(description, query("FileDescription"));
    CopyVersionText(internalName, query("InternalName"));
    return result;
}

int16_t Plugin::Broadcast(const uint8_t* message, uint16_t) {
    if (message == nullptr) return 1;
    tagAlBroadEnter entry;
    switch (message[0]) {
        case kBroadcastAddList: {
            uint16_t count = base::ReadLE16(message + 1);
            const uint8_t* next = message + 3;
            for (uint16_t i = 0; i < count; ++i, next += tagAlBroadEnter::kSize) {
                std::memcpy(entry.bytes, next, tagAlBroadEnter::kSize);
                broadcastEntries.push_back(entry);
            }
            break;
        }
        case kBroadcastAddOne:
            std::memcpy(entry.bytes, message + 1, tagAlBroadEnter::kSize);
            // An entry about this very line and caller is not kept.
            if (!(entry.LineNumber() == LineNumber(hostHandle) &&
                  entry.UserId() == static_cast<uint32_t>(UserId(hostHandle)))) {
                broadcastEntries.push_back(entry);
            }
            break;
        case kBroadcastRemove: {
            uint32_t key = base::ReadLE32(message + 1);
            for (auto it = broadcastEntries.begin(); it != broadcastEntries.end(); ++it) {
                if (it->Key() == key) {
                    broadcastEntries.erase(it);
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
    return 1;
}

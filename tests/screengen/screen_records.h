// A generated screen file read back record by record, so that tests can check the
// bytes of every record and that the file is well framed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screenfile/reader.h"

namespace kivtest {

// One record of a screen file: the bytes after its count byte (bytes[0] the type).
struct ScreenRecord {
    std::string bytes;

    uint8_t Type() const { return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]); }
    uint8_t Byte(std::size_t offset) const {  // offset as counted from the count byte
        return offset >= 1 && offset <= bytes.size() ? static_cast<uint8_t>(bytes[offset - 1]) : 0;
    }
    int16_t Word(std::size_t offset) const {
        return static_cast<int16_t>(Byte(offset) | Byte(offset + 1) << 8);
    }
    std::size_t Count() const { return bytes.size(); }
    // The NUL-terminated text of a text record, from byte 15.
    std::string Text() const {
        if (bytes.size() < 15) return {};
        const std::string rest = bytes.substr(14);
        return rest.substr(0, rest.find('\0'));
    }
    // The parameter of a plug-in call record (type 53, action 3): the second string.
    std::string CallParameter() const {
        if (Type() != 53 || Byte(3) != 3 || bytes.size() < 4) return {};
        const std::string rest = bytes.substr(3);
        const std::size_t nul = rest.find('\0');
        if (nul == std::string::npos) return {};
        const std::string parameter = rest.substr(nul + 1);
        return parameter.substr(0, parameter.find('\0'));
    }
};

// A screen file split into its records. `whole` is false when a record runs past
// the end of the file.
struct Screen {
    bool read = false;
    bool whole = true;
    uint8_t leadingByte = 0;
    std::vector<ScreenRecord> records;

    std::vector<const ScreenRecord*> OfType(uint8_t type) const {
        std::vector<const ScreenRecord*> found;
        for (const ScreenRecord& record : records) {
            if (record.Type() == type) found.push_back(&record);
        }
        return found;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ScreenRecord* record : OfType(8)) texts.push_back(record->Text());
        return texts;
    }
    std::vector<std::string> CallParameters() const {
        std::vector<std::string> parameters;
        for (const ScreenRecord* record : OfType(53)) {
            parameters.push_back(record->CallParameter());
        }
        return parameters;
    }
};

inline Screen ReadScreen(const std::filesystem::path& path) {
    Screen screen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return screen;
    std::ostringstream contents;
    contents << in.rdbuf();
    const std::string bytes = contents.str();
    screenfile::Reader reader(bytes);
    if (reader.Empty()) return screen;
    screen.read = true;
    screen.leadingByte = reader.Lead();
    screenfile::RecordView record;
    for (screenfile::Reader::Item item;
         (item = reader.Next(record)) != screenfile::Reader::Item::kEnd;) {
        if (item == screenfile::Reader::Item::kTruncated) screen.whole = false;
        if (item == screenfile::Reader::Item::kRecord)
            screen.records.push_back({std::string(record.Bytes().substr(1))});
    }
    return screen;
}

}  // namespace kivtest

// The screen generation driver.
#include "screengen/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/alchemw.h"
#include "screengen/kivpro.h"
#include "screengen/macro_engine.h"
#include "screengen/records.h"

namespace {

constexpr const char* kPluginLibraryName = "KIVPRO.DLL";
constexpr const char* kDisplayLibraryName = "KIVPROST.DLL";
constexpr int kDriverBufferSize = 256;

// The styles of the two opens: the template is read and others may read and
// write it; the generated screen is created, and others may not write it.
constexpr uint16_t kTemplateStyle = win::OF_READ | win::OF_SHARE_DENY_NONE;
constexpr uint16_t kOutputStyle = win::OF_CREATE | win::OF_WRITE | win::OF_SHARE_DENY_WRITE;

// Paging names of template buttons and the page changes they stand for.
struct PagingButton {
    const char* text;
    int16_t userListStep;
    int16_t todayCallersStep;
};

constexpr PagingButton kPagingButtons[] = {
    {"^TODAYCALLERS.NEXT^", 0, 1}, {"^TODAYCALLERS.PREV^", 0, -1}, {"^USERLIST.NEXT^", 1, 0},
    {"^MORE.NEXT^", 1, 0},         {"^USERLIST.PREV^", -1, 0},     {"^MORE.PREV^", -1, 0},
};

const PagingButton* FindPagingButton(const uint8_t* record) {
    if (record[kButtonActionOffset] != kButtonActionHostDefined) return nullptr;
    const char* text = reinterpret_cast<const char*>(record + kButtonTextOffset);
    for (const PagingButton& button : kPagingButtons) {
        if (std::strcmp(text, button.text) == 0) return &button;
    }
    return nullptr;
}

// Appends a text and its NUL to a record being built; false when it would
// not fit the count byte.
bool AppendString(uint8_t* record, int& length, const char* text) {
    size_t size = std::strlen(text) + 1;
    if (length + size > 256) return false;
    std::memcpy(record + length, text, size);
    length += static_cast<int>(size);
    return true;
}

// Reads the template in large blocks: a read call for every length byte and
// every record would cost more than the records themselves.
class TemplateReader {
  public:
    explicit TemplateReader(win::HFILE input) : input(input) {}

    // Copies the next `count` bytes; false when the template ends first (what
    // was there is copied).
    bool Read(uint8_t* out, uint32_t count) {
        while (count > 0) {
            if (begin == end && !Refill()) return false;
            const uint32_t taken = std::min(count, end - begin);
            std::memcpy(out, block.data() + begin, taken);
            begin += taken;
            out += taken;
            count -= taken;
        }
        return true;
    }

  private:
    bool Refill() {
        begin = end = 0;
        const uint32_t read = win::_lread(input, block.data(), kTemplateBlockSize);
        if (read == static_cast<uint32_t>(-1) || read == 0) return false;
        end = read;
        return true;
    }

    static constexpr uint32_t kTemplateBlockSize = 16 * 1024;
    win::HFILE input;
    std::vector<uint8_t> block = std::vector<uint8_t>(kTemplateBlockSize);
    uint32_t begin = 0;
    uint32_t end = 0;
};

}  // namespace

void GeneratedScreenName(int32_t fileNumber, char (&name)[kScreenNameSize]) {
    std::snprintf(name, sizeof name, "kiv%05ld.scr", static_cast<long>(fileNumber));
}

void WritePluginCallRecord(KivPro&, const uint8_t* buttonRecord, int16_t userListPage,
                           int16_t todayCallersPage, const char* templateName, win::HFILE output) {
    char parameter[kDriverBufferSize];
    std::snprintf(parameter, sizeof parameter, "%s UL=%d TC=%d", templateName,
                  userListPage < 1 ? 1 : userListPage, todayCallersPage < 1 ? 1 : todayCallersPage);
    uint8_t record[kRecordBufferSize] = {};
    record[1] = kButtonRecordType;
    record[kButtonTagOffset] = buttonRecord[kButtonTagOffset];
    record[kButtonActionOffset] = kButtonActionCallPlugin;
    int length = kButtonTextOffset;
    AppendString(record, length, kPluginLibraryName);
    // A parameter too long for the record is cut so the count stays a byte.
    parameter[255 - length] = '\0';
    AppendString(record, length, parameter);
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}

void WriteDisplayLibraryRecord(KivPro&, win::HFILE output, const char* parameter) {
    uint8_t record[kRecordBufferSize] = {};
    record[1] = kDisplayLibraryRecordType;
    std::memcpy(record + kDisplayLibraryNameOffset, kDisplayLibraryName,
                std::strlen(kDisplayLibraryName) + 1);
    int length = kDisplayLibraryParameterOffset;
    char text[kDriverBufferSize];
    std::snprintf(text, sizeof text, "%s", parameter);
    text[255 - length] = '\0';
    AppendString(record, length, text);
    record[0] = static_cast<uint8_t>(length - 1);
    WriteRecord(output, record);
}

GenerateResult GenerateScreen(KivPro& instance, const char* templateName, int32_t fileNumber) {
    const uint32_t handle = instance.HostHandle();
    instance.captureShape = 0;

    win::OFSTRUCT templateFile{};
    win::HFILE input = OpenBbsFile(handle, templateName, &templateFile, kTemplateStyle);
    if (input == win::HFILE_ERROR) return GenerateResult::kTemplateMissing;

    char outputName[kScreenNameSize];
    GeneratedScreenName(fileNumber, outputName);
    win::OFSTRUCT outputFile{};
    win::HFILE output = OpenBbsFile(handle, outputName, &outputFile, kOutputStyle);
    if (output == win::HFILE_ERROR) {
        win::_lclose(input);
        return GenerateResult::kOutputNotCreated;
    }
    ClearOutputWriteFailure(output);

    BufferedRecordOutput gathered(output);
    TemplateReader reader(input);

    // An empty template has no leading byte to copy; 0 keeps the screen framed.
    uint8_t lead = 0;
    if (!reader.Read(&lead, 1)) lead = 0;
    WriteBytes(output, &lead, 1);

    char title[kDriverBufferSize];
    std::snprintf(title, sizeof title, "%s %d.%d %s", KivPro::kProductName, KivPro::kVersionMajor,
                  KivPro::kVersionMinor, templateName);
    WriteDisplayLibraryRecord(instance, output, title);

    RecordBuffer record;
    // After a failed write the rest of the screen has nowhere to go.
    while (!OutputWriteFailed(output)) {
        uint8_t length = 0;
        if (!reader.Read(&length, 1)) break;
        if (length == 0) continue;  // a zero length byte stands for no record
        // Zeroed behind the record, so every text in it is terminated.
        record.fill(0);
        record[0] = length;
        // A record cut short by the end of the template is dropped.
        if (!reader.Read(record.data() + 1, length)) break;

        const uint8_t type = record[1];
        if (IsShapeRecordType(type)) {
            if (instance.captureShape != 0) {
                instance.captureShape = 0;
                if (!instance.savedShape) instance.savedShape = std::make_unique<RecordBuffer>();
                *instance.savedShape = record;
                instance.shapeDefined = 1;
            } else {
                WriteRecord(output, record.data());
            }
        } else if (type == kTextRecordType) {
            instance.captureShape = 0;
            ExpandTextRecord(instance, record.data(), output);
        } else if (type == kButtonRecordType) {
            instance.captureShape = 0;
            if (const PagingButton* button = FindPagingButton(record.data())) {
                WritePluginCallRecord(
                    instance, record.data(),
                    static_cast<int16_t>(instance.userListPage + button->userListStep),
                    static_cast<int16_t>(instance.todayCallersPage + button->todayCallersStep),
                    templateName, output);
            } else {
                WriteRecord(output, record.data());
            }
        } else {
            WriteRecord(output, record.data());
        }
    }
    gathered.Flush();
    win::_lclose(input);
    const bool written = !OutputWriteFailed(output);
    ClearOutputWriteFailure(output);
    if (win::_lclose(output) != 0 || !written) {
        // A half-written screen is never shown: it is removed, and Process
        // reports the failure.
        win::OFSTRUCT removed{};
        OpenBbsFile(handle, outputName, &removed, win::OF_DELETE);
        return GenerateResult::kOutputNotWritten;
    }
    return GenerateResult::kGenerated;
}

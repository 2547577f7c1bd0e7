// The screen generation driver.
#include "screengen/driver.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/alchemw.h"
#include "plugin/composed_file.h"
#include "screenfile/reader.h"
#include "screenfile/writer.h"
#include "screengen/kivpro.h"
#include "screengen/macro_engine.h"
#include "screengen/screen_output.h"

using screenfile::RecordBuffer;
using screenfile::RecordType;
using screenfile::RecordView;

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
    if (record[screenfile::kButtonActionOffset] != screenfile::kButtonActionHostDefined)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(record + screenfile::kButtonTextOffset);
    for (const PagingButton& button : kPagingButtons) {
        if (std::strcmp(text, button.text) == 0) return &button;
    }
    return nullptr;
}

// The whole template, read in large blocks: a read call for every length
// byte and every record would cost more than the records themselves. A
// failed read ends the template as its end does; a block read short is the
// end (_lread reads on until the block is full or the file ends). The bytes
// are appended as read, so no room is cleared that a read then fills.
std::vector<uint8_t> ReadTemplate(win::HFILE input) {
    constexpr uint32_t kTemplateBlockSize = 16 * 1024;
    std::vector<uint8_t> bytes;
    uint8_t block[kTemplateBlockSize];
    while (true) {
        const uint32_t read = win::_lread(input, block, kTemplateBlockSize);
        if (read == static_cast<uint32_t>(-1) || read == 0) return bytes;
        bytes.insert(bytes.end(), block, block + read);
        if (read < kTemplateBlockSize) return bytes;
    }
}

// Type 53, in place of a paging button: byte 2 of the button, action 3,
// "KIVPRO.DLL" and the parameter "%s UL=%d TC=%d" (pages below 1 written as 1).
void WritePagingCall(screenfile::RecordSink& output, const uint8_t* buttonRecord,
                     int16_t userListPage, int16_t todayCallersPage, const char* templateName) {
    char parameter[kDriverBufferSize];
    std::snprintf(parameter, sizeof parameter, "%s UL=%d TC=%d", templateName,
                  userListPage < 1 ? 1 : userListPage, todayCallersPage < 1 ? 1 : todayCallersPage);
    WritePluginCallRecord(output, buttonRecord[screenfile::kButtonTagOffset], kPluginLibraryName,
                          parameter);
}

}  // namespace

void GeneratedScreenName(int32_t fileNumber, char (&name)[kScreenNameSize]) {
    std::snprintf(name, sizeof name, "kiv%05ld.scr", static_cast<long>(fileNumber));
}

GenerateResult GenerateScreen(ScreenRun& run, const char* templateName, int32_t fileNumber) {
    const uint32_t handle = run.hostHandle;
    run.captureShape = false;

    win::OFSTRUCT templateFile{};
    win::HFILE input = OpenBbsFile(handle, templateName, &templateFile, kTemplateStyle);
    if (input == win::HFILE_ERROR) return GenerateResult::kTemplateMissing;

    char outputName[kScreenNameSize];
    GeneratedScreenName(fileNumber, outputName);
    const std::vector<uint8_t> templateBytes = ReadTemplate(input);
    win::_lclose(input);
    // The screen is composed first and created with what it holds once the
    // template and every file its macros name are read.
    ComposedFile composed(templateBytes.size());
    screenfile::Reader reader(templateBytes);
    ScreenOutput output(composed);

    // An empty template has no leading byte to copy; 0 keeps the screen framed.
    const uint8_t lead = reader.Lead();
    output.Write(&lead, 1);

    char title[kDriverBufferSize];
    std::snprintf(title, sizeof title, "%s %d.%d %s", KivPro::kProductName, KivPro::kVersionMajor,
                  KivPro::kVersionMinor, templateName);
    WriteDisplayLibraryRecord(output, kDisplayLibraryName, title);

    RecordBuffer record;
    RecordView view;
    // Once composing fails the rest of the screen has nowhere to go. A record
    // cut short by the end of the template is dropped; a zero length byte
    // stands for no record.
    for (screenfile::Reader::Item item;
         !output.Failed() && (item = reader.Next(view)) != screenfile::Reader::Item::kEnd;) {
        if (item != screenfile::Reader::Item::kRecord) continue;
        // Zeroed behind the record, so every text in it is terminated.
        record.fill(0);
        std::memcpy(record.data(), view.data(), view.size());

        const uint8_t type = record[1];
        if (screenfile::IsShapeRecordType(type)) {
            if (run.captureShape) {
                run.captureShape = false;
                if (!run.savedShape) run.savedShape = std::make_unique<RecordBuffer>();
                *run.savedShape = record;
                run.shapeDefined = true;
            } else {
                WriteRecord(output, record.data());
            }
        } else if (type == static_cast<uint8_t>(RecordType::kText)) {
            run.captureShape = false;
            ExpandTextRecord(run, record.data(), output);
        } else if (type == static_cast<uint8_t>(RecordType::kButton)) {
            run.captureShape = false;
            if (const PagingButton* button = FindPagingButton(record.data())) {
                WritePagingCall(
                    output, record.data(),
                    static_cast<int16_t>(run.pages.userListPage + button->userListStep),
                    static_cast<int16_t>(run.pages.todayCallersPage + button->todayCallersStep),
                    templateName);
            } else {
                WriteRecord(output, record.data());
            }
        } else {
            WriteRecord(output, record.data());
        }
    }
    const ComposedFile::Created created = composed.CreateFile(handle, outputName, kOutputStyle);
    if (created == ComposedFile::Created::kNotCreated) return GenerateResult::kOutputNotCreated;
    if (created == ComposedFile::Created::kNotWritten) {
        // A half-written screen is never shown, nor the screen of an earlier
        // call under that name: it is removed, and Process reports the failure.
        win::OFSTRUCT removed{};
        OpenBbsFile(handle, outputName, &removed, win::OF_DELETE);
        return GenerateResult::kOutputNotWritten;
    }
    return GenerateResult::kGenerated;
}

// The screen generation driver: turns a template screen into the generated
// screen "kivNNNNN.scr" for the current caller.
#pragma once

#include <cstdint>

#include "platform/file.h"

class KivPro;

enum class GenerateResult {
    kGenerated,         // the generated screen was written
    kTemplateMissing,   // the template cannot be opened; nothing was created
    kOutputNotCreated,  // the template opened, but the generated screen cannot be created
    kOutputNotWritten,  // a write failed (the disk full); the half screen was removed
};

// The generated screen's file name, "kiv%05ld.scr" of the file number.
inline constexpr int kScreenNameSize = 24;  // room for any 32-bit number
void GeneratedScreenName(int32_t fileNumber, char (&name)[kScreenNameSize]);

// Reads the template record by record: text records go through the macro
// engine, paging buttons become plug-in calls with new page numbers, the
// shape after DEFINEBAR is captured, and every other record is copied.
GenerateResult GenerateScreen(KivPro& instance, const char* templateName, int32_t fileNumber);

// Type 53, in place of a paging button: byte 2 of the button, action 3,
// "KIVPRO.DLL" and the parameter "%s UL=%d TC=%d" (pages below 1 written as 1).
void WritePluginCallRecord(KivPro& instance, const uint8_t* buttonRecord, int16_t userListPage,
                           int16_t todayCallersPage, const char* templateName, win::HFILE output);

// Type 59, near the start of every generated screen: "KIVPROST.DLL" and the
// screen's title, which the support library shows as the status text.
void WriteDisplayLibraryRecord(KivPro& instance, win::HFILE output, const char* parameter);

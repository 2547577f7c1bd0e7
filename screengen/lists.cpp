// The ranked lists and the paged lists: rows of text records in place of the
// template text record.
//
// Not filled in yet: every list token is recognised, its record is left out
// of the generated screen, and no rows are written until the list is
// written here (with WriteListRowRecord of records.h).
#include "screengen/kivpro.h"
#include "screengen/tokens.h"

void WriteUserList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTodayCallersList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTopCallersList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTopDownloadList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTopUploadList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTopFilesList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}
void WriteTopUploadFilesList(KivPro&, const uint8_t*, win::HFILE, int16_t) {}

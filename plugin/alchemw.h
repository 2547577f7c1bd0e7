// The host's plug-in library ALCHEMW as the plug-ins see it.
//
// Every operation takes the host handle first: the 32-bit value by which the
// host names one use of a plug-in (or one shown screen, for the support
// library). Texts are NUL-terminated Latin-1; a buffer is passed with its
// size. On Windows the plug-ins imported these by ordinal; the ordinals are
// kept in the comments because host logs and documentation refer to them.
#pragma once

#include <stdint.h>

#include "platform/file.h"

#define ALCHEMW_API extern "C" __attribute__((visibility("default")))

// Sizes the callers pass.
inline constexpr uint16_t kParameterBufferSize = 256;  // GetParameters
inline constexpr uint16_t kHostTextSize = 300;         // the user and board texts

// Instance registry (303, 304, 300). FindInstance gives what AttachInstance
// stored for the handle, or null.
ALCHEMW_API void* FindInstance(uint32_t handle);
ALCHEMW_API void AttachInstance(uint32_t handle, void* instance);
ALCHEMW_API void InstanceClosing(uint32_t handle);

// The invocation's parameter text (234), cut to size - 1 characters. Returns
// the number of characters copied.
ALCHEMW_API int16_t GetParameters(uint32_t handle, char* buffer, uint16_t size);
// Status text (235); returns 1 once the host has taken it.
ALCHEMW_API int16_t SetStatusText(uint32_t handle, const char* text);
// Activity log (236); the text may hold the host's colour codes (127 'C' x).
ALCHEMW_API void WriteLog(uint32_t handle, const char* text);
// Message box (254); style 48 is the exclamation icon.
ALCHEMW_API void ShowMessage(uint32_t handle, const char* text, const char* caption,
                             uint16_t style);

// Opens, creates or parses a bare file name in the host's screen directory
// (244), in the manner of OpenFile. A name that would reach outside that
// directory fails with -1.
ALCHEMW_API win::HFILE OpenBbsFile(uint32_t handle, const char* fileName, win::OFSTRUCT* record,
                                   uint16_t style);
// The host shows this screen next (290), found where OpenBbsFile created it.
ALCHEMW_API void ShowScreen(uint32_t handle, const char* fileName);

ALCHEMW_API int32_t FileNumber(uint32_t handle);  // 71
ALCHEMW_API int16_t LineNumber(uint32_t handle);  // 233

// The current caller's record.
ALCHEMW_API int32_t UserId(uint32_t handle);                 // 123
ALCHEMW_API int32_t UserUploadBytes(uint32_t handle);        // 124
ALCHEMW_API int32_t UserDownloadBytes(uint32_t handle);      // 125
ALCHEMW_API int16_t UserUploadFiles(uint32_t handle);        // 141 (a count; read it unsigned)
ALCHEMW_API int16_t UserDownloadFiles(uint32_t handle);      // 142 (a count; read it unsigned)
ALCHEMW_API int16_t UserCalls(uint32_t handle);              // 143
ALCHEMW_API int32_t UserDownloadLeftToday(uint32_t handle);  // 136, below 0: not applicable
ALCHEMW_API int32_t UserLastCall(uint32_t handle);           // 128, a date value
ALCHEMW_API int32_t UserFirstCall(uint32_t handle);          // 134, a date value
ALCHEMW_API int32_t UserBirthDate(uint32_t handle);          // 139, a date value
// 57: year (four digits), month 1-12 and day 1-31 of a date value; all three
// are 0 for the date value 0 (no date on record).
ALCHEMW_API void UnpackDate(uint32_t handle, int32_t date, int16_t* year, int16_t* month,
                            int16_t* day);

// Texts copied into the caller's buffer (of kHostTextSize), possibly empty.
ALCHEMW_API void UserMiddle(uint32_t handle, char* buffer, uint16_t size);    // 155
ALCHEMW_API void UserTitle(uint32_t handle, char* buffer, uint16_t size);     // 159
ALCHEMW_API void UserCompany(uint32_t handle, char* buffer, uint16_t size);   // 161
ALCHEMW_API void UserAddress1(uint32_t handle, char* buffer, uint16_t size);  // 162
ALCHEMW_API void UserAddress2(uint32_t handle, char* buffer, uint16_t size);  // 163
ALCHEMW_API void UserCity(uint32_t handle, char* buffer, uint16_t size);      // 164
ALCHEMW_API void UserState(uint32_t handle, char* buffer, uint16_t size);     // 165
ALCHEMW_API void UserPostal(uint32_t handle, char* buffer, uint16_t size);    // 167
ALCHEMW_API void UserTelHome(uint32_t handle, char* buffer, uint16_t size);   // 168
ALCHEMW_API void UserTelWork(uint32_t handle, char* buffer, uint16_t size);   // 169
ALCHEMW_API void UserTelFax(uint32_t handle, char* buffer, uint16_t size);    // 170
ALCHEMW_API void UserTelBbs(uint32_t handle, char* buffer, uint16_t size);    // 171
ALCHEMW_API void BbsName(uint32_t handle, char* buffer, uint16_t size);       // 280

// Texts the host keeps; the reference stays valid until the host changes the
// caller's record.
ALCHEMW_API const char* UserHandle(uint32_t handle);       // 157
ALCHEMW_API const char* UserPosition(uint32_t handle);     // 160
ALCHEMW_API const char* UserCountry(uint32_t handle);      // 166
ALCHEMW_API const char* UserLocalNet(uint32_t handle);     // 174
ALCHEMW_API const char* UserNetId(uint32_t handle);        // 175
ALCHEMW_API const char* BbsSerial(uint32_t handle);        // 281
ALCHEMW_API const char* ScreenDirectory(uint32_t handle);  // 286

// Paging hours (263, 264), minutes after midnight.
ALCHEMW_API int16_t PageFrom(uint32_t handle);
ALCHEMW_API int16_t PageTo(uint32_t handle);

// Screen flags (179, 180).
ALCHEMW_API void SetScreenFlag(uint32_t handle, const char* flagName);
ALCHEMW_API void ClearScreenFlag(uint32_t handle, const char* flagName);

// Hands a finished text file to the host with a command word (293).
ALCHEMW_API void RunTextCommand(uint32_t handle, const char* command, const char* fileName);

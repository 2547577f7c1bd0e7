/* The host program's side of the plug-in library alchemw.
 *
 * A host program (kivhost, the previewer, or any other program that embeds
 * the plug-ins) fills in the current caller's record, the parameter text of
 * each handle and the screen directory, and receives what the plug-ins ask
 * the host to do through callbacks. Plain C, so any host can use it.
 * Texts are NUL-terminated Latin-1. All calls happen on the host's thread.
 */
#ifndef KIV_ALCHEMW_HOST_H
#define KIV_ALCHEMW_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ALHOST_API __attribute__((visibility("default")))

enum { kAlHostTextSize = 300 };

/* The caller of the current call, and the board's values the host reports.
 * Dates are date values made by AlHostPackDate (0: no date). */
typedef struct AlHostCaller {
    int32_t fileNumber;
    int16_t lineNumber;
    int32_t userId;
    int32_t userUploadBytes;
    int32_t userDownloadBytes;
    int16_t userUploadFiles;
    int16_t userDownloadFiles;
    int16_t userCalls;
    int32_t userDownloadLeftToday;
    int32_t userLastCall;
    int32_t userFirstCall;
    int32_t userBirthDate;
    int16_t pageFrom; /* minutes after midnight */
    int16_t pageTo;
    char userMiddle[kAlHostTextSize];
    char userTitle[kAlHostTextSize];
    char userCompany[kAlHostTextSize];
    char userAddress1[kAlHostTextSize];
    char userAddress2[kAlHostTextSize];
    char userCity[kAlHostTextSize];
    char userState[kAlHostTextSize];
    char userPostal[kAlHostTextSize];
    char userTelHome[kAlHostTextSize];
    char userTelWork[kAlHostTextSize];
    char userTelFax[kAlHostTextSize];
    char userTelBbs[kAlHostTextSize];
    char bbsName[kAlHostTextSize];
    char userHandle[kAlHostTextSize];
    char userPosition[kAlHostTextSize];
    char userCountry[kAlHostTextSize];
    char userLocalNet[kAlHostTextSize];
    char userNetId[kAlHostTextSize];
    char bbsSerial[kAlHostTextSize];
    char screenDirectory[kAlHostTextSize]; /* as the host reports it */
} AlHostCaller;

/* What the plug-ins ask of the host. Any pointer may be null. */
typedef struct AlHostCallbacks {
    void* context;
    void (*statusText)(void* context, uint32_t handle, const char* text);
    void (*writeLog)(void* context, uint32_t handle, const char* text);
    void (*showMessage)(void* context, uint32_t handle, const char* text, const char* caption,
                        uint16_t style);
    void (*showScreen)(void* context, uint32_t handle, const char* fileName);
    void (*screenFlag)(void* context, uint32_t handle, const char* flagName, int set);
    void (*runTextCommand)(void* context, uint32_t handle, const char* command,
                           const char* fileName);
    /* Called when a plug-in's instance for the handle announces its end. */
    void (*instanceClosing)(void* context, uint32_t handle);
} AlHostCallbacks;

/* A caller record with every number 0 and every text empty, except
 * FileNumber and LineNumber 1 and UserDownloadLeftToday -1. */
ALHOST_API void AlHostDefaultCaller(AlHostCaller* caller);
/* Replaces the caller's record (copied). */
ALHOST_API void AlHostSetCaller(const AlHostCaller* caller);
ALHOST_API void AlHostSetCallbacks(const AlHostCallbacks* callbacks);

/* The parameter text that GetParameters gives for the handle (copied; at
 * most 255 characters are kept). */
ALHOST_API void AlHostSetParameters(uint32_t handle, const char* text);
/* Forgets the handle's parameter text and attached instance. */
ALHOST_API void AlHostReleaseHandle(uint32_t handle);

/* The directory in which OpenBbsFile opens and creates files (a host path).
 * Default: the current directory. */
ALHOST_API void AlHostSetScreenDirectory(const char* directory);
/* The host path of a bare file name in the screen directory, for showing a
 * screen: copies it into the buffer and returns 1, or returns 0 when the
 * name would reach outside the directory or the buffer is too small. */
ALHOST_API int AlHostScreenFilePath(const char* fileName, char* buffer, uint32_t size);

/* Date values: year (four digits), month 1-12, day 1-31. Returns 0 for a
 * date outside those ranges. */
ALHOST_API int32_t AlHostPackDate(int year, int month, int day);

#ifdef __cplusplus
}
#endif

#endif

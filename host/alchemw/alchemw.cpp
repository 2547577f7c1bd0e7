// The host's plug-in library: the operations the plug-ins call, and the host
// program's side that fills them in (alchemw_host.h).
#include "plugin/alchemw.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "host/alchemw/alchemw_host.h"
#include "platform/path.h"

namespace {

struct HostState {
    AlHostCaller caller;
    AlHostCallbacks callbacks{};
    std::map<uint32_t, void*> instances;
    std::map<uint32_t, std::string> parameters;
    std::filesystem::path screenDirectory;

    HostState() { AlHostDefaultCaller(&caller); }
};

HostState& State() {
    static HostState state;
    return state;
}

// Bounded copy that always terminates a non-empty buffer.
void CopyText(char* buffer, uint16_t size, const char* text) {
    if (buffer == nullptr || size == 0) return;
    size_t length = std::strlen(text);
    if (length > size - 1u) length = size - 1u;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Empty: the current directory.
const std::filesystem::path& ScreenDirectoryPath() { return State().screenDirectory; }

constexpr int16_t kOpenRefused = 2;  // OFSTRUCT error code: file not found
constexpr int16_t kOpenDenied = 5;   // access denied

}  // namespace

// ---- The host program's side ----

void AlHostDefaultCaller(AlHostCaller* caller) {
    std::memset(caller, 0, sizeof *caller);
    caller->fileNumber = 1;
    caller->lineNumber = 1;
    caller->userDownloadLeftToday = -1;
}

void AlHostSetCaller(const AlHostCaller* caller) {
    AlHostCaller& own = State().caller;
    own = *caller;
    // The texts come from another program: make sure each one ends in its field.
    for (char* field : {own.userMiddle,   own.userTitle,   own.userCompany,  own.userAddress1,
                        own.userAddress2, own.userCity,    own.userState,    own.userPostal,
                        own.userTelHome,  own.userTelWork, own.userTelFax,   own.userTelBbs,
                        own.bbsName,      own.userHandle,  own.userPosition, own.userCountry,
                        own.userLocalNet, own.userNetId,   own.bbsSerial,    own.screenDirectory}) {
        field[kAlHostTextSize - 1] = '\0';
    }
}

void AlHostSetCallbacks(const AlHostCallbacks* callbacks) {
    State().callbacks = callbacks != nullptr ? *callbacks : AlHostCallbacks{};
}

void AlHostSetParameters(uint32_t handle, const char* text) {
    std::string value = text != nullptr ? text : "";
    if (value.size() > kParameterBufferSize - 1u) value.resize(kParameterBufferSize - 1u);
    State().parameters[handle] = value;
}

void AlHostReleaseHandle(uint32_t handle) {
    State().parameters.erase(handle);
    State().instances.erase(handle);
}

void AlHostSetScreenDirectory(const char* directory) {
    State().screenDirectory = directory != nullptr ? directory : "";
}

int AlHostScreenFilePath(const char* fileName, char* buffer, uint32_t size) {
    if (fileName == nullptr || *fileName == '\0' || win::LeavesDirectory(fileName)) return 0;
    const std::filesystem::path& directory = ScreenDirectoryPath();
    std::string path =
        (directory.empty() ? win::TranslatePath(fileName) : win::TranslatePath(fileName, directory))
            .string();
    if (buffer == nullptr || path.size() + 1 > size) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

int32_t AlHostPackDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return year * 10000 + month * 100 + day;
}

// ---- The operations of the plug-ins ----

void* FindInstance(uint32_t handle) {
    auto& instances = State().instances;
    auto found = instances.find(handle);
    return found == instances.end() ? nullptr : found->second;
}

void AttachInstance(uint32_t handle, void* instance) { State().instances[handle] = instance; }

void InstanceClosing(uint32_t handle) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.instanceClosing != nullptr) callbacks.instanceClosing(callbacks.context, handle);
}

int16_t GetParameters(uint32_t handle, char* buffer, uint16_t size) {
    auto& parameters = State().parameters;
    auto found = parameters.find(handle);
    CopyText(buffer, size, found == parameters.end() ? "" : found->second.c_str());
    return buffer != nullptr && size > 0 ? static_cast<int16_t>(std::strlen(buffer)) : 0;
}

int16_t SetStatusText(uint32_t handle, const char* text) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.statusText != nullptr)
        callbacks.statusText(callbacks.context, handle, text != nullptr ? text : "");
    return 1;
}

void WriteLog(uint32_t handle, const char* text) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.writeLog != nullptr)
        callbacks.writeLog(callbacks.context, handle, text != nullptr ? text : "");
}

void ShowMessage(uint32_t handle, const char* text, const char* caption, uint16_t style) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.showMessage != nullptr)
        callbacks.showMessage(callbacks.context, handle, text != nullptr ? text : "",
                              caption != nullptr ? caption : "", style);
}

win::HFILE OpenBbsFile(uint32_t, const char* fileName, win::OFSTRUCT* record, uint16_t style) {
    const auto refuse = [record](int16_t code) {
        if (record != nullptr) {
            std::memset(record, 0, sizeof *record);
            record->cBytes = sizeof *record;
            record->nErrCode = code;
        }
        return win::HFILE_ERROR;
    };
    // Only bare names: the plug-ins may touch the screen directory and
    // nothing else, whatever a template or parameter text says.
    if (fileName == nullptr || *fileName == '\0' || win::LeavesDirectory(fileName))
        return refuse(kOpenRefused);
    const std::filesystem::path& directory = ScreenDirectoryPath();
    // Translated once, for the check below and the open.
    const std::filesystem::path path =
        directory.empty() ? win::TranslatePath(fileName) : win::TranslatePath(fileName, directory);
    // A FIFO or a device in the screen directory under a template's or a
    // generated file's name would hold the plug-in in open() or feed it
    // without end: only regular files are opened (or created in place of).
    if ((style & (win::OF_PARSE | win::OF_DELETE)) == 0) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse(kOpenDenied);
    }
    return win::OpenTranslatedFile(path, record, style);
}

void ShowScreen(uint32_t handle, const char* fileName) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.showScreen != nullptr)
        callbacks.showScreen(callbacks.context, handle, fileName != nullptr ? fileName : "");
}

int32_t FileNumber(uint32_t) { return State().caller.fileNumber; }
int16_t LineNumber(uint32_t) { return State().caller.lineNumber; }
int32_t UserId(uint32_t) { return State().caller.userId; }
int32_t UserUploadBytes(uint32_t) { return State().caller.userUploadBytes; }
int32_t UserDownloadBytes(uint32_t) { return State().caller.userDownloadBytes; }
int16_t UserUploadFiles(uint32_t) { return State().caller.userUploadFiles; }
int16_t UserDownloadFiles(uint32_t) { return State().caller.userDownloadFiles; }
int16_t UserCalls(uint32_t) { return State().caller.userCalls; }
int32_t UserDownloadLeftToday(uint32_t) { return State().caller.userDownloadLeftToday; }
int32_t UserLastCall(uint32_t) { return State().caller.userLastCall; }
int32_t UserFirstCall(uint32_t) { return State().caller.userFirstCall; }
int32_t UserBirthDate(uint32_t) { return State().caller.userBirthDate; }

void UnpackDate(uint32_t, int32_t date, int16_t* year, int16_t* month, int16_t* day) {
    if (date < 0) date = 0;
    if (year != nullptr) *year = static_cast<int16_t>(date / 10000);
    if (month != nullptr) *month = static_cast<int16_t>(date / 100 % 100);
    if (day != nullptr) *day = static_cast<int16_t>(date % 100);
}

void UserMiddle(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userMiddle);
}
void UserTitle(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userTitle);
}
void UserCompany(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userCompany);
}
void UserAddress1(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userAddress1);
}
void UserAddress2(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userAddress2);
}
void UserCity(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userCity);
}
void UserState(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userState);
}
void UserPostal(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userPostal);
}
void UserTelHome(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userTelHome);
}
void UserTelWork(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userTelWork);
}
void UserTelFax(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userTelFax);
}
void UserTelBbs(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.userTelBbs);
}
void BbsName(uint32_t, char* buffer, uint16_t size) {
    CopyText(buffer, size, State().caller.bbsName);
}

const char* UserHandle(uint32_t) { return State().caller.userHandle; }
const char* UserPosition(uint32_t) { return State().caller.userPosition; }
const char* UserCountry(uint32_t) { return State().caller.userCountry; }
const char* UserLocalNet(uint32_t) { return State().caller.userLocalNet; }
const char* UserNetId(uint32_t) { return State().caller.userNetId; }
const char* BbsSerial(uint32_t) { return State().caller.bbsSerial; }
const char* ScreenDirectory(uint32_t) { return State().caller.screenDirectory; }

int16_t PageFrom(uint32_t) { return State().caller.pageFrom; }
int16_t PageTo(uint32_t) { return State().caller.pageTo; }

void SetScreenFlag(uint32_t handle, const char* flagName) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.screenFlag != nullptr)
        callbacks.screenFlag(callbacks.context, handle, flagName != nullptr ? flagName : "", 1);
}

void ClearScreenFlag(uint32_t handle, const char* flagName) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.screenFlag != nullptr)
        callbacks.screenFlag(callbacks.context, handle, flagName != nullptr ? flagName : "", 0);
}

void RunTextCommand(uint32_t handle, const char* command, const char* fileName) {
    const AlHostCallbacks& callbacks = State().callbacks;
    if (callbacks.runTextCommand != nullptr)
        callbacks.runTextCommand(callbacks.context, handle, command != nullptr ? command : "",
                                 fileName != nullptr ? fileName : "");
}

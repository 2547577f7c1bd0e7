// Loading plug-ins by their Windows names and running them on one handle.
#include "host/kivhost/plugin_runner.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/decimal.h"
#include "boarddb/connection.h"
#include "host/alchemw/alchemw_host.h"
#include "host/kivhost/caller_db.h"
#include "host/kivhost/caller_file.h"
#include "platform/module.h"
#include "platform/path.h"
#include "plugin/plug_exports.h"
#include "screengen/record_layout.h"

namespace {

constexpr uint32_t kPluginHandle = 1;
constexpr uint32_t kScreenHandle = 2;

// The run's events and the screen it asked to show: the callbacks' context.
struct Run {
    HostEvents* events;
    std::optional<std::string> shownScreen;
};

HostEvents& EventsOf(void* context) { return *static_cast<Run*>(context)->events; }

void OnStatus(void* context, uint32_t, const char* text) { EventsOf(context).Status(text); }
void OnLog(void* context, uint32_t, const char* text) { EventsOf(context).Log(text); }
void OnMessage(void* context, uint32_t, const char* text, const char* caption, uint16_t style) {
    EventsOf(context).Message(text, caption, style);
}
void OnShowScreen(void* context, uint32_t, const char* fileName) {
    EventsOf(context).ShowScreen(fileName);
    static_cast<Run*>(context)->shownScreen = fileName;
}
void OnScreenFlag(void* context, uint32_t, const char* flagName, int set) {
    EventsOf(context).ScreenFlag(flagName, set != 0);
}
void OnTextCommand(void* context, uint32_t, const char* command, const char* fileName) {
    EventsOf(context).TextCommand(command, fileName);
}

// Installs the run's callbacks and takes them back when the run ends, so
// the host library never keeps a pointer into a finished run.
class CallbacksScope {
  public:
    explicit CallbacksScope(const AlHostCallbacks& callbacks) { AlHostSetCallbacks(&callbacks); }
    ~CallbacksScope() {
        AlHostCallbacks none{};
        AlHostSetCallbacks(&none);
    }
    CallbacksScope(const CallbacksScope&) = delete;
    CallbacksScope& operator=(const CallbacksScope&) = delete;
};

class Library {
  public:
    ~Library() {
        if (handle_ == nullptr) return;
        if (auto wep = Symbol<WepProc>("WEP")) wep(0);
        dlclose(handle_);
    }

    bool Load(const char* windowsName, std::string& error) {
        std::optional<std::filesystem::path> path = win::FindModule(windowsName);
        if (!path) {
            error = std::string("cannot find ") + windowsName;
            return false;
        }
        handle_ = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            error = std::string("cannot load ") + windowsName + ": " + dlerror();
            return false;
        }
        if (auto libMain = Symbol<LibMainProc>("LIBMAIN")) libMain(handle_, 0, 0, "");
        return true;
    }

    template <typename Proc>
    Proc Symbol(const char* name) const {
        return reinterpret_cast<Proc>(dlsym(handle_, name));
    }

  private:
    void* handle_ = nullptr;
};

// The display library and its parameter from the first display-library
// record of a screen file.
struct DisplayLibrary {
    std::string name;
    std::string parameter;
};

std::optional<DisplayLibrary> FindDisplayLibrary(const std::string& screen) {
    size_t i = 1;  // behind the leading byte
    while (i < screen.size()) {
        const size_t count = static_cast<unsigned char>(screen[i]);
        if (i + 1 + count > screen.size()) break;
        // The record with its count byte, so offsets are counted as in the layouts.
        std::string_view record(screen.data() + i, count + 1);
        if (count + 1 > static_cast<size_t>(kDisplayLibraryParameterOffset) &&
            static_cast<unsigned char>(record[1]) == kDisplayLibraryRecordType) {
            std::string_view field =
                record.substr(kDisplayLibraryNameOffset, kDisplayLibraryNameField);
            std::string_view rest = record.substr(kDisplayLibraryParameterOffset);
            return DisplayLibrary{std::string(field.substr(0, field.find('\0'))),
                                  std::string(rest.substr(0, rest.find('\0')))};
        }
        i += 1 + count;
    }
    return std::nullopt;
}

bool ShowGeneratedScreen(const std::string& fileName, std::string& path, std::string& error) {
    char buffer[4096];
    if (!AlHostScreenFilePath(fileName.c_str(), buffer, sizeof buffer)) {
        error = "the shown screen " + fileName + " is not in the screen directory";
        return false;
    }
    path = buffer;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the shown screen " + path;
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    std::optional<DisplayLibrary> display = FindDisplayLibrary(contents.str());
    if (!display) return true;  // a screen without a display library

    Library library;
    if (!library.Load(display->name.c_str(), error)) return false;
    auto start = library.Symbol<PlugStartScreenProc>("PLUGSTARTSCREEN");
    auto end = library.Symbol<PlugEndScreenProc>("PLUGENDSCREEN");
    if (start == nullptr) {
        error = display->name + " has no PLUGSTARTSCREEN";
        return false;
    }
    AlHostSetParameters(kScreenHandle, display->parameter.c_str());
    start(kScreenHandle);
    if (end != nullptr) end(kScreenHandle);
    AlHostReleaseHandle(kScreenHandle);
    return true;
}

}  // namespace

PluginOutcome RunPlugin(const char* windowsName, const std::string& parameters,
                        HostEvents& events) {
    PluginOutcome outcome;
    Run run{&events, std::nullopt};
    AlHostCallbacks callbacks{};
    callbacks.context = &run;
    callbacks.statusText = OnStatus;
    callbacks.writeLog = OnLog;
    callbacks.showMessage = OnMessage;
    callbacks.showScreen = OnShowScreen;
    callbacks.screenFlag = OnScreenFlag;
    callbacks.runTextCommand = OnTextCommand;
    const CallbacksScope scope(callbacks);

    Library plugin;
    if (!plugin.Load(windowsName, outcome.error)) return outcome;
    auto type = plugin.Symbol<PlugTypeProc>("PLUGTYPE");
    auto process = plugin.Symbol<PlugProcessProc>("PLUGPROCESS");
    auto destroy = plugin.Symbol<PlugDestroyProc>("PLUGDESTROY");
    if (type == nullptr || process == nullptr || destroy == nullptr) {
        outcome.error = std::string(windowsName) + " lacks PLUGTYPE, PLUGPROCESS or PLUGDESTROY";
        return outcome;
    }

    AlHostSetParameters(kPluginHandle, parameters.c_str());
    char typeBuffer[kTypeBufferSize] = "";
    type(kPluginHandle, typeBuffer);
    outcome.result = process(kPluginHandle);
    bool shown = true;
    if (run.shownScreen) {
        outcome.shownScreen = run.shownScreen;
        shown = ShowGeneratedScreen(*run.shownScreen, outcome.shownPath, outcome.error);
    }
    destroy(kPluginHandle);
    AlHostReleaseHandle(kPluginHandle);
    outcome.ran = shown;
    return outcome;
}

std::optional<HostOptions> ParseHostOptions(int argc, char** argv, int first) {
    if (first >= argc) return std::nullopt;
    HostOptions options;
    options.parameters = argv[first];
    std::optional<std::string> db;
    std::optional<int32_t> callerId;
    for (int i = first + 1; i < argc; ++i) {
        const std::string option = argv[i];
        if ((option == "--board" || option == "--caller" || option == "--db") && i + 1 < argc) {
            (option == "--board" ? options.board : option == "--caller" ? options.caller : db) =
                argv[++i];
        } else if (option == "--caller-id" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            const base::DecimalResult<int32_t> id = base::ParseDecimal<int32_t>(
                text, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::Accept});
            if (!id.digits || id.used != text.size() || id.overflowed) return std::nullopt;
            callerId = id.value;
        } else {
            return std::nullopt;
        }
    }
    // The two go together: a database and the caller in it.
    if (db.has_value() != callerId.has_value()) return std::nullopt;
    if (db) options.callerInDatabase = CallerInDatabase{*db, *callerId};
    return options;
}

bool EnterBoard(const std::optional<std::string>& board,
                const std::optional<std::string>& callerFile,
                std::optional<std::string>& callerPath, std::string& error,
                std::optional<CallerInDatabase>* callerInDatabase) {
    std::error_code ec;
    callerPath.reset();
    if (callerFile) callerPath = std::filesystem::absolute(*callerFile, ec).string();
    if (callerInDatabase && *callerInDatabase &&
        !boarddb::IsPostgresTarget((*callerInDatabase)->db)) {
        (*callerInDatabase)->db = std::filesystem::absolute((*callerInDatabase)->db, ec).string();
    }
    if (board) {
        std::filesystem::current_path(*board, ec);
        if (ec) {
            error = "cannot enter the board directory " + *board;
            return false;
        }
    }
    return true;
}

bool LoadCaller(const std::optional<std::string>& callerPath, std::string& error,
                const std::optional<CallerInDatabase>& callerInDatabase) {
    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    if (callerPath && !ReadCallerFile(*callerPath, caller, error)) return false;
    if (callerInDatabase &&
        !ReadCallerRecord(callerInDatabase->db, callerInDatabase->id, caller, error)) {
        return false;
    }
    AlHostSetCaller(&caller);
    std::error_code ec;
    const std::filesystem::path board = std::filesystem::current_path(ec);
    AlHostSetScreenDirectory(caller.screenDirectory[0] != '\0'
                                 ? win::TranslatePath(caller.screenDirectory, board).c_str()
                                 : board.c_str());
    return true;
}

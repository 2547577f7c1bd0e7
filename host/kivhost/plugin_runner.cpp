// Loading plug-ins by their Windows names and running them on one handle.
#include "host/kivhost/plugin_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/args.h"
#include "base/decimal.h"
#include "boarddb/connection.h"
#include "host/alchemw/alchemw_host.h"
#include "host/kivhost/caller_db.h"
#include "host/kivhost/caller_file.h"
#include "host/kivhost/plugin_library.h"
#include "platform/path.h"
#include "plugin/plug_exports.h"
#include "screenfile/reader.h"

namespace {

// The two handles must differ: the screen's parameters are set while the plug-in's handle is still
// in use, before PLUGDESTROY.
constexpr uint32_t kPluginHandle = 1;
constexpr uint32_t kScreenHandle = 2;

// The run's events and the screen it asked to show: the callbacks' context.
struct Run {
    // Not owned; the caller's events object has to last for the whole run.
    HostEvents* events;
    std::optional<std::string> shownScreen;
};

// Works only because RunPlugin sets the context to its Run; each callback below relies on that.
HostEvents& EventsOf(void* context) { return *static_cast<Run*>(context)->events; }

void OnStatus(void* context, uint32_t, const char* text) { EventsOf(context).Status(text); }
void OnLog(void* context, uint32_t, const char* text) { EventsOf(context).Log(text); }
void OnMessage(void* context, uint32_t, const char* text, const char* caption, uint16_t style) {
    EventsOf(context).Message(text, caption, style);
}
void OnShowScreen(void* context, uint32_t, const char* fileName) {
    EventsOf(context).ShowScreen(fileName);
    // The name is copied and only remembered here. The screen is played after PLUGPROCESS returns,
    // and if several were shown, the last one counts.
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
        // Value-initialized, so the context and every callback are null.
        AlHostCallbacks none{};
        AlHostSetCallbacks(&none);
    }
    // A copy would clear the callbacks when it was destroyed, while the run still needed them.
    CallbacksScope(const CallbacksScope&) = delete;
    CallbacksScope& operator=(const CallbacksScope&) = delete;
};

// Plays the screen the plug-in asked for: resolves its name, reads the file, and, if the file
// names a display library, loads that and calls its start and end entry points. The path is set
// once the name resolves, even if a later step fails.
bool ShowGeneratedScreen(const std::string& fileName,
                         const std::vector<std::filesystem::path>& pluginDirectories,
                         std::string& path, std::string& error) {
    char buffer[4096];
    if (!AlHostScreenFilePath(fileName.c_str(), buffer, sizeof buffer)) {
        error = "the shown screen " + fileName + " is not in the screen directory";
        return false;
    }
    path = buffer;
    // Binary, so the screen's bytes reach the reader unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the shown screen " + path;
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    std::optional<screenfile::DisplayLibrary> display =
        screenfile::FindDisplayLibrary(contents.str());
    if (!display) return true;  // a screen without a display library

    // Local to this function, so the display library stays loaded through both calls below and is
    // unloaded on return, before the plug-in's PLUGDESTROY.
    PluginLibrary library;
    if (base::Result<void> loaded = library.Find(display->name, pluginDirectories); !loaded) {
        error = loaded.error().message;
        return false;
    }
    auto start = library.Symbol<PlugStartScreenProc>("PLUGSTARTSCREEN");
    auto end = library.Symbol<PlugEndScreenProc>("PLUGENDSCREEN");
    // Only the start entry point is required; a library without PLUGENDSCREEN is still played.
    if (start == nullptr) {
        error = display->name + " has no PLUGSTARTSCREEN";
        return false;
    }
    // The parameters are tied to the handle before the start call, which is given nothing but the
    // handle, and released once the screen has ended.
    AlHostSetParameters(kScreenHandle, display->parameter.c_str());
    start(kScreenHandle);
    if (end != nullptr) end(kScreenHandle);
    AlHostReleaseHandle(kScreenHandle);
    return true;
}

}  // namespace

// Installs the callbacks, loads the plug-in, calls PLUGTYPE and PLUGPROCESS, plays a screen if one
// was shown, then calls PLUGDESTROY. An early return leaves ran as it was in the fresh outcome and
// gives the reason in error.
PluginOutcome RunPlugin(const char* windowsName, const std::string& parameters, HostEvents& events,
                        const std::vector<std::filesystem::path>& pluginDirectories) {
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

    // Declared after the run and the scope, so it is destroyed first: the library's WEP still
    // finds the callbacks installed, then they are cleared, and only then does the run they point
    // to end.
    PluginLibrary plugin;
    if (base::Result<void> loaded = plugin.Find(windowsName, pluginDirectories); !loaded) {
        outcome.error = loaded.error().message;
        return outcome;
    }
    auto type = plugin.Symbol<PlugTypeProc>("PLUGTYPE");
    auto process = plugin.Symbol<PlugProcessProc>("PLUGPROCESS");
    auto destroy = plugin.Symbol<PlugDestroyProc>("PLUGDESTROY");
    // All three are checked before the first call, so a plug-in is never started that could not be
    // destroyed afterwards.
    if (type == nullptr || process == nullptr || destroy == nullptr) {
        outcome.error = std::string(windowsName) + " lacks PLUGTYPE, PLUGPROCESS or PLUGDESTROY";
        return outcome;
    }

    // Set before PLUGTYPE and PLUGPROCESS, which receive only the handle.
    AlHostSetParameters(kPluginHandle, parameters.c_str());
    char typeBuffer[kTypeBufferSize] = "";
    type(kPluginHandle, typeBuffer);
    outcome.result = process(kPluginHandle);
    bool shown = true;
    // The screen is played between PLUGPROCESS and PLUGDESTROY, while the plug-in is still loaded
    // and its handle valid.
    if (run.shownScreen) {
        outcome.shownScreen = run.shownScreen;
        shown = ShowGeneratedScreen(*run.shownScreen, pluginDirectories, outcome.shownPath,
                                    outcome.error);
    }
    destroy(kPluginHandle);
    AlHostReleaseHandle(kPluginHandle);
    // A screen that failed makes the whole run count as not run, though result keeps what
    // PLUGPROCESS returned. PLUGDESTROY has been called in either case.
    outcome.ran = shown;
    return outcome;
}

// The word at index first is taken as the parameters whatever it looks like, and options are read
// from the word after it. Nothing is returned on any misuse, so the caller can only show the usage
// text.
std::optional<HostOptions> ParseHostOptions(int argc, char** argv, int first) {
    if (first >= argc) return std::nullopt;
    HostOptions options;
    options.parameters = argv[first];
    // Only the exact option words, each with the next word as its value; any
    // other word (even "--board=DIR") is a usage error.
    base::ArgsParser parser(base::OptionSyntax::kExactNames);
    // Makes a handler that stores the option's value. It holds a reference to the field, so the
    // field must still exist when Parse runs.
    const auto into = [](std::optional<std::string>& field) {
        return [&field](std::string_view value) -> base::Result<void> {
            field = std::string(value);
            return {};
        };
    };
    std::optional<std::string> db;
    std::optional<int32_t> callerId;
    parser.AddOption("--board", into(options.board), "DIR");
    parser.AddOption("--caller", into(options.caller), "FILE");
    parser.AddOption("--db", into(db), "DB");
    // Named here, not by the board: relative to where the program started.
    parser.AddOption(
        "--plugin-dir",
        [&options](std::string_view dir) -> base::Result<void> {
            // Made absolute during parsing, before EnterBoard changes the working directory.
            std::error_code ec;
            options.pluginDirectories.push_back(std::filesystem::absolute(dir, ec));
            if (ec) return base::MakeError("not a directory name");
            return {};
        },
        "DIR");
    parser.AddOption(
        "--caller-id",
        [&callerId](std::string_view text) -> base::Result<void> {
            const base::DecimalResult<int32_t> id = base::ParseDecimal<int32_t>(
                text, {base::Overflow::Saturate, base::LeadingBlanks::Keep, base::Sign::Accept});
            // The whole word must be one number that fits 32 bits: "12x" leaves a character unused
            // and "3000000000" overflows, and both are refused. A sign is accepted.
            if (!id.digits || id.used != text.size() || id.overflowed)
                return base::MakeError("not a caller id");
            callerId = id.value;
            return {};
        },
        "N");
    if (!parser.Parse(argc, argv, first + 1)) return std::nullopt;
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
    // A PostgreSQL target is not a file name, so it is left untouched; other targets are made
    // absolute in the caller's own object.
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

// Builds the record in layers: the defaults, then the caller file, then the database row over the
// caller's own fields. The host library receives it only when every layer succeeded.
bool LoadCaller(const std::optional<std::string>& callerPath, std::string& error,
                const std::optional<CallerInDatabase>& callerInDatabase) {
    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    // The file has to be read first, because ReadCallerFile starts again from the defaults and
    // would wipe out the database values.
    if (callerPath && !ReadCallerFile(*callerPath, caller, error)) return false;
    if (callerInDatabase &&
        !ReadCallerRecord(callerInDatabase->db, callerInDatabase->id, caller, error)) {
        return false;
    }
    AlHostSetCaller(&caller);
    std::error_code ec;
    const std::filesystem::path board = std::filesystem::current_path(ec);
    // A relative screen directory is resolved against the working directory, which EnterBoard has
    // made the board's if one was named. An empty one means the board directory itself.
    AlHostSetScreenDirectory(caller.screenDirectory[0] != '\0'
                                 ? win::TranslatePath(caller.screenDirectory, board).c_str()
                                 : board.c_str());
    return true;
}

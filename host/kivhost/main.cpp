// kivhost: plays the BBS host's part for the plug-ins and prints what they
// ask the host to do.
//
//   kivhost screen "PARAMS" [--board DIR] [--caller FILE]
//   kivhost text "PARAMS" [--board DIR] [--caller FILE]
//   kivhost preview "PARAMS" [--board DIR] [--caller FILE]
//
// The board directory (default: the current one) becomes the working
// directory; the screen directory is the caller file's ScreenDirectory,
// relative to the board (default: the board). Exit status 0 when PLUGPROCESS
// returned non-zero, 1 when it returned 0, 2 for a usage or loading error.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/alchemw/alchemw_host.h"
#include "host/kivhost/caller_file.h"
#include "host/kivhost/transcript.h"
#include "platform/module.h"
#include "platform/path.h"
#include "plugin/plug_exports.h"

namespace {

constexpr const char* kProgram = "kivhost";
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr uint32_t kPluginHandle = 1;
constexpr uint32_t kScreenHandle = 2;

constexpr uint8_t kDisplayLibraryRecordType = 59;
constexpr size_t kDisplayLibraryNameField = 13;

int Usage() {
    std::fprintf(stderr,
                 "usage: %s screen \"PARAMS\" [--board DIR] [--caller FILE]\n"
                 "       %s text \"PARAMS\" [--board DIR] [--caller FILE]\n"
                 "       %s preview \"PARAMS\" [--board DIR] [--caller FILE]\n",
                 kProgram, kProgram, kProgram);
    return kExitUsage;
}

int Error(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return kExitUsage;
}

struct Options {
    std::string command;
    std::string parameters;
    std::optional<std::string> board;
    std::optional<std::string> caller;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    if (argc < 3) return std::nullopt;
    Options options;
    options.command = argv[1];
    options.parameters = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        if ((option == "--board" || option == "--caller") && i + 1 < argc) {
            (option == "--board" ? options.board : options.caller) = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.command != "screen" && options.command != "text" && options.command != "preview")
        return std::nullopt;
    return options;
}

// ---- What the plug-ins ask of the host ----

struct HostRun {
    std::optional<std::string> shownScreen;
};

void OnStatus(void*, uint32_t, const char* text) { TranscriptLine("status", TranscriptText(text)); }

void OnLog(void*, uint32_t, const char* text) { TranscriptLine("log", TranscriptText(text)); }

void OnMessage(void*, uint32_t, const char* text, const char* caption, uint16_t style) {
    TranscriptLine("message", TranscriptText(caption) + " | " + TranscriptText(text) + " | " +
                                  std::to_string(style));
}

void OnShowScreen(void* context, uint32_t, const char* fileName) {
    TranscriptLine("show", TranscriptText(fileName));
    static_cast<HostRun*>(context)->shownScreen = fileName;
}

void OnScreenFlag(void*, uint32_t, const char* flagName, int set) {
    TranscriptLine(set ? "flag set" : "flag clear", TranscriptText(flagName));
}

void OnTextCommand(void*, uint32_t, const char* command, const char* fileName) {
    TranscriptLine("text", TranscriptText(command) + " | " + TranscriptText(fileName));
}

// ---- Libraries loaded by their Windows names ----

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
        std::string_view body(screen.data() + i + 1, count);
        if (count > kDisplayLibraryNameField &&
            static_cast<unsigned char>(body[0]) == kDisplayLibraryRecordType) {
            std::string_view field = body.substr(1, kDisplayLibraryNameField);
            std::string_view rest = body.substr(1 + kDisplayLibraryNameField);
            return DisplayLibrary{std::string(field.substr(0, field.find('\0'))),
                                  std::string(rest.substr(0, rest.find('\0')))};
        }
        i += 1 + count;
    }
    return std::nullopt;
}

// Shows a generated screen: its display library gets PLUGSTARTSCREEN with
// the record's parameter, then PLUGENDSCREEN when the screen goes.
bool ShowGeneratedScreen(const std::string& fileName, std::string& error) {
    char path[4096];
    if (!AlHostScreenFilePath(fileName.c_str(), path, sizeof path)) {
        error = "the shown screen " + fileName + " is not in the screen directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read the shown screen ") + path;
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

// PLUGTYPE, PLUGPROCESS and PLUGDESTROY on one handle of the plug-in found
// by its Windows name; a screen it shows is displayed before it is destroyed.
int RunPlugin(const char* windowsName, const Options& options) {
    HostRun run;
    AlHostCallbacks callbacks{};
    callbacks.context = &run;
    callbacks.statusText = OnStatus;
    callbacks.writeLog = OnLog;
    callbacks.showMessage = OnMessage;
    callbacks.showScreen = OnShowScreen;
    callbacks.screenFlag = OnScreenFlag;
    callbacks.runTextCommand = OnTextCommand;
    AlHostSetCallbacks(&callbacks);

    std::string error;
    Library plugin;
    if (!plugin.Load(windowsName, error)) return Error(error);
    auto type = plugin.Symbol<PlugTypeProc>("PLUGTYPE");
    auto process = plugin.Symbol<PlugProcessProc>("PLUGPROCESS");
    auto destroy = plugin.Symbol<PlugDestroyProc>("PLUGDESTROY");
    if (type == nullptr || process == nullptr || destroy == nullptr)
        return Error(std::string(windowsName) + " lacks PLUGTYPE, PLUGPROCESS or PLUGDESTROY");

    AlHostSetParameters(kPluginHandle, options.parameters.c_str());
    char typeBuffer[kTypeBufferSize] = "";
    type(kPluginHandle, typeBuffer);
    const int16_t result = process(kPluginHandle);
    bool shown = true;
    if (run.shownScreen) shown = ShowGeneratedScreen(*run.shownScreen, error);
    destroy(kPluginHandle);
    AlHostReleaseHandle(kPluginHandle);
    if (!shown) return Error(error);
    TranscriptLine("result", std::to_string(result));
    return result != 0 ? kExitDone : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) return Usage();

    // The caller file is named from where kivhost was started.
    std::optional<std::string> callerPath;
    std::error_code ec;
    if (options->caller) callerPath = std::filesystem::absolute(*options->caller, ec).string();
    if (options->board) {
        std::filesystem::current_path(*options->board, ec);
        if (ec) return Error("cannot enter the board directory " + *options->board);
    }

    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    if (callerPath) {
        std::string error;
        if (!ReadCallerFile(*callerPath, caller, error)) return Error(error);
    }
    AlHostSetCaller(&caller);
    if (caller.screenDirectory[0] != '\0') {
        std::filesystem::path directory =
            win::TranslatePath(caller.screenDirectory, std::filesystem::current_path(ec));
        AlHostSetScreenDirectory(directory.c_str());
    }

    if (options->command == "screen") return RunPlugin("KIVPRO.DLL", *options);
    if (options->command == "text") return RunPlugin("KIVPROTP.DLL", *options);
    // "preview" opens a window.
    return Error(options->command + ": not yet available");
}

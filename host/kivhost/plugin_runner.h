// Playing the host's part for one plug-in call: shared by kivhost, which
// prints what the plug-ins ask, and the previewer, which shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the plug-ins ask of the host during a run, in call order. Texts are
// NUL-terminated Latin-1.
class HostEvents {
  public:
    virtual ~HostEvents() = default;
    virtual void Status(const char* text) = 0;
    virtual void Log(const char* text) = 0;
    virtual void Message(const char* text, const char* caption, uint16_t style) = 0;
    virtual void ShowScreen(const char* fileName) = 0;
    virtual void ScreenFlag(const char* flagName, bool set) = 0;
    virtual void TextCommand(const char* command, const char* fileName) = 0;
};

struct PluginOutcome {
    bool ran = false;    // false: a loading error or a shown screen that could not be shown
    std::string error;   // why not
    int16_t result = 0;  // what PLUGPROCESS returned
    std::optional<std::string> shownScreen;  // the file name the plug-in asked to show
    std::string shownPath;                   // its host path, when it was shown
};

// PLUGTYPE, PLUGPROCESS and PLUGDESTROY on one handle of the plug-in found by
// its Windows name, with `parameters` as its parameter text. A screen it shows
// is displayed before the plug-in is destroyed: the display library named in
// the screen gets PLUGSTARTSCREEN with that record's parameter, then
// PLUGENDSCREEN. Both libraries are looked for as PluginLibrary::Find says,
// in `pluginDirectories` after the program's own and the installed ones.
PluginOutcome RunPlugin(const char* windowsName, const std::string& parameters, HostEvents& events,
                        const std::vector<std::filesystem::path>& pluginDirectories = {});

// The caller's record from the board database instead of the caller file:
// --db DB --caller-id N.
struct CallerInDatabase {
    std::string db;  // an SQLite file or a PostgreSQL database (boarddb/)
    int32_t id = 0;
};

// The arguments after the command word: "PARAMS" [--board DIR] [--caller FILE]
// [--db DB --caller-id N] [--plugin-dir DIR]...
struct HostOptions {
    std::string parameters;
    std::optional<std::string> board;
    std::optional<std::string> caller;
    std::optional<CallerInDatabase> callerInDatabase;
    // Further places of plug-ins that the sysop names, made absolute from
    // where the program was started.
    std::vector<std::filesystem::path> pluginDirectories;
};

// Reads them from argv[first] on; nothing when they do not fit that form.
std::optional<HostOptions> ParseHostOptions(int argc, char** argv, int first);

// Enters the board directory (when given) and returns the caller file's path
// as named from where the program was started; a database file named in
// `callerInDatabase` is made absolute the same way. False with `error` set
// when the directory cannot be entered.
bool EnterBoard(const std::optional<std::string>& board,
                const std::optional<std::string>& callerFile,
                std::optional<std::string>& callerPath, std::string& error,
                std::optional<CallerInDatabase>* callerInDatabase = nullptr);

// Reads the caller file (when given; else the default caller) into the host
// library, with the screen directory it names, relative to the board. With
// `callerInDatabase` the caller's own record then comes from the board
// database, and the file gives the board's values only. False with `error`
// set when the file or the record cannot be read or holds a malformed value.
bool LoadCaller(const std::optional<std::string>& callerPath, std::string& error,
                const std::optional<CallerInDatabase>& callerInDatabase = std::nullopt);

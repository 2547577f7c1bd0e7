// The settings file KIV.INI: its sections and keys, and how each program
// reads them. Every access goes through the profile service (platform/profile.h)
// and is read anew each time; nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// Given without a directory, so that the profile service keeps the file in
// the Windows directory and every program finds the same one.
inline constexpr char kFileName[] = "kiv.ini";

inline constexpr char kSectionKiv[] = "KIV";
inline constexpr char kSectionPaths[] = "PATHS";

struct Key {
    const char* section;
    const char* name;
};

inline constexpr Key kPollRate{kSectionKiv, "PollRate"};
inline constexpr Key kCamelot{kSectionPaths, "Camelot"};
inline constexpr Key kGrailPass{kSectionKiv, "GrailPass"};
inline constexpr Key kNetDde{kSectionKiv, "NetDDE"};
inline constexpr Key kUsageDays{kSectionKiv, "UsageDays"};
// The DDE clients spell it "Timeout", the General page "TimeOut"; key names
// are matched without regard to case, so both name one key.
inline constexpr Key kTimeOut{kSectionKiv, "TimeOut"};
inline constexpr Key kTimeoutDde{kSectionKiv, "Timeout"};
inline constexpr Key kFilestats{kSectionKiv, "Filestats"};
inline constexpr Key kTextViewer{kSectionKiv, "TextViewer"};
inline constexpr Key kDateOfStats{kSectionKiv, "DateOfStats"};

// A key as one reader takes it in: the default it passes for a missing key,
// and the longest value it takes in (longer values arrive cut to that many
// characters, so the reader's buffer holds textLimit + 1).
struct TextSetting {
    Key key;
    const char* defaultValue;
    uint32_t textLimit;
};

struct IntSetting {
    Key key;
    int defaultValue;
};

// The collector, kivcoll.
namespace collector {
inline constexpr TextSetting kCamelot{settings::kCamelot, "C:VURUD", 65};
inline constexpr TextSetting kGrailPass{settings::kGrailPass, "", 254};
// The viewer command when showing a collected file list, and when showing
// collected messages or mail.
inline constexpr TextSetting kTextViewerForFileList{settings::kTextViewer, "notepad.exe", 65};
inline constexpr TextSetting kTextViewerForMessages{settings::kTextViewer, "notepad.exe", 254};
}  // namespace collector

// The properties program kvconfig (its General page).
namespace properties {
inline constexpr TextSetting kPollRate{settings::kPollRate, "2", 255};
inline constexpr TextSetting kCamelot{settings::kCamelot, "c:\\vurud", 255};
inline constexpr TextSetting kGrailPass{settings::kGrailPass, "", 255};
inline constexpr TextSetting kNetDde{settings::kNetDde, "", 255};
inline constexpr TextSetting kUsageDays{settings::kUsageDays, "31", 255};
inline constexpr TextSetting kTimeOut{settings::kTimeOut, "3000", 255};
// Read with the integer reader; any non-zero value counts as on.
inline constexpr IntSetting kFilestats{settings::kFilestats, 1};

// The order in which the General page writes its keys when closed with OK.
inline constexpr Key kGeneralPageWriteOrder[] = {
    settings::kPollRate,  settings::kCamelot,   settings::kGrailPass, settings::kNetDde,
    settings::kUsageDays, settings::kFilestats, settings::kTimeOut};
}  // namespace properties

// The Grail DDE client, in kivcoll and in kvconfig.
namespace ddeClient {
inline constexpr TextSetting kNetDde{settings::kNetDde, "", 254};
inline constexpr TextSetting kTimeout{settings::kTimeoutDde, "3000", 255};
}  // namespace ddeClient

// The plug-ins kivpro and kivprotp.
namespace plugins {
inline constexpr TextSetting kDateOfStats{settings::kDateOfStats, "##-##-##", 299};
}  // namespace plugins

// Files that live in the Camelot directory.
inline constexpr char kDodozeExe[] = "DODOZE.EXE";
inline constexpr char kDireziExe[] = "DIREZI.EXE";
inline constexpr char kExcludedUsersFile[] = "excluded.kvb";
inline constexpr char kExcludedFilesFile[] = "fxcluded.kvb";

// The value, or the reader's default when the key is missing, cut to the
// reader's text limit.
std::string Read(const TextSetting& setting);
// The same into a caller's buffer, cut to the smaller of the text limit and
// size - 1; returns the characters copied.
uint32_t Read(const TextSetting& setting, char* buffer, uint32_t size);
int Read(const IntSetting& setting);

// Writes the value as it stands; an empty value is written as "Key=", which
// readers then get as the empty text, not as their default.
bool Write(const Key& key, const char* value);

// Filestats: on unless the value's leading number is 0.
bool FilestatsOn();

// The leading decimal digits of a text (leading blanks skipped) as 32-bit
// milliseconds; a text without them gives 0, a larger number the largest.
uint32_t Milliseconds(std::string_view text);
// The DDE clients' wait for Grail's answer.
uint32_t ReadDdeTimeout();

// A file in the Camelot directory: one backslash is added between them unless
// the value is empty or already ends in one. An empty value gives the bare
// file name.
std::string CamelotPath(std::string_view camelot, std::string_view fileName);

}  // namespace settings

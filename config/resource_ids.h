// Control ids and commands of the properties program's dialog resources.
#pragma once

// Control ids of the "GENERAL" resource.
inline constexpr int IDC_POLLRATE = 101;
inline constexpr int IDC_CAMELOT = 102;
inline constexpr int IDC_FILESTATS = 103;
inline constexpr int IDC_USAGEDAYS = 104;
inline constexpr int IDC_NETDDE = 105;
inline constexpr int IDC_GRAILPASS = 106;
inline constexpr int IDC_TIMEOUT = 107;

// Control ids of the "EXFILES" resource.
inline constexpr int IDC_FILE_ID = 101;
inline constexpr int IDC_EXCLUDED_FILES = 102;
inline constexpr int IDC_INCLUDE = 103;
inline constexpr int IDC_EXCLUDE = 104;

// Control ids and commands of the "EXCLUDE" resource.
inline constexpr int IDC_INCLUDED_USERS = 101;
inline constexpr int IDC_EXCLUDED_USERS = 102;
inline constexpr int IDC_TO_INCLUDED = 103;  // ">>"
inline constexpr int IDC_TO_EXCLUDED = 104;  // "<<"
inline constexpr int IDC_CONNECT = 105;
inline constexpr int IDC_PICTURE_INCLUDED = 114;  // under the included users
inline constexpr int IDC_PICTURE_EXCLUDED = 115;  // under the excluded users
inline constexpr int IDC_STATUS = 191;
inline constexpr int IDC_PASSWORD = 192;
inline constexpr int IDC_STATUS2 = 193;
inline constexpr int CM_REQUEST_USERS = 124;  // posted: ask Grail for the users
inline constexpr int CM_MORE_USERS = 125;     // posted: one further part, then finish

// Control ids of the "ABOUT" resource.
inline constexpr int IDC_VERSION_LINE = 101;
inline constexpr int IDC_DESCRIPTION = 102;
inline constexpr int IDC_FILE_LIST = 103;
inline constexpr int IDC_LOGO = 116;
inline constexpr int IDC_BANNER = 119;
inline constexpr int IDC_COPYRIGHT = 141;

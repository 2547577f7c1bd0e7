// The caller's record of the host, filled from a part of a fuzz input:
// line 1 is returned (the plug-in's parameter words), line 2 holds numbers
// (upload bytes, download bytes, upload files, download files, calls,
// download left today), then one text a line for the caller's texts in the
// order of AlHostCaller, each cut to what the host keeps (299 characters).
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "host/alchemw/alchemw_host.h"

namespace kivfuzz {

// The caller's texts in the order of AlHostCaller.
inline char* CallerText(AlHostCaller& caller, int index) {
    char* texts[] = {
        caller.userMiddle,   caller.userTitle,   caller.userCompany,  caller.userAddress1,
        caller.userAddress2, caller.userCity,    caller.userState,    caller.userPostal,
        caller.userTelHome,  caller.userTelWork, caller.userTelFax,   caller.userTelBbs,
        caller.bbsName,      caller.userHandle,  caller.userPosition, caller.userCountry,
        caller.userLocalNet, caller.userNetId,   caller.bbsSerial};
    if (index < 0 || index >= static_cast<int>(std::size(texts))) return nullptr;
    return texts[index];
}

inline void CopyText(char* to, std::string_view text) {
    const size_t length = std::min<size_t>(text.size(), kAlHostTextSize - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

inline std::string SetCaller(const std::string_view* part) {
    AlHostCaller caller;
    AlHostDefaultCaller(&caller);
    caller.userBirthDate = AlHostPackDate(1970, 3, 15);
    caller.userLastCall = AlHostPackDate(2026, 3, 14);
    caller.userFirstCall = AlHostPackDate(2001, 1, 1);
    std::string pageWords = "UL=1 TC=1";
    if (part != nullptr) {
        std::istringstream lines{std::string(*part)};
        std::string line;
        if (std::getline(lines, line)) pageWords = line;
        if (std::getline(lines, line)) {
            std::istringstream numbers(line);
            long long n[6] = {};
            for (long long& v : n) numbers >> v;
            caller.userUploadBytes = static_cast<int32_t>(n[0]);
            caller.userDownloadBytes = static_cast<int32_t>(n[1]);
            caller.userUploadFiles = static_cast<int16_t>(n[2]);
            caller.userDownloadFiles = static_cast<int16_t>(n[3]);
            caller.userCalls = static_cast<int16_t>(n[4]);
            caller.userDownloadLeftToday = static_cast<int32_t>(n[5]);
        }
        for (int i = 0; std::getline(lines, line); ++i) {
            char* text = CallerText(caller, i);
            if (text == nullptr) break;
            CopyText(text, line);
        }
    }
    AlHostSetCaller(&caller);
    return pageWords;
}

}  // namespace kivfuzz

// The two statistics files as the plug-ins' readers take them
// (common/stats.h): KIVPROIO.KVB, tagged sections, and KIVPROUL.KVB, the
// user list. Lines end in CR LF, as the files of the board always have;
// texts are the board's code page 1252 bytes as the database holds them.
//
// Every text field is cleaned and cut before it is written: a control
// character (a tab, a line end) would shift the fields or split the line,
// and in the user list so would a comma, so each becomes a blank; each
// field has a length that keeps the longest line within the readers'
// buffers (255 characters in the statistics file, 254 in the user list,
// the carriage return counted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "statistics/figures.h"

namespace kivstats {

inline constexpr const char* kLineEnd = "\r\n";

// `text` with its control characters (and, for the user list, commas)
// blanked, cut to `limit` bytes.
std::string FieldText(std::string_view text, size_t limit, bool userList = false);

// The whole of KIVPROIO.KVB. `made` goes on the first line, outside every
// section.
std::string StatsFileText(const BoardFigures& figures, const BoardTime& made);

// KIVPROUL.KVB, built line by line as the users come: the count line, then
// "id,last name,first name,handle,city,state" per user.
class UserListText {
  public:
    void Count(int64_t count);
    void Add(const ListedUser& user);
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// The ids of an exclusion file (excluded.kvb, fxcluded.kvb): signed 32-bit
// little-endian words one after another; a short tail is ignored. A missing
// file excludes nobody; one that cannot be read is an error.
base::Result<std::vector<int32_t>> ReadExclusionFile(const std::filesystem::path& path);

}  // namespace kivstats

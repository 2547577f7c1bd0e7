// kivstats, the board's statistics program: reads the board database and
// kiv.ini and writes KIVPROIO.KVB and KIVPROUL.KVB where the plug-ins read
// them, then DateOfStats.
//
//   kivstats [--db DB] [--watch] [--top N] [--now TIME] [--help]
//
// Settings, from kiv.ini in the Windows directory (a missing kiv.ini is an
// error; a missing key takes the default):
//   [PATHS] Camelot    where the statistics and exclusion files live
//                      (default "c:\vurud", as the properties program has it)
//   [KIV] UsageDays    the days of "<calls total>", today included (31)
//   [KIV] Filestats    0: the two file top lists stay empty (1)
//   [KIV] PollRate     minutes between two runs of --watch; a fraction
//                      such as 0.5 is taken (2)
// The database is --db, else "board.db" in the Camelot directory.
//
// Both files are written to temporary names beside them and renamed into
// place only when both are whole, so a plug-in reads either the old files
// or the new ones. A failure leaves the previous files as they were,
// prints a line naming kivstats on stderr and ends with status 1 (--watch
// reports it and tries again at the next poll).
#pragma once

#include <string>

#include "base/result.h"
#include "statistics/figures.h"

namespace kivstats {

inline constexpr const char* kProgram = "kivstats";
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The date of the statistics as DateOfStats holds it: in the order and with
// the separator of the Windows international settings (iDate, sDate), as
// the screens' dates have them, and each number with two digits as in
// USAGE.DATE's "##-##-##": '05-07-96', '05/07/96', '07.05.96'.
std::string DateOfStatsText(const BoardTime& time);

int Main(int argc, char** argv);

}  // namespace kivstats

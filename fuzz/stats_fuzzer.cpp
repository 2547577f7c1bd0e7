// The statistics readers on KIVPROIO.KVB and KIVPROUL.KVB taken from the
// input: part 0 is the statistics file, part 1 the user list file (parts are
// separated by a line "%%"; with one part, both files hold it). Every reader
// and every entry layout is run; fields never hold more than their buffers,
// and the readers give the same through a run's cache as reading anew.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "common/stats.h"
#include "fuzz/fuzz_support.h"

namespace {

// Paired by index with kLayouts below: entry i of one belongs to entry i of the other. Loops take
// their bound from this array alone, so a tag added here without a layout at the same index would
// read past the end of kLayouts.
constexpr const char* kListTags[] = {kTagTodaysCallers, kTagTopCallers, kTagTopDl,
                                     kTagTopUl,         kTagTopFiles,   kTagTopUploadFiles};
constexpr const EntryLayout* kLayouts[] = {&kTodaysCallersLayout, &kTopCallersLayout,
                                           &kTopTransferLayout,   &kTopTransferLayout,
                                           &kTopFilesLayout,      &kTopFilesLayout};

// Both the leading column and the numbered fields are held to the layout's line size, with the
// terminating NUL counted in. Fields are numbered from 1.
void CheckEntry(const Entry& entry, const EntryLayout& layout) {
    if (std::strlen(entry.leading) >= layout.lineSize) kivfuzz::Fail("leading column too long");
    for (int i = 1; i <= kMaxEntryFields; ++i) {
        if (std::strlen(entry.Field(i)) >= layout.lineSize) kivfuzz::Fail("field too long");
    }
}

void ReadList(const char* tag, const EntryLayout& layout) {
    StatsFile file(kStatsFileName);
    const std::optional<int16_t> count = file.FindCountedSection(tag);
    if (!count) return;
    Entry entry;
    // The count comes from the input and may promise more entries than follow, so a failed read
    // also ends the loop. A zero or negative count reads nothing.
    for (int i = 0; i < *count && file.ReadEntry(layout, entry); ++i) {
        CheckEntry(entry, layout);
        (void)LogoutIsTime(entry.Field(4));
        // Trimming edits the entry in place, so it comes after the check has seen the field as
        // read.
        TrimTrailingBlanks(entry.field[0]);
    }
}

void ReadUsers() {
    StatsFile file(kUserListFileName);
    // The number line stands before the users and has to be consumed first. Its value is not used
    // as a bound: the loop below runs until no entry can be read.
    if (!file.ReadNumberLine(kUserListLineSize)) return;
    Entry user;
    char name[kUserListLineSize];
    while (file.ReadEntry(kUserListLayout, user)) {
        CheckEntry(user, kUserListLayout);
        UserDisplayName(user, name, sizeof name);
        if (std::strlen(name) >= sizeof name) kivfuzz::Fail("display name too long");
    }
}

// What every reader gives, in a run's order, with `cache` or reading anew.
std::string Readings(StatsFileCache* cache) {
    std::string seen;
    // A missing value is written as "-", which keeps it apart from a real 0, and the newline keeps
    // 1 then 2 apart from 12.
    auto add = [&](const std::optional<int32_t>& value) {
        seen += value ? std::to_string(*value) : "-";
        seen += '\n';
    };
    for (const char* tag : {kTagTotalFiles, kTagTotalDls, kTagTodaysCallers})
        add(ReadHeaderValue(tag, kStatsFileName, cache));
    add(ReadTotalCalls(kStatsFileName, cache));
    add(ReadTotalUsers(kUserListFileName, cache));
    int16_t values[kHourValueCount];
    for (const char* tag : {kTagBbsGrow, kTagCallsTotal, kTagCallsToday}) {
        add(ReadSectionValues(tag, values, kHourValueCount, kStatsFileName, cache) ? 1 : 0);
        for (const int16_t value : values) add(value);
    }
    for (size_t i = 0; i < std::size(kListTags); ++i) {
        // Each skip opens the file anew. The count is not lowered by the skip: with a count of 3
        // and a skip of 2, up to three entries are still asked for, so reads that run on behind
        // the list are compared too.
        for (int skip : {0, 2}) {
            StatsFile file(kStatsFileName, cache);
            const std::optional<int16_t> count = file.FindCountedSection(kListTags[i]);
            add(count);
            if (!count) continue;
            add(file.SkipLines(skip));
            Entry entry;
            for (int n = 0; n < *count && file.ReadEntry(*kLayouts[i], entry); ++n) {
                for (int f = 1; f <= kMaxEntryFields; ++f)
                    seen += std::string(entry.Field(f)) + '|';
                seen += entry.leading;
                seen += '\n';
            }
        }
    }
    StatsFile users(kUserListFileName, cache);
    add(users.ReadNumberLine(kUserListLineSize));
    Entry user;
    while (users.ReadEntry(kUserListLayout, user)) seen += std::string(user.Field(2)) + '\n';
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // This comes first because it changes into the board directory, where the readers below find
    // the files by bare name.
    const kivfuzz::Scratch& scratch = kivfuzz::MakeScratch();
    const std::vector<std::string_view> parts = kivfuzz::SplitParts(data, size);
    // SplitParts gives at least one part even for empty input, so index 0 always exists.
    kivfuzz::PutFile(scratch.board / kStatsFileName, &parts[0]);
    kivfuzz::PutFile(scratch.board / kUserListFileName, &parts[parts.size() > 1 ? 1 : 0]);

    for (const char* tag : {kTagTotalFiles, kTagTotalDls, kTagTodaysCallers}) {
        (void)ReadHeaderValue(tag);
    }
    (void)ReadTotalCalls();
    (void)ReadTotalUsers();
    int16_t growth[kGrowthValueCount];
    int16_t hours[kHourValueCount];
    (void)ReadSectionValues(kTagBbsGrow, growth, kGrowthValueCount);
    (void)ReadSectionValues(kTagCallsTotal, hours, kHourValueCount);
    (void)ReadSectionValues(kTagCallsToday, hours, kHourValueCount);
    // Value macros read lines into 300-byte buffers.
    {
        StatsFile file(kStatsFileName);
        char line[kValueLineSize];
        if (file.FindSection(kTagBbsGrow, line, sizeof line)) {
            while (file.ReadLine(line, sizeof line)) {
                if (std::strlen(line) >= sizeof line) kivfuzz::Fail("line too long");
            }
        }
    }
    for (size_t i = 0; i < std::size(kListTags); ++i) ReadList(kListTags[i], *kLayouts[i]);
    ReadUsers();

    const std::string fresh = Readings(nullptr);
    // The cache lives for one input only, since the next one rewrites both files.
    StatsFileCache cache;
    // The first call starts with an empty cache and the second with whatever the first left in it,
    // so filling and reuse are both compared with the uncached text.
    if (Readings(&cache) != fresh || Readings(&cache) != fresh)
        kivfuzz::Fail("a run's cache reads otherwise than reading anew");
    return 0;
}

// The conference message collection: the conferences that have subjects,
// their subjects, and the file of every message of the chosen conferences,
// each subject's messages in chain order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collect/output.h"
#include "collect/progress.h"

namespace grail {
class GrailClient;
}

namespace collect {

// The longest output path the dialog and the batch run take in.
inline constexpr int kConferencePathSize = 255;  // 254 characters

struct ConferenceEntry {
    int32_t id;
    std::string name;
    // The working list's text: "%04ld %s".
    std::string Text() const;
};

struct SubjectEntry {
    int32_t id;
    int32_t conferenceId;
    std::string name;
    // The working list's text: "%04ld %04ld %s".
    std::string Text() const;
};

class ConferenceCollection {
  public:
    // The dialog's set-up: every conference, then the subjects of each in
    // turn; a conference none of whose answer parts held a subject is dropped.
    // False when Grail stopped answering: the lists keep what they had.
    bool Fill(grail::GrailClient& client, Progress& progress);

    // The conferences in Grail's order. The visible list shows the first
    // VisibleCount() of them (all of them once Fill has completed), so an
    // index of the visible list names the same conference here.
    const std::vector<ConferenceEntry>& Conferences() const { return conferences_; }
    size_t VisibleCount() const { return visible_; }
    const std::vector<SubjectEntry>& Subjects() const { return subjects_; }
    // The visible index of the conference with this id, or -1.
    int IndexOf(int32_t conferenceId) const;

    // Writes the conferences at the visible indexes, in the order given:
    // each conference's subjects in list order, each subject's messages in
    // chain order. False when Grail stopped answering.
    bool Write(grail::GrailClient& client, const std::vector<int>& indexes, TextOut& out) const;

    // OK of the dialog and the batch run: "Saving...", the output file made,
    // the conferences written, the file put in place. The progress window is
    // removed at the end; the viewer is the caller's.
    CollectResult Collect(grail::GrailClient& client, const std::vector<int>& indexes,
                          const char* path, Progress& progress, OutputFile& file) const;

  private:
    bool WriteSubject(grail::GrailClient& client, const SubjectEntry& subject, TextOut& out) const;

    std::vector<ConferenceEntry> conferences_;
    std::vector<SubjectEntry> subjects_;
    size_t visible_ = 0;
};

}  // namespace collect

#include "collect/conferences.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"

namespace collect {
namespace {

// One entry of the working list of a subject's messages: "%4ld %4ld".
struct MessageLink {
    int32_t id;
    int32_t next;
};

// The messages of a subject still to be written, in the order Grail listed
// them. Taking one out, finding the first left with an id, and the first and
// last left each cost little, so a thread of any length is walked in time
// that grows with its length only.
class MessagesLeft {
  public:
    explicit MessagesLeft(std::vector<MessageLink> messages)
        : messages_(std::move(messages)), taken_(messages_.size(), false), last_(messages_.size()) {
        for (size_t i = 0; i < messages_.size(); ++i) byId_[messages_[i].id].indexes.push_back(i);
    }
    bool Empty() const { return left_ == 0; }
    // The first message left with `id`, or the last one left when none has it.
    size_t Find(int32_t id) {
        if (auto it = byId_.find(id); it != byId_.end()) {
            Positions& positions = it->second;
            while (positions.first < positions.indexes.size() &&
                   taken_[positions.indexes[positions.first]]) {
                ++positions.first;
            }
            if (positions.first < positions.indexes.size())
                return positions.indexes[positions.first];
        }
        while (taken_[last_ - 1]) --last_;
        return last_ - 1;
    }
    int32_t FirstId() {
        while (taken_[first_]) ++first_;
        return messages_[first_].id;
    }
    int32_t IdAt(size_t index) const { return messages_[index].id; }
    void Take(size_t index) {
        taken_[index] = true;
        --left_;
    }

  private:
    struct Positions {
        std::vector<size_t> indexes;
        size_t first = 0;  // indexes before it are taken
    };
    std::vector<MessageLink> messages_;
    std::vector<bool> taken_;
    std::unordered_map<int32_t, Positions> byId_;
    size_t left_ = messages_.size();
    size_t first_ = 0;  // messages before it are taken
    size_t last_;       // messages from it on are taken
};

// The line of a sender or recipient, names as Grail gives them.
void WritePerson(TextOut& out, const char* label, int32_t id, const std::string& first,
                 const std::string& second, const std::string& third, bool recipient) {
    if (id == -1) {
        out.Printf("%s %s\n", label, "Unknown");
    } else if (recipient && id < -1) {
        out.Printf("%s %s\n", label, "All");
    } else {
        out.Printf("%s %s %s [%s]\n", label, first.c_str(), second.c_str(), third.c_str());
    }
}

}  // namespace

std::string ConferenceEntry::Text() const {
    return Format("%04ld %s", static_cast<long>(id), name.c_str());
}

std::string SubjectEntry::Text() const {
    return Format("%04ld %04ld %s", static_cast<long>(id), static_cast<long>(conferenceId),
                  name.c_str());
}

bool ConferenceCollection::Fill(grail::GrailClient& client, Progress& progress) {
    conferences_.clear();
    subjects_.clear();
    visible_ = 0;
    progress.Show("Getting conferencedata from grail...");
    using grail::ConferenceRow;
    const base::Result<void> listed = grail::ReadRowList(
        client, grail::kConferenceList, ConferenceRow::kSize, [&](const grail::Record& row) {
            conferences_.push_back({row.Int32(ConferenceRow::kId),
                                    row.Text(ConferenceRow::kName, grail::kConferenceNameWidth)});
        });
    if (!listed) {
        progress.Remove();
        return false;
    }
    // The visible list grows with the conferences that have subjects; the
    // others leave the working list, and the next one takes their place.
    size_t index = 0;
    while (index < conferences_.size()) {
        char item[grail::kItemSize];
        grail::FormatItem(item, sizeof item, grail::kSubjectsOfConference, conferences_[index].id);
        bool any = false;
        using grail::SubjectRow;
        const base::Result<void> answered =
            grail::ReadRowList(client, item, SubjectRow::kSize, [&](const grail::Record& row) {
                subjects_.push_back({row.Int32(SubjectRow::kId),
                                     row.Int32(SubjectRow::kConferenceId),
                                     row.Text(SubjectRow::kName, grail::kSubjectNameWidth)});
                if (!any) {
                    any = true;
                    ++visible_;
                }
            });
        if (!answered) {
            progress.Remove();
            return false;
        }
        if (any) {
            ++index;
        } else {
            conferences_.erase(conferences_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    progress.Remove();
    return true;
}

int ConferenceCollection::IndexOf(int32_t conferenceId) const {
    for (size_t i = 0; i < visible_; ++i) {
        if (conferences_[i].id == conferenceId) return static_cast<int>(i);
    }
    return -1;
}

bool ConferenceCollection::Write(grail::GrailClient& client, const std::vector<int>& indexes,
                                 TextOut& out) const {
    for (int index : indexes) {
        if (index < 0 || static_cast<size_t>(index) >= visible_) continue;
        const ConferenceEntry& conference = conferences_[static_cast<size_t>(index)];
        out.Separator('=');
        out.Printf("%s %s\n", "Conference:", conference.name.c_str());
        for (const SubjectEntry& subject : subjects_) {
            if (subject.conferenceId != conference.id) continue;
            if (!WriteSubject(client, subject, out)) return false;
        }
    }
    return true;
}

bool ConferenceCollection::WriteSubject(grail::GrailClient& client, const SubjectEntry& subject,
                                        TextOut& out) const {
    out.Separator('-');
    out.Printf("%s %s\n", "Subject:", subject.name.c_str());

    std::vector<MessageLink> messages;
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kMessagesOfSubject, subject.id);
    using grail::MessageLinkRow;
    const base::Result<void> listed =
        grail::ReadRowList(client, item, MessageLinkRow::kSize, [&](const grail::Record& row) {
            messages.push_back({row.Int32(MessageLinkRow::kId), row.Int32(MessageLinkRow::kNext)});
        });
    if (!listed) return false;
    if (messages.empty()) return true;

    // The chain: each message names the one to write after it. When that one
    // is not (or no longer) in the list, the last message left goes next; at
    // the end of a chain the first message left starts the next one.
    MessagesLeft left(std::move(messages));
    int32_t next = left.FirstId();
    while (!left.Empty()) {
        const size_t taken = left.Find(next);
        const int32_t id = left.IdAt(taken);

        grail::FormatItem(item, sizeof item, grail::kMessageRecord, id);
        const base::Result<grail::Record> answer = client.Request(item);
        if (!answer) return false;
        {
            using grail::MessageRecord;
            const grail::Record& record = *answer;
            WritePerson(out, "From:\t", record.Int32(MessageRecord::kSenderId),
                        record.Text(MessageRecord::kSenderFirst, grail::kNamePartWidth),
                        record.Text(MessageRecord::kSenderSecond, grail::kNamePartWidth),
                        record.Text(MessageRecord::kSenderThird), false);
            WritePerson(out, "To:\t", record.Int32(MessageRecord::kRecipientId),
                        record.Text(MessageRecord::kRecipientFirst, grail::kNamePartWidth),
                        record.Text(MessageRecord::kRecipientSecond, grail::kNamePartWidth),
                        record.Text(MessageRecord::kRecipientThird, grail::kThirdNameWidth), true);
            next = record.Int32(MessageRecord::kNext);
        }
        left.Take(taken);
        if (next < 0 && !left.Empty()) next = left.FirstId();
        client.ReleaseAnswer();

        grail::FormatItem(item, sizeof item, grail::kMessageBody, id);
        const base::Result<grail::Record> body = client.Request(item);
        if (!body) return false;
        out.Write(body->Text(0));
        out.Write("\n\n");
        client.ReleaseAnswer();
    }
    return true;
}

CollectResult ConferenceCollection::Collect(grail::GrailClient& client,
                                            const std::vector<int>& indexes, const char* path,
                                            Progress& progress, OutputFile& file) const {
    return CollectInto(path, "Saving...", progress, file,
                       [&] { return Write(client, indexes, file); });
}

}  // namespace collect

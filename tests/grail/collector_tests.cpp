// The collector's build of the Grail client against grail-server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "config/settings.h"
#include "grail/warning.h"
#include "platform/ui/hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/text.h"
#include "testing/fake_dde_peer.h"

namespace {

using grailtest::AsRecord;
using grailtest::GrailClientTest;
using grailtest::ReadRows;

// The collector's hook as its main window has it: a wrong password stays
// refused, any other refusal is cleared so that the next request is tried.
class CollectorClient : public DDE {
  public:
    void DdeError(uint8_t code) override {
        errors.push_back(code);
        if (code != kBadPasswordCode) refused = 0;
    }
    using DDE::DdeMessage;
    void Open() {
        SetHidden(true);
        Create();
    }

    std::vector<int> errors;
};

using CollectorTest = GrailClientTest;

TEST_F(CollectorTest, TimeoutComesFromKivIni) {
    for (const grailtest::TimeoutCase& c : grailtest::kTimeoutCases) {
        WriteIni(c.ini);
        CollectorClient client;
        client.Open();
        EXPECT_EQ(client.timeout, c.timeout) << c.ini;
        EXPECT_EQ(settings::ReadDdeTimeout(), c.timeout) << c.ini;
        EXPECT_EQ(client.serverWindow, 0) << "no server runs";
    }
}

TEST_F(CollectorTest, GrailPassIsReadUpTo254Characters) {
    EXPECT_EQ(GrailPassSetting(), "");
    WriteIni("[KIV]\nGrailPass=" + std::string(300, 'p') + "\n");
    EXPECT_EQ(GrailPassSetting(), std::string(254, 'p'));
}

TEST_F(CollectorTest, InitiateNamesLocalAndNetworkGrail) {
    const uint16_t port = kivtest::FreePort();
    kivtest::ScopedEnv portEnv("KIV_NETDDE_PORT", std::to_string(port));
    kivtest::ScopedEnv hosts("KIV_NETDDE_HOSTS", "SERVER1=127.0.0.1");
    ASSERT_TRUE(StartServer({"--netdde", "127.0.0.1:" + std::to_string(port)}));

    struct Case {
        const char* ini;
        const char* logged;
    };
    const Case cases[] = {
        {"[KIV]\nNetDDE=\n", "initiate: GRAIL GRAIL"},
        {"[KIV]\nNetDDE=SERVER1\n", "initiate: \\\\SERVER1\\ndde$ GRAIL$"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        CollectorClient client;
        client.Open();
        ASSERT_NE(client.serverWindow, 0) << c.ini;
        EXPECT_TRUE(server.WaitForLines(c.logged, 1)) << server.Output(0);
        const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
        ASSERT_TRUE(rows.has_value()) << c.ini;
        EXPECT_EQ(rows->size(), 3u);
        client.EndConversation();
        EXPECT_EQ(client.serverWindow, 0);
        EXPECT_TRUE(client.errors.empty());
    }
    // Nobody on another computer: no conversation.
    WriteIni("[KIV]\nNetDDE=SERVER2\n");
    kivtest::ScopedEnv otherPort("KIV_NETDDE_PORT", std::to_string(kivtest::FreePort()));
    CollectorClient lonely;
    lonely.Open();
    EXPECT_EQ(lonely.serverWindow, 0);
}

// A clock the test moves; each read can also move it by a step.
uint32_t fakeNow = 0;
uint32_t fakeStep = 0;
uint32_t FakeTicks() {
    fakeNow += fakeStep;
    return fakeNow;
}

struct RecordedNotice : TimeoutNotice {
    explicit RecordedNotice(bool& shown) : shown(shown) { shown = true; }
    ~RecordedNotice() override { shown = false; }
    bool& shown;
};

TEST_F(CollectorTest, TimeoutZeroShowsTheDialogInTheFirstRound) {
    WriteIni("[KIV]\nTimeout=0\n");
    ASSERT_TRUE(StartServer({"--delay-ms", "150"}));
    CollectorClient client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);

    fakeNow = 0;
    fakeStep = 1;
    SetTickSource(FakeTicks);
    std::vector<uint32_t> shownAt;
    bool shown = false;
    SetTimeoutNoticeFactory([&](DDE&, const char*) {
        shownAt.push_back(fakeNow);
        return std::make_unique<RecordedNotice>(shown);
    });
    client.Request(grail::kUserList);
    ASSERT_NE(client.answer, nullptr);
    client.ReleaseAnswer();
    // Read 1 is the start of the wait, read 2 the first round's look.
    ASSERT_EQ(shownAt.size(), 1u);
    EXPECT_EQ(shownAt[0], 2u);
    EXPECT_FALSE(shown) << "the dialog goes with the end of the wait";
}

TEST_F(CollectorTest, NoDialogWhileGrailAnswersInTime) {
    ASSERT_TRUE(StartServer({"--delay-ms", "50"}));
    CollectorClient client;
    client.Open();
    int notices = 0;
    SetTimeoutNoticeFactory([&](DDE&, const char*) {
        ++notices;
        return std::unique_ptr<TimeoutNotice>();
    });
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(notices, 0);
}

TEST_F(CollectorTest, DialogTextsMeasureTheTimeoutNeeded) {
    ASSERT_TRUE(StartServer({"--delay-ms", "150"}));
    CollectorClient client;
    client.Open();
    ASSERT_EQ(client.timeout, 3000u);

    fakeNow = 1000;
    fakeStep = 0;
    SetTickSource(FakeTicks);
    std::vector<std::string> estimates;
    bool shown = false;
    // The dialog is shown once the clock has passed the timeout; it then
    // stays for 2250 ms of the test's clock until Grail's answer comes.
    SetTimeoutNoticeFactory([&](DDE&, const char* estimate) {
        estimates.push_back(estimate);
        const uint32_t shownAt = fakeNow;
        QTimer::singleShot(0, [shownAt] { fakeNow = shownAt + 2250; });
        return std::make_unique<RecordedNotice>(shown);
    });
    for (int request = 0; request < 2; ++request) {
        const uint32_t start = fakeNow;
        QTimer::singleShot(0, [start] { fakeNow = start + 3001; });
        client.Request(grail::kConferenceList);
        ASSERT_NE(client.answer, nullptr);
        client.ReleaseAnswer();
        EXPECT_EQ(lastMeasured, 2250u);
    }
    ASSERT_EQ(estimates.size(), 2u);
    EXPECT_EQ(estimates[0], "Kiv is measuring the DDE Timeout required...");
    EXPECT_EQ(estimates[1], "You may adjust DDE Timeout to at least 5250 ms");
}

TEST_F(CollectorTest, ThreePartsAreAcknowledgedAndReleased) {
    ASSERT_TRUE(StartServer({"--part-rows", "3"}));
    CollectorClient client;
    client.Open();
    client.Request(grail::kUserList);
    ASSERT_NE(client.answer, nullptr);
    const win::ATOM item = client.itemAtom;

    std::vector<int32_t> ids;
    std::vector<win::HGLOBAL> blocks;
    std::vector<uint16_t> more;
    for (;;) {
        blocks.push_back(client.answerHandle);
        more.push_back(client.moreToCome);
        const grail::RowPart part = grail::HeldPart(client);
        for (uint32_t i = 0; i < part.Rows(grail::UserRow::kSize); ++i) {
            ids.push_back(part.Row(i, grail::UserRow::kSize).Int32(grail::UserRow::kId));
        }
        if (!client.moreToCome) break;
        const win::HGLOBAL held = client.answerHandle;
        client.NextPart();
        ASSERT_NE(client.answer, nullptr);
        // The part before was freed when this one arrived.
        EXPECT_EQ(win::GlobalSize(held), 0u);
    }
    EXPECT_EQ(more, (std::vector<uint16_t>{1, 1, 0}));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 12}));
    EXPECT_TRUE(server.WaitForLines("ack: USER 0,17,19", 2));
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "ack: "), 2);

    const win::HGLOBAL last = client.answerHandle;
    EXPECT_GT(win::GlobalSize(last), 0u);
    client.ReleaseAnswer();
    EXPECT_EQ(win::GlobalSize(last), 0u);
    EXPECT_EQ(client.moreToCome, 0);
    char name[64];
    EXPECT_EQ(win::GlobalGetAtomName(item, name, sizeof name), 0u) << "the item's atom is deleted";
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(CollectorTest, EmptyPasswordSendsNothing) {
    ASSERT_TRUE(StartServer());
    CollectorClient client;
    client.Open();
    client.Password("");
    const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 0);
    EXPECT_EQ(client.executePending, 0);
}

TEST_F(CollectorTest, WrongPasswordIsReportedForItselfAndEveryLaterRequest) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    CollectorClient client;
    client.Open();
    client.Password("guess");
    // The collector deals with Grail's acknowledgement before Password returns.
    EXPECT_EQ(client.errors, (std::vector<int>{17}));
    EXPECT_EQ(client.executePending, 0);
    for (int request = 0; request < 2; ++request) {
        client.Request(grail::kConferenceList);
        EXPECT_EQ(client.answer, nullptr);
    }
    // Grail's late refusals of those requests add no further reports.
    Idle(200);
    EXPECT_EQ(client.errors, (std::vector<int>{17, 17, 17}));
    EXPECT_TRUE(client.refused);
    // The password reached Grail, but never its log.
    EXPECT_EQ(server.Output(0).find("guess"), std::string::npos);
}

TEST_F(CollectorTest, OtherRefusalIsReportedOnceAndTheNextRequestGoesOut) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    CollectorClient client;
    client.Open();
    client.Password("Secret");
    EXPECT_TRUE(client.errors.empty());
    EXPECT_EQ(client.answer, kExecuteOk);

    client.Request("NOSUCHTABLE 0");
    EXPECT_EQ(client.answer, nullptr);
    EXPECT_EQ(client.errors, (std::vector<int>{3}));
    EXPECT_NE(win::GlobalFindAtom("NOSUCHTABLE 0"), 0);
    const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
    ASSERT_TRUE(rows.has_value());
    // The atom of the request that got no answer went with the next request.
    EXPECT_EQ(win::GlobalFindAtom("NOSUCHTABLE 0"), 0);
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ(client.errors, (std::vector<int>{3}));
}

TEST_F(CollectorTest, PasswordThatWouldCloseTheCommandIsNotSent) {
    ASSERT_TRUE(StartServer());
    for (const char* password : {"a)][drop(all", "x]", "[y", "p(q", "line\nbreak"}) {
        CollectorClient client;
        client.Open();
        client.Password(password);
        EXPECT_EQ(client.errors, (std::vector<int>{17})) << password;
        EXPECT_TRUE(client.refused) << password;
    }
    // A password at the longest that fits is sent; one more character is not.
    CollectorClient longest;
    longest.Open();
    longest.Password(std::string(kPasswordCommandSize - 1 - 12, 'p').c_str());
    EXPECT_TRUE(longest.errors.empty());
    CollectorClient tooLong;
    tooLong.Open();
    tooLong.Password(std::string(kPasswordCommandSize - 12, 'p').c_str());
    EXPECT_EQ(tooLong.errors, (std::vector<int>{17}));
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 1);
}

TEST_F(CollectorTest, RequestsWithoutConversationEndAtOnce) {
    CollectorClient client;
    client.Open();
    ASSERT_EQ(client.serverWindow, 0);
    QElapsedTimer clock;
    clock.start();
    client.Request(grail::kConferenceList);
    client.NextPart();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(client.answer, nullptr);
    EXPECT_EQ(client.errors, (std::vector<int>{0}));
}

TEST_F(CollectorTest, GrailStoppedInTheMiddleOfAnAnswer) {
    ASSERT_TRUE(StartServer({"--part-rows", "1"}));
    CollectorClient client;
    client.Open();
    client.Request(grail::kUserList);
    ASSERT_NE(client.answer, nullptr);
    ASSERT_TRUE(client.moreToCome);
    server.Kill();
    client.NextPart();
    EXPECT_EQ(client.answer, nullptr);
    EXPECT_EQ(client.serverWindow, 0);
    EXPECT_EQ(client.errors.size(), 1u);
    // Later requests end at once.
    client.Request(grail::kUserList);
    EXPECT_EQ(client.answer, nullptr);
}

TEST_F(CollectorTest, ServerAnswersEveryItemTheSuiteSends) {
    ASSERT_TRUE(StartServer({"--part-rows", "3"}));
    CollectorClient client;
    client.Open();
    char item[grail::kItemSize];

    // A conference without subjects: one part with the count 0.
    grail::FormatItem(item, sizeof item, grail::kSubjectsOfConference, 2);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldPart(client).Count(), 0);
    EXPECT_EQ(client.moreToCome, 0);
    client.ReleaseAnswer();

    // Five subjects in parts of 3 and 2, in answer order.
    grail::FormatItem(item, sizeof item, grail::kSubjectsOfConference, 1);
    auto rows = ReadRows(client, item, grail::SubjectRow::kSize);
    ASSERT_TRUE(rows.has_value());
    std::vector<std::string> names;
    for (const std::string& row : *rows) {
        EXPECT_EQ(AsRecord(row).Int32(grail::SubjectRow::kConferenceId), 1);
        names.push_back(AsRecord(row).Text(grail::SubjectRow::kName, grail::kSubjectNameWidth));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Welcome", "Rules", "Chat", "Help", "Misc"}));

    grail::FormatItem(item, sizeof item, grail::kMessagesOfSubject, 1);
    rows = ReadRows(client, item, grail::MessageLinkRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MessageLinkRow::kNext), 9);
    EXPECT_EQ(AsRecord((*rows)[1]).Int32(grail::MessageLinkRow::kNext), -1);

    grail::FormatItem(item, sizeof item, grail::kMessageRecord, 9);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    grail::Record message = grail::HeldRecord(client);
    EXPECT_EQ(message.Int32(grail::MessageRecord::kId), 9);
    EXPECT_EQ(message.Int32(grail::MessageRecord::kNext), 8);
    EXPECT_EQ(message.Int32(grail::MessageRecord::kRecipientId), 1);
    EXPECT_EQ(message.Text(grail::MessageRecord::kRecipientFirst, 21), "\xD6STEN");
    EXPECT_EQ(message.Text(grail::MessageRecord::kRecipientSecond, 21), "LIND\xC9N");
    EXPECT_EQ(message.Text(grail::MessageRecord::kRecipientThird, 41), "osten");
    EXPECT_EQ(message.Int32(grail::MessageRecord::kSenderId), 2);
    EXPECT_EQ(message.Text(grail::MessageRecord::kSenderFirst, 21), "DIVU-LENA");
    EXPECT_EQ(message.Text(grail::MessageRecord::kSenderSecond, 21), "\xC5KESSON");
    EXPECT_EQ(message.Text(grail::MessageRecord::kSenderThird, 41), "divu");
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kMessageBody, 9);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldRecord(client).Text(0), "Hej \xD6sten\n");
    client.ReleaseAnswer();

    // A message to all from an unknown sender.
    grail::FormatItem(item, sizeof item, grail::kMessageRecord, 7);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldRecord(client).Int32(grail::MessageRecord::kRecipientId), -2);
    EXPECT_EQ(grail::HeldRecord(client).Text(grail::MessageRecord::kRecipientFirst, 21), "");
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kLibrariesOfConference, 3);
    rows = ReadRows(client, item, grail::LibraryRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(AsRecord((*rows)[0]).Byte(grail::LibraryRow::kWritable), 1);
    EXPECT_EQ(AsRecord((*rows)[0]).Text(grail::LibraryRow::kName, 61), "Uploads");
    EXPECT_EQ(AsRecord((*rows)[1]).Text(grail::LibraryRow::kPath, 256), "C:\\VURUD\\ARCHIVE");

    grail::FormatItem(item, sizeof item, grail::kLibraryRecord, 2);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldRecord(client).Int32(grail::LibraryRecord::kConferenceId), 3);
    EXPECT_EQ(grail::HeldRecord(client).Text(grail::LibraryRecord::kName, 61), "Archive");
    EXPECT_EQ(grail::HeldRecord(client).Text(grail::LibraryRecord::kPath, 256),
              "C:\\VURUD\\ARCHIVE");
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kConferenceName, 3);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldRecord(client).Text(grail::ConferenceNameRecord::kName, 61), "Files");
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    rows = ReadRows(client, item, grail::FileRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    const grail::Record zero = AsRecord((*rows)[0]);
    EXPECT_EQ(zero.Int16(grail::FileRow::kDownloads), -2);
    EXPECT_LT(zero.Int32(grail::FileRow::kUploaderId), 0);
    EXPECT_EQ(zero.Int32(grail::FileRow::kFileSize), 1000);
    EXPECT_EQ(zero.Text(grail::FileRow::kName, 256), "ZERO.TXT");
    EXPECT_TRUE(grail::DescriptionMissing(zero.Text(grail::FileRow::kDescription, 61).c_str()));
    const grail::StampDate none = grail::DecodeTimeStamp(zero.UInt32(grail::FileRow::kUploaded));
    EXPECT_EQ(none.year, 0u);
    EXPECT_EQ(none.month, 1);
    EXPECT_EQ(none.day, 0);
    const grail::Record late = AsRecord((*rows)[1]);
    EXPECT_EQ(late.Int16(grail::FileRow::kDownloads), 300);
    EXPECT_EQ(grail::CaseName(late.Text(grail::FileRow::kUploaderSecond, 21)), "Van Der Berg");
    EXPECT_TRUE(grail::DescriptionMissing(late.Text(grail::FileRow::kDescription, 61).c_str()));
    const grail::StampDate december =
        grail::DecodeTimeStamp(late.UInt32(grail::FileRow::kUploaded));
    EXPECT_EQ(december.year, 1996u);
    EXPECT_EQ(december.month, 12);
    EXPECT_EQ(december.day, 30);
    const grail::Record february = AsRecord((*rows)[2]);
    EXPECT_FALSE(
        grail::DescriptionMissing(february.Text(grail::FileRow::kDescription, 61).c_str()));
    EXPECT_EQ(february.Text(grail::FileRow::kUploaderFirst, 21), "Dova");
    EXPECT_EQ(grail::DecodeTimeStamp(february.UInt32(grail::FileRow::kUploaded)).month, 2);
    EXPECT_EQ(grail::DecodeTimeStamp(february.UInt32(grail::FileRow::kUploaded)).day, 14);

    grail::FormatItem(item, sizeof item, grail::kUserRecord, 4);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(client.AnswerSize(), grail::UserRow::kSize);
    EXPECT_EQ(grail::CaseName(grail::HeldRecord(client).Text(grail::UserRow::kSecond, 21)),
              "O'neil");
    client.ReleaseAnswer();

    rows = ReadRows(client, grail::kMailUsers, grail::MailLinkRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kFirst), 2);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kSender), 1);

    std::string toUser = grail::kMailList;
    grail::FormatItem(item, sizeof item, grail::kMailToUser, 1);
    toUser += item;
    rows = ReadRows(client, toUser.c_str(), grail::MailLinkRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kFirst), 2);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kSender), 12);

    grail::FormatItem(item, sizeof item, grail::kMailRecord, 1);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    const grail::Record mail = grail::HeldRecord(client);
    EXPECT_EQ(mail.Int32(grail::MailRecord::kRecipientId), 2);
    EXPECT_EQ(grail::CaseName(mail.Text(grail::MailRecord::kRecipientFirst, 21)), "Divu-Lena");
    EXPECT_EQ(mail.Int32(grail::MailRecord::kSenderId), 1);
    EXPECT_EQ(grail::CaseName(mail.Text(grail::MailRecord::kSenderFirst, 21)), "\xD6sten");
    const grail::StampDate sent = grail::DecodeTimeStamp(mail.UInt32(grail::MailRecord::kSent));
    EXPECT_EQ(sent.year, 1996u);
    EXPECT_EQ(sent.month, 3);
    EXPECT_EQ(sent.day, 12);
    EXPECT_EQ(grail::DecodeTimeStamp(mail.UInt32(grail::MailRecord::kReceived)).day, 13);
    EXPECT_EQ(mail.Text(grail::MailRecord::kSubject), "Meeting");
    client.ReleaseAnswer();

    grail::FormatItem(item, sizeof item, grail::kMailBody, 2);
    client.Request(item);
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(grail::HeldRecord(client).Text(0), "Thanks.\n");
    client.ReleaseAnswer();

    EXPECT_TRUE(client.errors.empty());
}

// A peer that is not Grail: its answers are read no further than their
// blocks, and what is no frame ends the wait like the end of the conversation.
TEST_F(CollectorTest, PeerThatLiesOrBabblesIsReadNoFurtherThanItsBlocks) {
    using win::dde::Frame;
    using win::dde::FrameKind;
    kivtest::FakeDdePeer peer([](const Frame& frame, const kivtest::PeerWrite& write) {
        if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
        if (frame.kind != FrameKind::Request) return;
        if (frame.item == grail::kUserList) {
            // A count of two billion rows over a block of one row and a bit.
            std::string part("\x00\x94\x35\x77", 4);
            part += std::string("\x05\0\0\0Huge", 8) + std::string(38, '\0') + "tail";
            write(kivtest::DataFrame(frame.item, 0, part));
        } else if (frame.item == "CONFERENCE 1 ID==1") {
            // A record of three bytes where forty-six are read.
            write(kivtest::DataFrame(frame.item, 0, "Abc"));
        } else {
            static const char kJunk[] = "\x10\0\0\0 this is not a frame at all";
            write(std::string(kJunk, sizeof kJunk - 1));
        }
    });
    CollectorClient client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);

    std::vector<int32_t> ids;
    ASSERT_TRUE(grail::ReadRowList(client, grail::kUserList, grail::UserRow::kSize,
                                   [&](const grail::Record& row) { ids.push_back(row.Int32(0)); }));
    EXPECT_EQ(ids, (std::vector<int32_t>{5}));

    client.Request("CONFERENCE 1 ID==1");
    ASSERT_NE(client.answer, nullptr);
    EXPECT_EQ(client.AnswerSize(), 3u);
    const grail::Record record = grail::HeldRecord(client);
    EXPECT_EQ(record.Text(0, 61), "Abc");
    EXPECT_EQ(record.Int32(grail::UserRow::kId), 0) << "four bytes are not there";
    EXPECT_EQ(record.Text(grail::UserRow::kFirst, 21), "");
    client.ReleaseAnswer();
    EXPECT_TRUE(client.errors.empty());

    client.Request(grail::kConferenceList);
    EXPECT_EQ(client.answer, nullptr);
    EXPECT_EQ(client.serverWindow, 0);
    EXPECT_EQ(client.errors.size(), 1u);
}

// The real dialog, as the user sees it while Grail is slow.
TEST_F(CollectorTest, TimeoutDialogShowsWhileTheWaitLasts) {
    WriteIni("[KIV]\nTimeout=0\n");
    ASSERT_TRUE(StartServer({"--delay-ms", "300"}));
    CollectorClient client;
    client.Open();
    ASSERT_NE(client.serverWindow, 0);

    struct Seen {
        bool visible = false;
        std::string caption, text, estimate, cancel;
        QSize size, expected;
    } seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<warning*>(top);
            if (dialog == nullptr || !dialog->isVisible() || seen.visible) continue;
            seen.visible = true;
            seen.caption = kivui::FromQt(dialog->windowTitle());
            char text[300];
            dialog->GetDlgItemText(kWarningTextId, text, sizeof text);
            seen.text = text;
            dialog->GetDlgItemText(kWarningEstimateId, text, sizeof text);
            seen.estimate = text;
            dialog->GetDlgItemText(kivui::IDCANCEL, text, sizeof text);
            seen.cancel = text;
            seen.size = dialog->size();
            seen.expected = dialog->MapDialogRect(0, 0, 255, 86).size();
            EXPECT_NE(dialog->GetDlgItem(kWarningPictureId), nullptr);
            const QPixmap shot = dialog->grab();
            shot.save(QString(KIV_SCREENSHOT_DIR "/grail_warning.png"));
        }
    });
    look.start();
    client.Request(grail::kConferenceList);
    look.stop();
    ASSERT_NE(client.answer, nullptr);
    client.ReleaseAnswer();

    ASSERT_TRUE(seen.visible);
    EXPECT_EQ(seen.caption, "Kiv Collect");
    EXPECT_EQ(seen.text, GrailString(kTimeoutString));
    EXPECT_EQ(seen.text.substr(0, 34), "Grail is not respondning on time. ");
    EXPECT_EQ(seen.estimate, "Kiv is measuring the DDE Timeout required...");
    EXPECT_EQ(seen.cancel, "Cancel");
    EXPECT_EQ(seen.size, seen.expected);
    EXPECT_GT(lastMeasured, 0u);
    // Gone once the answer is in.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<warning*>(top);
        EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
    }
}

TEST_F(CollectorTest, CancelInTheTimeoutDialogEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CollectorClient client;
            warning dialog(&client, kTimeoutString);
            dialog.Create();
            dialog.SendCommand(kivui::IDCANCEL);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CollectorTest, BlockThatCannotBeLockedIsNoAnswer) {
    kivui::MessageBoxRecorder boxes;
    CollectorClient client;
    client.Open();
    client.moreToCome = 1;
    client.DdeMessage(win::WM_DDE_DATA, 0, win::MAKELPARAM(0, 0));
    EXPECT_EQ(client.answer, nullptr);
    EXPECT_EQ(client.moreToCome, 0);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Can't lock global memory!");
    EXPECT_EQ(boxes.Calls()[0].caption, "Internal error");
    EXPECT_EQ(boxes.Calls()[0].style & win::MB_ICONMASK, win::MB_ICONINFORMATION);
}

}  // namespace

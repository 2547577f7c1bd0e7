// The Grail client with the collector's rules against grail-server: the
// conversation, the waits and their notice, the refusals, and every item the
// suite sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "collect/client.h"
#include "collect/resources.h"
#include "grail/rows.h"
#include "grail/timeout_dialog.h"
#include "platform/ui/hooks.h"
#include "platform/ui/text.h"
#include "settings/settings.h"
#include "testing/fake_dde_peer.h"

namespace {

using grailtest::AsRecord;
using grailtest::FetchRecord;
using grailtest::GrailClientTest;
using grailtest::ReadRows;

// The client as the collector's window has it (collect::CollectorPolicy),
// with the reports kept instead of shown.
class CollectorClient : public grail::GrailClient {
  public:
    // Both callbacks capture this, so the object has to stay at the address where it was built.
    // They also write to errors and lockFailures, which are constructed after the base class, so
    // they may run only once construction is over.
    CollectorClient()
        : GrailClient(nullptr,
                      collect::CollectorPolicy([this](uint8_t code) { errors.push_back(code); },
                                               [this] { ++lockFailures; })) {}

    // A DDE message as the DDE layer delivers it.
    void Deliver(uint16_t message, uint32_t lParam) {
        // Hands the message straight to the client's handler without passing through a peer, so a
        // test can present a message that grail-server would not send.
        static_cast<win::DdeWindow&>(*this).DdeMessage(message, 0, lParam);
    }

    // Report codes in the order they came. Tests compare the whole list, so a repeated or
    // additional report fails them as surely as a missing one.
    std::vector<int> errors;
    // Kept apart from errors: a block that cannot be locked is counted here and adds no code to
    // the list.
    int lockFailures = 0;
};

using CollectorTest = GrailClientTest;

// Both readers of the key must agree on each case: the client and settings::ReadDdeTimeout. For a
// value that is too large, 4294967396 is 2^32 + 100, so keeping its low 32 bits would give a wait
// of 100 ms, while the largest wait, 4294967295, is expected.
TEST_F(CollectorTest, TimeoutComesFromKivIni) {
    for (const grailtest::TimeoutCase& c : grailtest::kTimeoutCases) {
        // Written before the client exists, so the value is in place whichever step of its start
        // reads it. A new client for each case keeps the value of the case before out of the
        // result.
        WriteIni(c.ini);
        CollectorClient client;
        client.Open();
        EXPECT_EQ(client.Timeout(), c.timeout) << c.ini;
        EXPECT_EQ(settings::ReadDdeTimeout(), c.timeout) << c.ini;
        EXPECT_FALSE(client.Connected()) << "no server runs";
    }
}

// An overlong value is cut, not rejected: of 300 characters the first 254 come back. A missing key
// reads as the empty string, and an empty password is one that Client::Password does not send.
TEST_F(CollectorTest, GrailPassIsReadUpTo254Characters) {
    EXPECT_EQ(settings::Read(settings::collector::kGrailPass), "");
    WriteIni("[KIV]\nGrailPass=" + std::string(300, 'p') + "\n");
    EXPECT_EQ(settings::Read(settings::collector::kGrailPass), std::string(254, 'p'));
}

// The same server is reached both ways. The variable KIV_NETDDE_PORT and the --netdde argument
// carry the same port, and SERVER1 is mapped to the loopback address, so the network case needs no
// second computer.
TEST_F(CollectorTest, InitiateNamesLocalAndNetworkGrail) {
    const uint16_t port = kivtest::FreePort();
    kivtest::ScopedEnv portEnv("KIV_NETDDE_PORT", std::to_string(port));
    kivtest::ScopedEnv hosts("KIV_NETDDE_HOSTS", "SERVER1=127.0.0.1");
    ASSERT_TRUE(StartServer({"--netdde", "127.0.0.1:" + std::to_string(port), "--open-board"}));

    struct Case {
        const char* ini;
        const char* logged;
    };
    // An empty NetDDE gives application GRAIL and topic GRAIL. A computer name gives the
    // application \\SERVER1\ndde$ and the topic GRAIL$; the literals double each backslash.
    const Case cases[] = {
        {"[KIV]\nNetDDE=\n", "initiate: GRAIL GRAIL"},
        {"[KIV]\nNetDDE=SERVER1\n", "initiate: \\\\SERVER1\\ndde$ GRAIL$"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        CollectorClient client;
        client.Open();
        ASSERT_TRUE(client.Connected()) << c.ini;
        // The server is a process of its own, so its log line may arrive a little after the client
        // sees the connection; hence a wait instead of a single look.
        EXPECT_TRUE(server.WaitForLines(c.logged, 1)) << server.Output(0);
        const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
        ASSERT_TRUE(rows.has_value()) << c.ini;
        EXPECT_EQ(rows->size(), 3u);
        // Ending the conversation on purpose takes effect before the call returns and is not
        // reported as an error, unlike a server that goes away by itself.
        client.EndConversation();
        EXPECT_FALSE(client.Connected());
        EXPECT_TRUE(client.errors.empty());
    }
    // Nobody on another computer: no conversation.
    WriteIni("[KIV]\nNetDDE=SERVER2\n");
    // SERVER2 is not among the mapped hosts, and the port is now a fresh one. The server started
    // above still runs, so a client that fell back to the local Grail would show up here as
    // connected.
    kivtest::ScopedEnv otherPort("KIV_NETDDE_PORT", std::to_string(kivtest::FreePort()));
    CollectorClient lonely;
    lonely.Open();
    EXPECT_FALSE(lonely.Connected());
}

// A clock the test moves; each read can also move it by a step.
uint32_t fakeNow = 0;
// With 0 the clock stands still until a test sets fakeNow; with 1 it counts its own reads. Both
// variables keep their values from one test to the next, so a test sets them before it installs
// FakeTicks.
uint32_t fakeStep = 0;
// Steps first and returns afterwards: from fakeNow 0 with a step of 1, the first read gives 1 and
// the second 2.
uint32_t FakeTicks() {
    fakeNow += fakeStep;
    return fakeNow;
}

// Ties a flag to the life of the notice: true from construction until the client destroys it. The
// flag is held by reference and must outlive the notice. Inside the constructor the name means the
// parameter, which refers to the same bool as the member.
struct RecordedNotice : grail::TimeoutNotice {
    explicit RecordedNotice(bool& shown) : shown(shown) { shown = true; }
    ~RecordedNotice() override { shown = false; }
    bool& shown;
};

// Even a timeout of 0 starts a wait, and the notice appears on its first look at the clock. The
// server holds its answer back for 150 ms so that this look happens before there is anything to
// receive.
TEST_F(CollectorTest, TimeoutZeroShowsTheDialogInTheFirstRound) {
    WriteIni("[KIV]\nTimeout=0\n");
    ASSERT_TRUE(StartServer({"--delay-ms", "150"}));
    CollectorClient client;
    client.Open();
    ASSERT_TRUE(client.Connected());

    // The fake clock goes in after Open, so reads made while connecting cannot shift the count.
    // The wait then starts at 1, and the first round reads 2: 2 - 1 = 1 ms has gone, past the
    // timeout of 0.
    fakeNow = 0;
    fakeStep = 1;
    grail::SetTickSource(FakeTicks);
    std::vector<uint32_t> shownAt;
    bool shown = false;
    // Called at the moment the notice is due, so fakeNow still holds the reading that made it due.
    grail::SetTimeoutNoticeFactory([&](kivui::TWindow*, const char*) {
        shownAt.push_back(fakeNow);
        return std::make_unique<RecordedNotice>(shown);
    });
    ASSERT_TRUE(client.Request(grail::kUserList).ok());
    client.ReleaseAnswer();
    // Read 1 is the start of the wait, read 2 the first round's look.
    ASSERT_EQ(shownAt.size(), 1u);
    EXPECT_EQ(shownAt[0], 2u);
    EXPECT_FALSE(shown) << "the dialog goes with the end of the wait";
}

// Runs on the real clock with no kiv.ini written, so the default of 3000 ms applies against a
// delay of 50 ms.
TEST_F(CollectorTest, NoDialogWhileGrailAnswersInTime) {
    ASSERT_TRUE(StartServer({"--delay-ms", "50"}));
    CollectorClient client;
    client.Open();
    int notices = 0;
    // The factory just counts. When the test passes it is not called, so its empty pointer never
    // reaches the client.
    grail::SetTimeoutNoticeFactory([&](kivui::TWindow*, const char*) {
        ++notices;
        return std::unique_ptr<grail::TimeoutNotice>();
    });
    const auto rows = ReadRows(client, grail::kUserList, grail::UserRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(notices, 0);
}

// Traces two slow requests on a clock moved by hand. In the first, the wait starts at 1000, the
// clock jumps to 4001, the dialog appears, and the answer is taken at 6251, so 6251 - 4001 = 2250
// ms is measured. The second runs the same way from 6251. The real delay of 150 ms leaves the
// event loop time to fire both timers before the answer comes.
TEST_F(CollectorTest, DialogTextsMeasureTheTimeoutNeeded) {
    ASSERT_TRUE(StartServer({"--delay-ms", "150"}));
    CollectorClient client;
    client.Open();
    ASSERT_EQ(client.Timeout(), 3000u);

    fakeNow = 1000;
    fakeStep = 0;
    grail::SetTickSource(FakeTicks);
    std::vector<std::string> estimates;
    bool shown = false;
    // The dialog is shown once the clock has passed the timeout; it then
    // stays for 2250 ms of the test's clock until Grail's answer comes.
    grail::SetTimeoutNoticeFactory([&](kivui::TWindow*, const char* estimate) {
        estimates.push_back(estimate);
        const uint32_t shownAt = fakeNow;
        // Captures shownAt by value, since the timer fires after the factory has returned and its
        // locals are gone.
        QTimer::singleShot(0, [shownAt] { fakeNow = shownAt + 2250; });
        return std::make_unique<RecordedNotice>(shown);
    });
    for (int request = 0; request < 2; ++request) {
        const uint32_t start = fakeNow;
        // A timer of 0 ms fires when the event loop next runs, which is inside Request. The wait
        // has then already noted its start; setting fakeNow here directly would move the start as
        // well, and no time would seem to pass.
        QTimer::singleShot(0, [start] { fakeNow = start + 3001; });
        ASSERT_TRUE(client.Request(grail::kConferenceList).ok());
        client.ReleaseAnswer();
        EXPECT_EQ(grail::lastMeasured, 2250u);
    }
    // The first text has no number because the fixture sets lastMeasured to 0. The second adds the
    // time measured by the first request to the timeout in force: 3000 + 2250 = 5250.
    ASSERT_EQ(estimates.size(), 2u);
    EXPECT_EQ(estimates[0], "Kiv is measuring the DDE Timeout required...");
    EXPECT_EQ(estimates[1], "You may adjust DDE Timeout to at least 5250 ms");
}

// Seven users in parts of 3 make parts of 3, 3 and 1 rows. The test walks them by hand with
// Request and NextPart, to look at the memory block and the item's atom between the steps that
// ReadRowList would hide.
TEST_F(CollectorTest, ThreePartsAreAcknowledgedAndReleased) {
    ASSERT_TRUE(StartServer({"--part-rows", "3"}));
    CollectorClient client;
    client.Open();
    base::Result<grail::Record> part = client.Request(grail::kUserList);
    ASSERT_TRUE(part.ok());
    // Noted while the answer is held, so the atom can be looked up again after ReleaseAnswer.
    const win::ATOM item = client.ItemAtom();

    std::vector<int32_t> ids;
    std::vector<bool> more;
    for (;;) {
        more.push_back(client.MoreToCome());
        const grail::RowPart rows(*part);
        for (uint32_t i = 0; i < rows.Rows(grail::UserRow::kSize); ++i) {
            // The id is copied out at once, because the next call of NextPart frees the block that
            // the row lies in.
            ids.push_back(rows.Row(i, grail::UserRow::kSize).Int32(grail::UserRow::kId));
        }
        if (!client.MoreToCome()) break;
        // The handle must be fetched before NextPart, after which HeldBlock refers to the new
        // part. GlobalSize gives 0 for a handle that no longer names a block, which is how the
        // test sees that it was freed.
        const win::HGLOBAL held = client.HeldBlock();
        part = client.NextPart();
        ASSERT_TRUE(part.ok());
        // The part before was freed when this one arrived.
        EXPECT_EQ(win::GlobalSize(held), 0u);
    }
    EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 12}));
    EXPECT_TRUE(server.WaitForLines("ack: USER 0,17,19", 2));
    // The wait above shows that at least two acknowledgements came; this count shows that there
    // was no third. The last part is not acknowledged.
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "ack: "), 2);

    // No further part arrives to push the last block out, so it stays allocated until the caller
    // releases the answer.
    const win::HGLOBAL last = client.HeldBlock();
    EXPECT_GT(win::GlobalSize(last), 0u);
    client.ReleaseAnswer();
    EXPECT_EQ(win::GlobalSize(last), 0u);
    EXPECT_FALSE(client.MoreToCome());
    char name[64];
    EXPECT_EQ(win::GlobalGetAtomName(item, name, sizeof name), 0u) << "the item's atom is deleted";
    EXPECT_TRUE(client.errors.empty());
}

// The list read follows Password on the same conversation. It shows that the conversation still
// works, and it gives a command sent before it the time to reach the server's log.
TEST_F(CollectorTest, EmptyPasswordSendsNothing) {
    ASSERT_TRUE(StartServer());
    CollectorClient client;
    client.Open();
    client.Password("");
    const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 0);
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::None);
}

// After a refused password the client stays refused: Refused() remains true, and each request
// fails with a report of its own. One report for the password and two for the requests make the
// three 17s.
TEST_F(CollectorTest, WrongPasswordIsReportedForItselfAndEveryLaterRequest) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    CollectorClient client;
    client.Open();
    client.Password("guess");
    // The collector deals with Grail's acknowledgement before Password returns.
    EXPECT_EQ(client.errors, (std::vector<int>{17}));
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Refused);
    for (int request = 0; request < 2; ++request) {
        EXPECT_FALSE(client.Request(grail::kConferenceList).ok());
    }
    // Grail's late refusals of those requests add no further reports.
    Idle(200);
    EXPECT_EQ(client.errors, (std::vector<int>{17, 17, 17}));
    EXPECT_TRUE(client.Refused());
    // The password reached Grail, but never its log.
    EXPECT_EQ(server.Output(0).find("guess"), std::string::npos);
}

// Contrast to the wrong password: refusing one item spoils that request alone. Code 3 is reported
// once, the refusal is then forgotten, and the conversation stays usable.
TEST_F(CollectorTest, OtherRefusalIsReportedOnceAndTheNextRequestGoesOut) {
    ASSERT_TRUE(StartServer({"--password", "Secret"}));
    CollectorClient client;
    client.Open();
    client.Password("Secret");
    EXPECT_TRUE(client.errors.empty());
    EXPECT_EQ(client.LastExecute(), grail::ExecuteState::Acknowledged);

    EXPECT_FALSE(client.Request("NOSUCHTABLE 0").ok());
    EXPECT_EQ(client.errors, (std::vector<int>{3}));
    EXPECT_FALSE(client.Refused()) << "forgotten once reported";
    // The failed request leaves its item atom behind for now, as there is no answer whose release
    // would delete it.
    EXPECT_NE(win::GlobalFindAtom("NOSUCHTABLE 0"), 0);
    const auto rows = ReadRows(client, grail::kConferenceList, grail::ConferenceRow::kSize);
    ASSERT_TRUE(rows.has_value());
    // The atom of the request that got no answer went with the next request.
    EXPECT_EQ(win::GlobalFindAtom("NOSUCHTABLE 0"), 0);
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ(client.errors, (std::vector<int>{3}));
}

// Brackets, parentheses and line breaks would change the command that carries the password, so the
// client refuses them itself, with the same code 17 and the same refused state as a refusal by
// Grail. Each password gets a new client because that state persists.
TEST_F(CollectorTest, PasswordThatWouldCloseTheCommandIsNotSent) {
    ASSERT_TRUE(StartServer());
    for (const char* password : {"a)][drop(all", "x]", "[y", "p(q", "line\nbreak"}) {
        CollectorClient client;
        client.Open();
        client.Password(password);
        EXPECT_EQ(client.errors, (std::vector<int>{17})) << password;
        EXPECT_TRUE(client.Refused()) << password;
    }
    // A password at the longest that fits is sent; one more character is not.
    CollectorClient longest;
    longest.Open();
    // Of the command's buffer, 1 byte is for the closing zero and 12 are taken by the text around
    // the password. With a size of N, N - 13 characters are sent and N - 12 are refused.
    longest.Password(std::string(grail::kPasswordCommandSize - 1 - 12, 'p').c_str());
    EXPECT_TRUE(longest.errors.empty());
    CollectorClient tooLong;
    tooLong.Open();
    tooLong.Password(std::string(grail::kPasswordCommandSize - 12, 'p').c_str());
    EXPECT_EQ(tooLong.errors, (std::vector<int>{17}));
    // The one command is that of the longest password. The five passwords in the loop and the one
    // that is too long left no trace at the server.
    EXPECT_EQ(kivtest::CountLines(server.Output(0), "execute:"), 1);
}

// With no server running, neither Request nor NextPart may wait for the timeout. The limit of 1000
// ms lies well below the default of 3000, so a wait would be noticed. The two calls together leave
// a single report, code 0.
TEST_F(CollectorTest, RequestsWithoutConversationEndAtOnce) {
    CollectorClient client;
    client.Open();
    ASSERT_FALSE(client.Connected());
    QElapsedTimer clock;
    clock.start();
    const base::Result<grail::Record> answer = client.Request(grail::kConferenceList);
    EXPECT_FALSE(client.NextPart().ok());
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message, "no conversation with Grail");
    EXPECT_EQ(client.errors, (std::vector<int>{0}));
}

// A list read ahead (each part acknowledged before its rows are read) hands
// over the same rows in the same order, and Grail sees the same messages:
// one acknowledgement for every part but the last.
TEST_F(CollectorTest, PartsAcknowledgedAheadComeAsTheyDoOtherwise) {
    // One row to a part turns the seven users into seven parts, so each reading gives six
    // acknowledgements.
    ASSERT_TRUE(StartServer({"--part-rows", "1"}));
    CollectorClient client;
    client.Open();
    std::vector<int32_t> inTurn, ahead;
    ASSERT_TRUE(grail::ReadRowList(client, grail::kUserList, grail::UserRow::kSize,
                                   [&](const grail::Record& row) {
                                       inTurn.push_back(row.Int32(grail::UserRow::kId));
                                   })
                    .ok());
    // Lets the first reading's six lines arrive before the second starts, so the later total of 12
    // is six from each.
    ASSERT_TRUE(server.WaitForLines("ack: USER 0,17,19", 6));
    ASSERT_TRUE(grail::ReadRowListAhead(client, grail::kUserList, grail::UserRow::kSize,
                                        [&](const grail::Record& row) {
                                            ahead.push_back(row.Int32(grail::UserRow::kId));
                                        })
                    .ok());
    EXPECT_EQ(inTurn, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 12}));
    EXPECT_EQ(ahead, inTurn);
    EXPECT_TRUE(server.WaitForLines("ack: USER 0,17,19", 12));
    const std::string log = server.Output(200);
    // Counted again after the wait, since WaitForLines alone would also accept a thirteenth line,
    // such as an acknowledgement of a last part.
    EXPECT_EQ(kivtest::CountLines(log, "ack: "), 12) << log;
    // One request for each reading: the later parts are drawn by acknowledgements, not by asking
    // for the item again.
    EXPECT_EQ(kivtest::CountLines(log, "request: USER 0,17,19"), 2) << log;
    EXPECT_FALSE(client.MoreToCome());
    EXPECT_EQ(client.HeldBlock(), 0u) << "the answer was released";
    EXPECT_TRUE(client.errors.empty());
}

// The server dies while the client holds a part that promises more. NextPart must then fail
// because the conversation is over, and the loss is reported once; the test leaves open which code
// it carries.
TEST_F(CollectorTest, GrailStoppedInTheMiddleOfAnAnswer) {
    ASSERT_TRUE(StartServer({"--part-rows", "1"}));
    CollectorClient client;
    client.Open();
    ASSERT_TRUE(client.Request(grail::kUserList).ok());
    // Needed for the case: without a further part due, NextPart would have nothing to wait for and
    // the kill would prove nothing.
    ASSERT_TRUE(client.MoreToCome());
    server.Kill();
    EXPECT_FALSE(client.NextPart().ok());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.errors.size(), 1u);
    // Later requests end at once.
    EXPECT_FALSE(client.Request(grail::kUserList).ok());
}

// A block that cannot be locked, arriving while a list is read: it is no
// answer, counts as the last part, and is reported through the policy.
TEST_F(CollectorTest, BlockThatCannotBeLockedIsNoAnswer) {
    // Single-row parts make sure that more is due after the first, so the client is in the middle
    // of a list when the bad message comes.
    ASSERT_TRUE(StartServer({"--part-rows", "1"}));
    CollectorClient client;
    client.Open();
    ASSERT_TRUE(client.Request(grail::kUserList).ok());
    ASSERT_TRUE(client.MoreToCome());
    const win::HGLOBAL held = client.HeldBlock();
    // The low word of lParam, where a DDE data message carries its block, is 0, which names no
    // block.
    client.Deliver(win::WM_DDE_DATA, win::MAKELPARAM(0, 0));
    EXPECT_EQ(win::GlobalSize(held), 0u) << "the part before, which wanted more, is freed";
    EXPECT_FALSE(client.MoreToCome());
    EXPECT_EQ(client.lockFailures, 1);
    EXPECT_FALSE(client.NextPart().ok()) << "nothing further is asked for";
    // The failure went to lockFailures alone; neither the bad block nor the NextPart after it adds
    // an error code.
    EXPECT_TRUE(client.errors.empty());
}

// ---- The items, one test each, read with the column widths of items.h -------

class GrailItem : public GrailClientTest {
  protected:
    // A failed ASSERT here leaves SetUp early, and gtest then skips the test body but still runs
    // TearDown. The server has to be up before Open, which is why the client is built here and not
    // as a plain member.
    void SetUp() override {
        GrailClientTest::SetUp();
        ASSERT_TRUE(StartServer({"--part-rows", "3"}));
        client.emplace();
        client->Open();
        ASSERT_TRUE(client->Connected());
    }
    void TearDown() override {
        // Empty when SetUp stopped before making the client.
        if (client) {
            EXPECT_TRUE(client->errors.empty());
        }
        // The client goes before the fixture stops the server, so its conversation is closed while
        // Grail is still there to hear it.
        client.reset();
        GrailClientTest::TearDown();
    }

    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // On failure an empty list comes back, so callers check the size with ASSERT before they index
    // it.
    std::vector<std::string> Rows(const char* format, int32_t id, uint32_t recordSize) {
        char item[grail::kItemSize];
        grail::FormatItem(item, sizeof item, format, id);
        auto rows = ReadRows(*client, item, recordSize);
        EXPECT_TRUE(rows.has_value()) << item;
        return rows.value_or(std::vector<std::string>{});
    }
    // Returns its own copy of the bytes, already detached from the DDE block. AsRecord receives
    // just a pointer and a length, so callers reading several fields keep the string in a
    // variable. Inside these tests the bare name Record means this method, hence grail::Record for
    // the type.
    std::string Record(const char* format, int32_t id) {
        auto record = FetchRecord(*client, format, id);
        EXPECT_TRUE(record.has_value()) << format << " " << id;
        return record.value_or(std::string{});
    }

    // An optional, so that SetUp and TearDown decide when the client is made and destroyed
    // relative to the server.
    std::optional<CollectorClient> client;
};

TEST_F(GrailItem, SubjectsOfConference) {
    // A conference without subjects: one part with the count 0.
    char item[grail::kItemSize];
    // Asks with Request instead of Rows, because a joined list could not tell an answer with the
    // count 0 from other empty results.
    grail::FormatItem(item, sizeof item, grail::kSubjectsOfConference, 2);
    const base::Result<grail::Record> empty = client->Request(item);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(grail::RowPart(*empty).Count(), 0);
    EXPECT_FALSE(client->MoreToCome());
    client->ReleaseAnswer();

    // Five subjects in parts of 3 and 2, in answer order.
    std::vector<std::string> names;
    for (const std::string& row : Rows(grail::kSubjectsOfConference, 1, grail::SubjectRow::kSize)) {
        // Conference 1 is the one asked for, and each row repeats its id.
        EXPECT_EQ(AsRecord(row).Int32(grail::SubjectRow::kConferenceId), 1);
        names.push_back(AsRecord(row).Text(grail::SubjectRow::kName, grail::kSubjectNameWidth));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Welcome", "Rules", "Chat", "Help", "Misc"}));
}

TEST_F(GrailItem, MessagesOfSubject) {
    const auto rows = Rows(grail::kMessagesOfSubject, 1, grail::MessageLinkRow::kSize);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(AsRecord(rows[0]).Int32(grail::MessageLinkRow::kNext), 9);
    // The link is a signed 32-bit value, so -1 comes back as a negative number.
    EXPECT_EQ(AsRecord(rows[1]).Int32(grail::MessageLinkRow::kNext), -1);
}

TEST_F(GrailItem, MessageRecord) {
    using grail::MessageRecord;
    const std::string bytes = Record(grail::kMessageRecord, 9);
    const grail::Record message = AsRecord(bytes);
    EXPECT_EQ(message.Int32(MessageRecord::kId), 9);
    EXPECT_EQ(message.Int32(MessageRecord::kNext), 8);
    EXPECT_EQ(message.Int32(MessageRecord::kRecipientId), 1);
    // Text arrives in a single-byte Windows code page, where \xD6 is an O with two dots. A hex
    // escape takes in all the hex digits that follow it; it ends here because S is not one. A name
    // continuing with A to F would need its literal split.
    EXPECT_EQ(message.Text(MessageRecord::kRecipientFirst, grail::kNamePartWidth), "\xD6STEN");
    EXPECT_EQ(message.Text(MessageRecord::kRecipientSecond, grail::kNamePartWidth), "LIND\xC9N");
    EXPECT_EQ(message.Text(MessageRecord::kRecipientThird, grail::kThirdNameWidth), "osten");
    EXPECT_EQ(message.Int32(MessageRecord::kSenderId), 2);
    EXPECT_EQ(message.Text(MessageRecord::kSenderFirst, grail::kNamePartWidth), "DIVU-LENA");
    EXPECT_EQ(message.Text(MessageRecord::kSenderSecond, grail::kNamePartWidth), "\xC5KESSON");
    // Column 13 has no width of its own: the collector reads it to its zero.
    EXPECT_EQ(message.Text(MessageRecord::kSenderThird), "divu");

    // A message to all from an unknown sender.
    const std::string toAll = Record(grail::kMessageRecord, 7);
    // A recipient id of -2 stands for everyone, and the name beside it is empty, so a reader has
    // to go by the id.
    EXPECT_EQ(AsRecord(toAll).Int32(MessageRecord::kRecipientId), -2);
    EXPECT_EQ(AsRecord(toAll).Text(MessageRecord::kRecipientFirst, grail::kNamePartWidth), "");
}

TEST_F(GrailItem, MessageBody) {
    // A body has no columns: it is read from offset 0 up to its closing zero. The temporary string
    // lives until the end of this expression, long enough for Text.
    EXPECT_EQ(AsRecord(Record(grail::kMessageBody, 9)).Text(0), "Hej \xD6sten\n");
}

TEST_F(GrailItem, LibrariesOfConference) {
    const auto rows = Rows(grail::kLibrariesOfConference, 3, grail::LibraryRow::kSize);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(AsRecord(rows[0]).Byte(grail::LibraryRow::kWritable), 1);
    EXPECT_EQ(AsRecord(rows[0]).Text(grail::LibraryRow::kName, grail::kLibraryNameWidth),
              "Uploads");
    EXPECT_EQ(AsRecord(rows[1]).Text(grail::LibraryRow::kPath, grail::kPathWidth),
              "C:\\VURUD\\ARCHIVE");
}

TEST_F(GrailItem, LibraryRecord) {
    using grail::LibraryRecord;
    // Library 2 is the second row of conference 3 in the list test. Name and path must match there
    // and here, although the list row and the single record have separate layouts.
    const std::string bytes = Record(grail::kLibraryRecord, 2);
    const grail::Record library = AsRecord(bytes);
    EXPECT_EQ(library.Int32(LibraryRecord::kConferenceId), 3);
    EXPECT_EQ(library.Text(LibraryRecord::kName, grail::kLibraryNameWidth), "Archive");
    EXPECT_EQ(library.Text(LibraryRecord::kPath, grail::kPathWidth), "C:\\VURUD\\ARCHIVE");
}

TEST_F(GrailItem, ConferenceName) {
    EXPECT_EQ(AsRecord(Record(grail::kConferenceName, 3))
                  .Text(grail::ConferenceNameRecord::kName, grail::kConferenceNameWidth),
              "Files");
}

TEST_F(GrailItem, FilesOfLibrary) {
    using grail::FileRow;
    const auto rows = Rows(grail::kFilesOfLibrary, 1, FileRow::kSize);
    ASSERT_EQ(rows.size(), 3u);
    const grail::Record zero = AsRecord(rows[0]);
    // Signed 16 bits: a negative count must stay -2 and not turn into 65534.
    EXPECT_EQ(zero.Int16(FileRow::kDownloads), -2);
    EXPECT_LT(zero.Int32(FileRow::kUploaderId), 0);
    EXPECT_EQ(zero.Int32(FileRow::kFileSize), 1000);
    EXPECT_EQ(zero.Text(FileRow::kName, grail::kFileNameWidth), "ZERO.TXT");
    EXPECT_TRUE(grail::DescriptionMissing(
        zero.Text(FileRow::kDescription, grail::kDescriptionWidth).c_str()));
    // This stamp decodes to year 0, month 1, day 0. Months count from 1 and so are not 0 even
    // here; a check for an empty date has to look at the year or the day.
    const grail::StampDate none = grail::DecodeTimeStamp(zero.UInt32(FileRow::kUploaded));
    EXPECT_EQ(none.year, 0u);
    EXPECT_EQ(none.month, 1);
    EXPECT_EQ(none.day, 0);

    const grail::Record late = AsRecord(rows[1]);
    // 300 does not fit in one byte, so this value shows that both bytes of the column are read.
    EXPECT_EQ(late.Int16(FileRow::kDownloads), 300);
    // CaseName starts a new capital after a space. The tests below show one after a hyphen as well
    // (Divu-Lena), but none after an apostrophe (O'neil).
    EXPECT_EQ(grail::CaseName(late.Text(FileRow::kUploaderSecond, grail::kNamePartWidth)),
              "Van Der Berg");
    EXPECT_TRUE(grail::DescriptionMissing(
        late.Text(FileRow::kDescription, grail::kDescriptionWidth).c_str()));
    const grail::StampDate december = grail::DecodeTimeStamp(late.UInt32(FileRow::kUploaded));
    EXPECT_EQ(december.year, 1996u);
    EXPECT_EQ(december.month, 12);
    EXPECT_EQ(december.day, 30);

    const grail::Record february = AsRecord(rows[2]);
    EXPECT_FALSE(grail::DescriptionMissing(
        february.Text(FileRow::kDescription, grail::kDescriptionWidth).c_str()));
    EXPECT_EQ(february.Text(FileRow::kUploaderFirst, grail::kNamePartWidth), "Dova");
    EXPECT_EQ(grail::DecodeTimeStamp(february.UInt32(FileRow::kUploaded)).month, 2);
    EXPECT_EQ(grail::DecodeTimeStamp(february.UInt32(FileRow::kUploaded)).day, 14);
}

TEST_F(GrailItem, UserRecord) {
    const std::string bytes = Record(grail::kUserRecord, 4);
    // A single user record has the size of a row in the user list, so UserRow's offsets serve for
    // both.
    EXPECT_EQ(bytes.size(), grail::UserRow::kSize);
    EXPECT_EQ(grail::CaseName(AsRecord(bytes).Text(grail::UserRow::kSecond, grail::kNamePartWidth)),
              "O'neil");
}

TEST_F(GrailItem, MailUsers) {
    // This item has no id to fill in, so it goes to ReadRows directly and not through the
    // formatting in Rows.
    const auto rows = ReadRows(*client, grail::kMailUsers, grail::MailLinkRow::kSize);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kFirst), 2);
    EXPECT_EQ(AsRecord((*rows)[0]).Int32(grail::MailLinkRow::kSender), 1);
}

TEST_F(GrailItem, MailToUser) {
    // The item is the mail list followed by a condition, joined before the id is formatted in. The
    // string stays in a variable because Rows receives a pointer into it.
    const std::string format = std::string(grail::kMailList) + grail::kMailToUser;
    const auto rows = Rows(format.c_str(), 1, grail::MailLinkRow::kSize);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(AsRecord(rows[0]).Int32(grail::MailLinkRow::kFirst), 2);
    EXPECT_EQ(AsRecord(rows[0]).Int32(grail::MailLinkRow::kSender), 12);
}

TEST_F(GrailItem, MailRecord) {
    using grail::MailRecord;
    const std::string bytes = Record(grail::kMailRecord, 1);
    const grail::Record mail = AsRecord(bytes);
    EXPECT_EQ(mail.Int32(MailRecord::kRecipientId), 2);
    EXPECT_EQ(grail::CaseName(mail.Text(MailRecord::kRecipientFirst, grail::kNamePartWidth)),
              "Divu-Lena");
    EXPECT_EQ(mail.Int32(MailRecord::kSenderId), 1);
    // The first letter is the byte \xD6, outside ASCII. It stays a capital while the rest of the
    // name is lowered.
    EXPECT_EQ(grail::CaseName(mail.Text(MailRecord::kSenderFirst, grail::kNamePartWidth)),
              "\xD6sten");
    const grail::StampDate sent = grail::DecodeTimeStamp(mail.UInt32(MailRecord::kSent));
    EXPECT_EQ(sent.year, 1996u);
    EXPECT_EQ(sent.month, 3);
    EXPECT_EQ(sent.day, 12);
    EXPECT_EQ(grail::DecodeTimeStamp(mail.UInt32(MailRecord::kReceived)).day, 13);
    // Read without a width, so the subject runs to its closing zero.
    EXPECT_EQ(mail.Text(MailRecord::kSubject), "Meeting");
}

TEST_F(GrailItem, MailBody) {
    EXPECT_EQ(AsRecord(Record(grail::kMailBody, 2)).Text(0), "Thanks.\n");
}

// A peer that is not Grail: its answers are read no further than their
// blocks, and what is no frame ends the wait like the end of the conversation.
TEST_F(CollectorTest, PeerThatLiesOrBabblesIsReadNoFurtherThanItsBlocks) {
    using win::dde::Frame;
    using win::dde::FrameKind;
    // Plays the server frame by frame: it accepts the conversation, then gives each of three items
    // a different bad answer. Frames of other kinds, such as acknowledgements, get no reply.
    kivtest::FakeDdePeer peer([](const Frame& frame, const kivtest::PeerWrite& write) {
        if (frame.kind == FrameKind::Initiate) write(kivtest::InitiateAck(frame));
        if (frame.kind != FrameKind::Request) return;
        if (frame.item == grail::kUserList) {
            // A count of two billion rows over a block of one row and a bit.
            std::string part("\x00\x94\x35\x77", 4);
            // The count's bytes, low byte first, are 0x77359400, or 2,000,000,000. The row is 8 +
            // 38 = 46 bytes, and the 4 bytes of "tail" are the start of a second one. The explicit
            // lengths keep the zero bytes, at which a plain literal would end.
            part += std::string("\x05\0\0\0Huge", 8) + std::string(38, '\0') + "tail";
            write(kivtest::DataFrame(frame.item, 0, part));
        } else if (frame.item == "CONFERENCE 1 ID==1") {
            // A record of three bytes where forty-six are read.
            write(kivtest::DataFrame(frame.item, 0, "Abc"));
        } else {
            static const char kJunk[] = "\x10\0\0\0 this is not a frame at all";
            // The length comes from sizeof, less the literal's own closing zero, because the text
            // has zero bytes near its start.
            write(std::string(kJunk, sizeof kJunk - 1));
        }
    });
    CollectorClient client;
    client.Open();
    ASSERT_TRUE(client.Connected());

    std::vector<int32_t> ids;
    ASSERT_TRUE(grail::ReadRowList(client, grail::kUserList, grail::UserRow::kSize,
                                   [&](const grail::Record& row) { ids.push_back(row.Int32(0)); })
                    .ok());
    // The number of rows is limited by what the block holds. The incomplete second row is dropped,
    // and the reading still counts as a success.
    EXPECT_EQ(ids, (std::vector<int32_t>{5}));

    const base::Result<grail::Record> record = client.Request("CONFERENCE 1 ID==1");
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->Size(), 3u);
    EXPECT_EQ(record->Text(0, grail::kConferenceNameWidth), "Abc");
    // A number that does not lie wholly inside the block reads as 0 and a text beyond its end as
    // empty. The text at offset 0 has no closing zero and stops at the end of the block, after 3
    // characters.
    EXPECT_EQ(record->Int32(grail::UserRow::kId), 0) << "four bytes are not there";
    EXPECT_EQ(record->Text(grail::UserRow::kFirst, grail::kNamePartWidth), "");
    client.ReleaseAnswer();
    EXPECT_TRUE(client.errors.empty());

    // Bytes that are no frame leave the client no way to find the next one, so the request fails,
    // the conversation ends and one error is reported.
    EXPECT_FALSE(client.Request(grail::kConferenceList).ok());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.errors.size(), 1u);
}

// The real dialog, as the user sees it while Grail is slow.
TEST_F(CollectorTest, TimeoutDialogShowsWhileTheWaitLasts) {
    // Done before the wait, because the dialog and its strings are taken from these resources when
    // it is created.
    collect::RegisterCollectorResources();
    WriteIni("[KIV]\nTimeout=0\n");
    ASSERT_TRUE(StartServer({"--delay-ms", "300"}));
    // Declared before the client that points to it, so it is destroyed after the client.
    kivui::TWindow owner;
    grail::GrailClient client(&owner, collect::CollectorPolicy([](uint8_t) {}, [] {}));
    client.Open();
    ASSERT_TRUE(client.Connected());

    struct Seen {
        bool visible = false;
        std::string caption, text, estimate, cancel;
        QSize size, expected;
        QWidget* parent = nullptr;
    } seen;
    // Request runs the event loop while it waits, so this timer can look at the screen from inside
    // that call. At 20 ms a look, a delay of 300 ms leaves room for about fifteen.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<TimeoutDialog*>(top);
            // Records the first sighting and ignores later ones, so the values all come from one
            // moment.
            if (dialog == nullptr || !dialog->isVisible() || seen.visible) continue;
            seen.visible = true;
            seen.caption = kivui::FromQt(dialog->windowTitle());
            // One buffer serves three controls; each text is copied into seen before the next call
            // overwrites it.
            char text[300];
            dialog->GetDlgItemText(kWarningTextId, text, sizeof text);
            seen.text = text;
            dialog->GetDlgItemText(kWarningEstimateId, text, sizeof text);
            seen.estimate = text;
            dialog->GetDlgItemText(kivui::IDCANCEL, text, sizeof text);
            seen.cancel = text;
            seen.size = dialog->size();
            // The template measures 255 by 86 in dialog units, whose size in pixels depends on the
            // font, so the expected size is computed from the dialog itself.
            seen.expected = dialog->MapDialogRect(0, 0, 255, 86).size();
            seen.parent = dialog->parentWidget();
            EXPECT_NE(dialog->GetDlgItem(kWarningPictureId), nullptr);
            const QPixmap shot = dialog->grab();
            shot.save(QString(KIV_SCREENSHOT_DIR "/grail_warning.png"));
        }
    });
    look.start();
    const base::Result<grail::Record> answer = client.Request(grail::kConferenceList);
    look.stop();
    ASSERT_TRUE(answer.ok());
    client.ReleaseAnswer();

    ASSERT_TRUE(seen.visible);
    EXPECT_EQ(seen.caption, "Kiv Collect");
    EXPECT_EQ(seen.parent, &owner) << "a dialog of the client's owner";
    EXPECT_EQ(seen.text, GrailString(kTimeoutString));
    // The check above compares the dialog with the string resource, and would pass for any
    // wording. This one pins the first 34 characters, including the space after the full stop.
    EXPECT_EQ(seen.text.substr(0, 34), "Grail is not respondning on time. ");
    EXPECT_EQ(seen.estimate, "Kiv is measuring the DDE Timeout required...");
    EXPECT_EQ(seen.cancel, "Cancel");
    EXPECT_EQ(seen.size, seen.expected);
    // The fixture set this to 0, so a positive value shows that this wait was measured, here on
    // the real clock.
    EXPECT_GT(grail::lastMeasured, 0u);
    // Gone once the answer is in.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Either outcome will do: the dialog has been destroyed, or it still exists but is hidden.
        auto* dialog = dynamic_cast<TimeoutDialog*>(top);
        EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
    }
}

TEST_F(CollectorTest, CancelInTheTimeoutDialogEndsTheProgram) {
    collect::RegisterCollectorResources();
    // In this style gtest starts the test program afresh for the child process instead of
    // continuing from a fork, which suits a process where Qt may have threads running. The child
    // runs this test from its beginning, so the resources are registered there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, as Cancel ends the whole program. The test passes if
    // that exit has code 0; returning from SendCommand would fail it.
    EXPECT_EXIT(
        {
            kivui::TWindow owner;
            TimeoutDialog dialog(&owner, kTimeoutString);
            dialog.Create();
            dialog.SendCommand(kivui::IDCANCEL);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

// kivweb's state in the board database, on both engines: sessions and nodes
// shared by two stores (as two kivweb processes share them), each node handed
// out once however many log in at once, the call log written at login,
// logout and idle end; and the checks on what callers send.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "testing/board_engines.h"
#include "web/app.h"
#include "web/password.h"
#include "web/store.h"

namespace {

// The tests look at the database from two sides: through Store objects, and through a direct
// connection that adds users and counts calls.
class WebStore : public kivtest::BoardEngineTest {
  protected:
    // Each call opens a separate Store on the same target. EXPECT does not stop a test, so a
    // failed open comes back as null and the caller must check the pointer.
    std::unique_ptr<kivweb::Store> OpenStore() {
        auto store = kivweb::Store::Open(target);
        EXPECT_TRUE(store) << (store ? "" : store.error().message);
        return store ? std::move(*store) : nullptr;
    }
    // The plain token is stored as the hash, so Touch and Logout must be given the same text. The
    // node is left unset; Login reports it through its last argument.
    static kivweb::Session NewSession(const std::string& token, int64_t user) {
        kivweb::Session session;
        session.tokenHash = token;
        session.userId = user;
        session.csrf = "csrf-" + token;
        return session;
    }
};

TEST_P(WebStore, TwoStoresHandOutEachNodeOnceAndShareSessions) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    Run(*db, "INSERT INTO users (id, alias) VALUES (7, 'Seven')");
    auto first = OpenStore();
    auto second = OpenStore();
    ASSERT_TRUE(first && second);
    // More logins than nodes, so 12 - 5 = 7 of them must be turned away.
    constexpr int kNodes = 5;
    constexpr int kLogins = 12;
    // Each thread writes only its own slot, so no lock is needed; -1 stays where a login failed
    // with an error.
    std::vector<int> nodes(kLogins, -1);
    std::vector<std::thread> callers;
    for (int i = 0; i < kLogins; ++i) {
        callers.emplace_back([&, i] {
            kivweb::Session made;
            kivweb::Store& store = i % 2 ? *first : *second;
            auto outcome = store.Login(NewSession("token" + std::to_string(i), 7), kNodes, 1000,
                                       900, "2026-12-25 03:00:00", "2026-12-25 03:00:00", made);
            // A failed ASSERT here leaves only the lambda, not the test. The slot then keeps -1,
            // which makes one of the counts after the join come out short.
            ASSERT_TRUE(outcome) << outcome.error().message;
            // 0 can stand for a refused login because nodes are numbered from 1.
            nodes[i] = *outcome == kivweb::LoginOutcome::kDone ? made.node : 0;
        });
    }
    for (std::thread& caller : callers) caller.join();
    std::multiset<int> taken(nodes.begin(), nodes.end());
    EXPECT_EQ(taken.count(0), static_cast<size_t>(kLogins - kNodes));  // all lines busy
    for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(taken.count(node), 1u) << node;

    // A session made through one store is known to the other, with its node.
    const int i = static_cast<int>(std::find(nodes.begin(), nodes.end(), 3) - nodes.begin());
    auto seen = second->Touch("token" + std::to_string(i), 1010, 900);
    ASSERT_TRUE(seen && *seen);
    EXPECT_EQ((*seen)->node, 3);
    EXPECT_EQ((*seen)->handle, "Seven");
    // Five open calls for twelve attempts: a refused login leaves no open call behind.
    EXPECT_EQ(*boarddb::QueryInt(*db, "SELECT count(*) FROM calls WHERE logout IS NULL"), kNodes);

    // Logout frees the node and closes the call; the node is taken again.
    ASSERT_TRUE(first->Logout("token" + std::to_string(i), "2026-12-25 03:05:00"));
    // The outer value says whether the lookup worked, the inner one whether a session was found.
    // An ended session is an empty answer, not an error.
    auto gone = second->Touch("token" + std::to_string(i), 1020, 900);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    kivweb::Session made;
    // At 1030 the other four sessions are far inside their 900 seconds, so node 3 is the only free
    // one.
    auto again = second->Login(NewSession("later", 7), kNodes, 1030, 900, "2026-12-25 03:06:00",
                               "2026-12-25 03:06:00", made);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, kivweb::LoginOutcome::kDone);
    EXPECT_EQ(made.node, 3);
}

TEST_P(WebStore, IdleSessionsEndWithTheirCallsAtTheNextLogin) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    kivweb::Session made;
    ASSERT_TRUE(store->Login(NewSession("old", 0), 1, 1000, 60, "2026-12-25 01:00:00",
                             "2026-12-25 01:00:00", made));
    // Still within its idle time, the one line is busy.
    auto busy = store->Login(NewSession("new", 0), 1, 1050, 60, "2026-12-25 01:00:50",
                             "2026-12-25 01:00:50", made);
    ASSERT_TRUE(busy);
    // 1050 - 1000 = 50, still below the limit of 60.
    EXPECT_EQ(*busy, kivweb::LoginOutcome::kAllLinesBusy);
    // Past it, the old session is refused and the next login ends it.
    auto expired = store->Touch("old", 1061, 60);
    // 1061 - 1000 = 61, one past the limit, so the refused login at 1050 did not extend the old
    // session.
    ASSERT_TRUE(expired);
    EXPECT_FALSE(*expired);
    auto taken = store->Login(NewSession("new", 0), 1, 1070, 60, "2026-12-25 01:01:10",
                              "2026-12-25 01:01:10", made);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, kivweb::LoginOutcome::kDone);
    // The old call is closed with the time of the login that ended it, not the moment its idle
    // time ran out. The new call is still open, so exactly one row matches.
    EXPECT_EQ(*boarddb::QueryInt(*db,
                                 "SELECT count(*) FROM calls WHERE logout = "
                                 "'2026-12-25 01:01:10'"),
              1);
}

TEST_P(WebStore, PasswordsAreArgon2idHashesAndFailuresAreCounted) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    Run(*db, "INSERT INTO users (id, alias, sysop) VALUES (1014, 'SysOp', 1)");
    auto store = OpenStore();
    // StartCrypto has to succeed before the first password is hashed.
    ASSERT_TRUE(store && kivweb::StartCrypto());
    const std::string hash = kivweb::HashPassword("a long password");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    ASSERT_TRUE(store->SetPassword(1014, hash));
    // A caller is found by number or by alias, whatever the case of the letters.
    for (const char* name : {"1014", "sysop", "SYSOP"}) {
        auto caller = store->FindCaller(name);
        ASSERT_TRUE(caller && *caller) << name;
        EXPECT_TRUE((*caller)->sysop);
        EXPECT_TRUE(kivweb::VerifyPassword((*caller)->passwordHash, "a long password"));
        // Differs from the right password in its last letter only.
        EXPECT_FALSE(kivweb::VerifyPassword((*caller)->passwordHash, "a long passwore"));
    }
    // The quotes count as part of the name, so the lookup succeeds and finds nobody.
    auto none = store->FindCaller("sysop' OR '1'='1");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // No user 99 was added, and setting a password for an unknown user must report failure.
    EXPECT_FALSE(store->SetPassword(99, hash));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->AddFailure("user:sysop", 100 + i));
    auto failures = store->Failures("user:sysop");
    ASSERT_TRUE(failures);
    EXPECT_EQ(failures->first, 3);
    // The failures were stamped 100, 101 and 102; the pair holds their count and the latest stamp.
    EXPECT_EQ(failures->second, 102);
    ASSERT_TRUE(store->ClearFailures("user:sysop"));
    EXPECT_EQ(store->Failures("user:sysop")->first, 0);
}

KIV_BOARD_ENGINES(WebStore);

TEST(WebInput, ParameterTextsAndScreenNames) {
    // Each screen name here is also a valid parameter text, but not the reverse: a space, a
    // leading dot or another extension rules out only the screen name.
    const struct {
        const char* text;
        bool parameters;
        bool screen;  // as a screen name
    } cases[] = {
        {"WELCOME.SCR", true, true},
        {"TODAY.SCR UL=1 TC=2", true, false},
        {"SHOW BULLETIN.TXT", true, false},
        {"today.scr", true, true},
        {"../board.db", false, false},
        {"..", false, false},
        {"/etc/passwd", false, false},
        {"A/B.SCR", false, false},
        {"C:\\WIN.INI", false, false},
        {"WELCOME.SCR\n", false, false},
        {"WELCOME.SCR\x01", false, false},
        {"WELCOME.SCR;id", false, false},
        {"WELCOME.SCR  UL=1", false, false},
        {" WELCOME.SCR", false, false},
        {"", false, false},
        {".hidden.SCR", true, false},
        {"board.db", true, false},
        {"W\xE9LCOME.SCR", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kivweb::IsParameterText(c.text), c.parameters) << c.text;
        EXPECT_EQ(kivweb::IsScreenName(c.text), c.screen) << c.text;
    }
    // Allowed letters only, so it is the length that is refused, as with the 74 characters below.
    EXPECT_FALSE(kivweb::IsParameterText(std::string(300, 'A')));
    EXPECT_FALSE(kivweb::IsScreenName(std::string(70, 'A') + ".SCR"));
}

TEST(WebInput, CodePage1252BecomesUtf8) {
    EXPECT_EQ(kivweb::Cp1252ToUtf8("Troms\xF8"), "Troms\xC3\xB8");
    // One byte can become three: 0x80 is the euro sign, U+20AC. A hex escape runs on through any
    // hex digit, so the letter after \x93 must not be one of a to f.
    EXPECT_EQ(kivweb::Cp1252ToUtf8("\x80 \x93x\x94 \x85"),
              "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\xA6");
    EXPECT_EQ(kivweb::Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // no character there
    // Each character is escaped once: the ampersands that the replacements bring in are not
    // escaped again.
    EXPECT_EQ(kivweb::HtmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    // A space becomes %20, not a plus sign.
    EXPECT_EQ(kivweb::UrlEncode("TODAY.SCR UL=1"), "TODAY.SCR%20UL%3D1");
}

}  // namespace

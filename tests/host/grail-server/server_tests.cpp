// grail-server as its users meet it: started, asked over the DDE transport,
// stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grail/client.h"
#include "grail/items.h"
#include "grail/rows.h"
#include "platform/dde/address.h"
#include "testing/grail_server.h"
#include "testing/run_program.h"
#include "testing/temp_dir.h"

namespace {

// A Grail client with the collector's rules whose reports are kept.
class Client : public grail::GrailClient {
  public:
    Client() : GrailClient(nullptr, Policy(errors)) {}
    // The rows of a list, or -1 when no answer came.
    int CountRows(const char* item, uint32_t recordSize) {
        int rows = 0;
        if (!grail::ReadRowList(*this, item, recordSize, [&](const grail::Record&) { ++rows; })) {
            return -1;
        }
        return rows;
    }
    std::vector<int> errors;

  private:
    static grail::ErrorPolicy Policy(std::vector<int>& errors) {
        grail::ErrorPolicy policy;
        policy.onError = [&errors](uint8_t code) { errors.push_back(code); };
        policy.afterExecute = grail::ErrorPolicy::AfterExecute::DispatchWaitingMessages;
        policy.refusals = grail::ErrorPolicy::Refusals::ForgottenUnlessBadPassword;
        return policy;
    }
};

class GrailServerTest : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
    }
    void TearDown() override {
        server.Stop();
        ddeDir_.reset();
        TempWindirTest::TearDown();
    }
    bool Start(std::vector<std::string> arguments = {},
               const std::string& seed = KIV_TEST_DATA "/grail/board.sql") {
        arguments.insert(arguments.begin(), {"--seed", seed});
        const bool started = server.Start(root / "grail.db", arguments);
        if (!started) ADD_FAILURE() << server.Error();
        return started;
    }
    std::filesystem::path SocketPath() const {
        return win::dde::LocalServicePath("GRAIL", "GRAIL");
    }

    kivtest::GrailServerProcess server;

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
};

TEST_F(GrailServerTest, ItemsItDoesNotKnowAreRefused) {
    ASSERT_TRUE(Start());
    Client client;
    client.Open();
    ASSERT_TRUE(client.Connected());
    struct Case {
        const char* item;
        int code;
    };
    const Case cases[] = {
        {"USER 0,17,19 ID==1 OR 1=1", 3},
        {"USER 0 ID==1; DROP TABLE users", 3},
        {"USER 0,17,19) FROM users; --", 3},
        {"USER 0,name", 3},
        {"user 0,17,19 id==1", 0},
        {"USER  0", 3},
        {"USER 0,", 3},
        {"USER 7", 3},
        {"USER 0 CITY==1", 3},
        {"USER 0 ID==", 3},
        {"USER 0 ID==2147483648", 3},
        {"MESSAGE 15 SUBJECTID==1", 3},
        {"MESSAGE 0,15 ID==7", 3},
        {"FILE 0", 0},
        {"USER 0,17,19 ID==99", 4},
        {"MAIL 15 ID==-5", 4},
    };
    for (const Case& c : cases) {
        client.errors.clear();
        const bool answered = client.Request(c.item).ok();
        if (c.code == 0) {
            EXPECT_TRUE(answered) << c.item;
            client.ReleaseAnswer();
            EXPECT_TRUE(client.errors.empty()) << c.item;
        } else {
            EXPECT_FALSE(answered) << c.item;
            EXPECT_EQ(client.errors, (std::vector<int>{c.code})) << c.item;
        }
    }
    // Nothing of those items reached the database as SQL.
    client.errors.clear();
    EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(GrailServerTest, PasswordGuardsEveryRequest) {
    ASSERT_TRUE(Start({"--password", "Open Sesame"}));
    // Nobody else on the machine reads it from the command line.
    std::ifstream cmdline("/proc/" + std::to_string(server.Pid()) + "/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(cmdline)), {});
    EXPECT_NE(arguments.find("--password"), std::string::npos);
    EXPECT_EQ(arguments.find("Open Sesame"), std::string::npos);

    Client noPassword;
    noPassword.Open();
    EXPECT_FALSE(noPassword.Request(grail::kUserList).ok());
    EXPECT_EQ(noPassword.errors, (std::vector<int>{17}));

    Client right;
    right.Open();
    right.Password("Open Sesame");
    EXPECT_TRUE(right.errors.empty());
    EXPECT_EQ(right.CountRows(grail::kUserList, grail::UserRow::kSize), 7);

    const std::string said = server.Output(50) + server.Errors();
    EXPECT_EQ(said.find("Sesame"), std::string::npos);
    EXPECT_EQ(kivtest::CountLines(said, "execute: password"), 1);
}

TEST_F(GrailServerTest, ServesClientsOneAfterAnother) {
    ASSERT_TRUE(Start({"--part-rows", "2"}));
    for (int round = 0; round < 3; ++round) {
        Client client;
        client.Open();
        ASSERT_TRUE(client.Connected()) << round;
        EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
        // A client that leaves a list half read and asks for something else.
        ASSERT_TRUE(client.Request(grail::kUserList).ok());
        ASSERT_TRUE(client.MoreToCome());
        client.ReleaseAnswer();
        EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
        client.EndConversation();
    }
    EXPECT_TRUE(server.WaitForLines("terminate", 3));
}

TEST_F(GrailServerTest, StopsOnSignalAndTakesItsSocketAlong) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(std::filesystem::exists(SocketPath()));
    EXPECT_EQ(server.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));

    // One left behind by a server that was killed is replaced.
    kivtest::GrailServerProcess killed;
    ASSERT_TRUE(killed.Start(root / "grail.db", {}));
    killed.Kill();
    EXPECT_TRUE(std::filesystem::exists(SocketPath()));
    ASSERT_TRUE(server.Start(root / "grail.db", {}));
    // A second server while one runs does not start.
    kivtest::GrailServerProcess second;
    EXPECT_FALSE(second.Start(root / "other.db", {}));
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 3);
}

TEST_F(GrailServerTest, SeedGoesIntoANewDatabaseOnly) {
    ASSERT_TRUE(Start());
    server.Stop();
    ASSERT_TRUE(Start());
    EXPECT_NE(server.Errors().find("not applied"), std::string::npos);
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kUserList, grail::UserRow::kSize), 7);
}

TEST_F(GrailServerTest, SampleBoardLoads) {
    ASSERT_TRUE(Start({}, KIV_SOURCE_DIR "/examples/grail/seed.sql"));
    Client client;
    client.Open();
    EXPECT_EQ(client.CountRows(grail::kConferenceList, grail::ConferenceRow::kSize), 5);
    std::vector<std::string> names;
    ASSERT_TRUE(grail::ReadRowList(
        client, grail::kUserList, grail::UserRow::kSize, [&](const grail::Record& row) {
            names.push_back(
                grail::CaseName(row.Text(grail::UserRow::kFirst, grail::kNamePartWidth)));
        }));
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], "\xD6sten");
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    EXPECT_EQ(client.CountRows(item, grail::FileRow::kSize), 5);
    EXPECT_TRUE(client.errors.empty());
}

// However many rows --part-rows lets into a part, every part still fits in
// one frame of the transport: a library of 45000 files (19 MB of rows) comes
// whole, in several parts.
TEST_F(GrailServerTest, PartsStayInsideOneFrame) {
    const std::filesystem::path seed = root / "many.sql";
    kivtest::WriteText(seed,
                       "INSERT INTO libraries (id, conference_id, name) VALUES (1, 1, 'All');\n"
                       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                       "45000) INSERT INTO files (id, library_id, name) SELECT x, 1, 'F' || x "
                       "FROM n;\n");
    ASSERT_TRUE(Start({"--part-rows", "1000000"}, seed.string()));
    Client client;
    client.Open();
    char item[grail::kItemSize];
    grail::FormatItem(item, sizeof item, grail::kFilesOfLibrary, 1);
    ASSERT_TRUE(client.Request(item).ok());
    EXPECT_TRUE(client.MoreToCome());
    client.ReleaseAnswer();
    EXPECT_EQ(client.CountRows(item, grail::FileRow::kSize), 45000);
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(GrailServerTest, BadCommandLinesAreRefused) {
    const std::filesystem::path program = KIV_BIN_DIR "/grail-server";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "--db is required"},
        {{"--db", "x.db", "--part-rows", "0"}, 2, "bad --part-rows"},
        {{"--db", "x.db", "--delay-ms", "soon"}, 2, "bad --delay-ms"},
        {{"--db", "x.db", "--netdde", "nowhere"}, 2, "--netdde"},
        {{"--db", "x.db", "--colour", "red"}, 2, "unknown argument"},
        {{"--db", "x.db", "--seed", "missing.sql"}, 1, "cannot read missing.sql"},
        {{"--db", (root / "no" / "such" / "dir.db").string()}, 1, "cannot open"},
        {{"--db=x.db", "--part-rows=12x"}, 2, "bad --part-rows 12x"},
        {{"--db", "x.db", "--delay-ms", "99999999999999999999"}, 2, "bad --delay-ms"},
        {{"--db", "x.db", "--verbose=yes"}, 2, "takes no value"},
        {{"--db"}, 2, "--db needs a value"},
        {{"--db", "x.db", "stray"}, 2, "unknown argument stray"},
    };
    for (const Case& c : cases) {
        const kivtest::ProgramResult result = kivtest::RunProgram(program, c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.says;
        EXPECT_NE(result.err.find("grail-server: "), std::string::npos) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        if (c.status == 2) {
            EXPECT_NE(result.err.find("usage: grail-server"), std::string::npos) << c.says;
        }
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

// --help and --version answer on stdout and start nothing, whatever else the
// command line holds.
TEST_F(GrailServerTest, HelpAndVersionAnswerAndStop) {
    const std::filesystem::path program = KIV_BIN_DIR "/grail-server";
    const kivtest::ProgramResult help =
        kivtest::RunProgram(program, {"--help", "--db", (root / "never.db").string()});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.err.empty()) << help.err;
    for (const char* option :
         {"usage: grail-server", "--db DB", "--seed SQL", "--password TEXT", "--part-rows N",
          "--delay-ms N", "--netdde HOST:PORT", "--verbose", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "never.db"));

    const kivtest::ProgramResult version = kivtest::RunProgram(program, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("grail-server (Kiv Pro) ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace

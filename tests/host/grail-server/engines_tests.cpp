// grail-server on the board database of either engine: the same seed on an
// SQLite file and on PostgreSQL, and every item's answer, asked over the
// DDE transport, is the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "grail/client.h"
#include "testing/grail_server.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"

namespace {

// The seed in SQL that both engines take: a body's line feed is written as
// it stands inside the quotes; texts are Latin-1.
constexpr const char* kSeed =
    "INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES\n"
    "  (1, '\xD6"
    "STEN', '', 'LIND\xC9"
    "N', 'osten', 'Malm\xF6"
    "'),\n"
    "  (2, 'DIVU-LENA', 'E', '\xC5"
    "KESSON', 'divu', 'G\xF6"
    "teborg'),\n"
    "  (12, 'Dova', '', 'Daru', 'dova', 'Oulu');\n"
    "INSERT INTO conferences (id, name) VALUES (1, 'Main board'), (2, 'Files');\n"
    "INSERT INTO subjects (id, conference_id, name) VALUES (1, 1, 'Welcome'), (2, 1, 'Rules'),\n"
    "  (3, 2, 'Uploads');\n"
    "INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, body) VALUES\n"
    "  (7, 1, grail_stamp(1996, 3, 1, 9, 30), 9, -2, 1, 'First', 'Hello all\n"
    "second line'),\n"
    "  (8, 1, 200, -1, 12, -1, 'Third', 'Who am I?'),\n"
    "  (9, 1, 300, 8, 1, 2, 'Second', 'Hej \xD6"
    "sten'),\n"
    "  (10, 2, 400, -1, 99, 2, 'Lost', 'To nobody known');\n"
    "INSERT INTO libraries (id, conference_id, writable, name, path) VALUES\n"
    "  (1, 2, 1, 'Uploads', 'C:\\FILES\\UP'), (2, 2, 0, 'Sysop', 'C:\\FILES\\SYS');\n"
    "INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, "
    "description)\n"
    "VALUES\n"
    "  (1, 1, 12, 1, grail_stamp(1996, 2, 14), 4096, 'KIVPRO10.ZIP', 'Kiv Pro 1.0'),\n"
    "  (2, 1, 40000, -1, grail_stamp(1996, 12, 30), 100, 'SYSOP.TXT', '?\?\?'),\n"
    "  (3, 1, 0, 77, 0, 1, 'ORPHAN.TXT', 'Uploader unknown');\n"
    "INSERT INTO mail (id, to_id, from_id, sent, received, subject, body) VALUES\n"
    "  (1, 1, 2, 1000, 1010, 'Hej', 'Mail body\n"
    "two lines'),\n"
    "  (2, 2, 1, 2000, 0, 'Svar', 'Reply');\n";

const char* const kItems[] = {
    "CONFERENCE 0,1",
    "SUBJECT 0,1,2 CONFID==1",
    "MESSAGE 0,3 SUBJECTID==1",
    "MESSAGE 0,2,3,4,5,7,8,9,10,12,13,14 ID==7",
    "MESSAGE 0,2,3,4,5,7,8,9,10,12,13,14 ID==10",
    "MESSAGE 15 ID==7",
    "LIBRARY 0,2,4,5 CONFID==2",
    "LIBRARY 1,4,5 ID==1",
    "CONFERENCE 1 ID==2",
    "FILE 0,2,6,7,9,10,12,13,19,20 LIBID==1",
    "USER 0,17,19",
    "USER 0,17,19 ID==2",
    "MAIL 1,6",
    "MAIL 0,6 USERID==1",
    "MAIL 1,2,4,5,6,7,9,10,11,12,14 ID==1",
    "MAIL 15 ID==1",
    "USER 0,17,19 ID==99",
};

// A Grail client with the collector's rules whose reports are noted.
class Client : public grail::GrailClient {
  public:
    Client() : GrailClient(nullptr, Policy(errors)) {}
    std::string errors;

  private:
    static grail::ErrorPolicy Policy(std::string& errors) {
        grail::ErrorPolicy policy;
        policy.onError = [&errors](uint8_t code) {
            errors += "error " + std::to_string(code) + ";";
        };
        policy.afterExecute = grail::ErrorPolicy::AfterExecute::DispatchWaitingMessages;
        return policy;
    }
};

class GrailServerEngines : public kivtest::TempWindirTest {
  protected:
    void SetUp() override {
        kivtest::EnsureQtApplication();
        TempWindirTest::SetUp();
        ddeDir_.emplace("KIV_DDE_DIR", (root / "dde").string());
        kivtest::WriteText(root / "seed.sql", kSeed);
    }

    // Every item's answer, its parts one after another, as the client got
    // them from a server on `db`.
    std::vector<std::string> Answers(const std::string& db) {
        kivtest::GrailServerProcess server;
        std::vector<std::string> answers;
        if (!server.Start(db, {"--seed", (root / "seed.sql").string(), "--part-rows", "2"})) {
            ADD_FAILURE() << server.Error();
            return answers;
        }
        Client client;
        client.Open();
        for (const char* item : kItems) {
            std::string answer;
            client.errors.clear();
            base::Result<grail::Record> part = client.Request(item);
            while (part) {
                answer += "[" + std::string(part->Data(), part->Size()) + "]";
                if (!client.MoreToCome()) break;
                part = client.NextPart();
            }
            if (part) client.ReleaseAnswer();
            answers.push_back(answer + client.errors);
        }
        server.Stop();
        return answers;
    }

  private:
    std::optional<kivtest::ScopedEnv> ddeDir_;
};

TEST_F(GrailServerEngines, PostgresAnswersAsSqliteDoes) {
    const std::vector<std::string> sqlite = Answers((root / "grail.db").string());
    ASSERT_EQ(sqlite.size(), std::size(kItems));
    for (size_t i = 0; i + 1 < sqlite.size(); ++i)
        EXPECT_EQ(sqlite[i].front(), '[') << kItems[i] << " has no answer: " << sqlite[i];
    EXPECT_EQ(sqlite.back(), "error 4;");

    kivtest::PostgresServer& postgres = kivtest::PostgresServer::Shared();
    if (!postgres.Skipped().empty()) GTEST_SKIP() << postgres.Skipped();
    ASSERT_TRUE(postgres.Running()) << postgres.Error();
    const std::optional<std::string> database = postgres.CreateDatabase();
    ASSERT_TRUE(database) << postgres.Error();
    const std::vector<std::string> answers = Answers(*database);
    ASSERT_EQ(answers.size(), sqlite.size());
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], sqlite[i]) << kItems[i];
}

}  // namespace

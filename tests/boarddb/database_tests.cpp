// The board database on both engines: bound values come back as they went
// in, answers stream, transactions hold or vanish whole, and the schema
// moves forward from every version it has had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "boarddb/connection.h"
#include "boarddb/schema.h"
#include "testing/board_engines.h"

namespace {

using boarddb::Value;
using boarddb::Values;

class BoardDatabase : public kivtest::BoardEngineTest {
  protected:
    std::vector<std::string> Texts(boarddb::Connection& db, const std::string& sql,
                                   const Values& values = {}) {
        std::vector<std::string> texts;
        auto ran = db.Query(sql, values, [&](const boarddb::Row& row) {
            texts.emplace_back(row.IsNull(0) ? "<null>" : std::string(row.Text(0)));
            return true;
        });
        EXPECT_TRUE(ran) << sql << ": " << (ran ? "" : ran.error().message);
        return texts;
    }
};

// Texts are the board's bytes: every byte but NUL, quotes and SQL words
// included, comes back unchanged, because values are bound and never part
// of the statement.
TEST_P(BoardDatabase, BoundTextsComeBackByteForByte) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
    const std::vector<std::string> names = {allBytes, "O'Neil\"; DROP TABLE users; --", "?1 and ?2",
                                            "", "\xD6sten Lind\xE9n"};
    for (size_t i = 0; i < names.size(); ++i) {
        Run(*db, "INSERT INTO users (id, first_name) VALUES (?1, ?2)", {int64_t(i + 1), names[i]});
    }
    EXPECT_EQ(Texts(*db, "SELECT first_name FROM users ORDER BY id"), names);
    EXPECT_EQ(Texts(*db, "SELECT first_name FROM users WHERE first_name = ?1", {names[1]}),
              std::vector<std::string>{names[1]});
    // Numbers keep 64 bits; NULL is told apart from 0 and the empty text.
    Run(*db, "INSERT INTO calls (user_id, login, logout) VALUES (?1, ?2, ?3)",
        {int64_t{-9000000000}, std::string("1996-05-07 10:00:00"), nullptr});
    auto ran = db->Query("SELECT user_id, logout FROM calls", {}, [](const boarddb::Row& row) {
        EXPECT_EQ(row.Int(0), -9000000000);
        EXPECT_TRUE(row.IsNull(1));
        EXPECT_EQ(row.Text(1), "");
        return true;
    });
    EXPECT_TRUE(ran);
}

// An answer comes row by row, and the sink can stop it; the connection is
// ready for the next statement either way.
TEST_P(BoardDatabase, AnswersStreamAndStopWhenAsked) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(
        "INSERT INTO users (id) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
        "WHERE x < 5000) SELECT x FROM n"));
    int seen = 0;
    ASSERT_TRUE(db->Query("SELECT id FROM users ORDER BY id", {}, [&](const boarddb::Row& row) {
        EXPECT_EQ(row.Int(0), ++seen);
        return seen < 10;
    }));
    EXPECT_EQ(seen, 10);
    auto count =
        boarddb::QueryInt(*db, "SELECT count(*) FROM users WHERE id > ?1", {int64_t{4990}});
    ASSERT_TRUE(count) << count.error().message;
    EXPECT_EQ(*count, 10);
    // A statement the engine refuses says so and leaves the connection usable.
    auto refused = db->Execute("INSERT INTO nowhere VALUES (1)");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("nowhere"), std::string::npos)
        << refused.error().message;
    EXPECT_EQ(*boarddb::QueryInt(*db, "SELECT count(*) FROM users"), 5000);
}

// A cursor hands out its rows a few at a time and says whether more follow,
// also when the rows end exactly at a call's end; two cursors and a query
// of one statement at once read independently of each other.
TEST_P(BoardDatabase, CursorsReadAFewRowsAtATime) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(
        "INSERT INTO users (id) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
        "WHERE x < 10) SELECT x FROM n"));
    const std::string sql = "SELECT id FROM users WHERE id > ?1 ORDER BY id";
    auto first = db->OpenCursor(sql, {int64_t{0}});
    ASSERT_TRUE(first) << first.error().message;
    std::vector<int64_t> ids;
    const auto collect = [&](const boarddb::Row& row) {
        ids.push_back(row.Int(0));
        return true;
    };
    auto more = (*first)->Next(4, collect);
    ASSERT_TRUE(more);
    EXPECT_TRUE(*more);
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4}));

    auto second = db->OpenCursor(sql, {int64_t{7}});
    ASSERT_TRUE(second) << second.error().message;
    std::vector<int64_t> others;
    more = (*second)->Next(10, [&](const boarddb::Row& row) {
        others.push_back(row.Int(0));
        return true;
    });
    ASSERT_TRUE(more);
    EXPECT_FALSE(*more);
    EXPECT_EQ(others, (std::vector<int64_t>{8, 9, 10}));
    EXPECT_EQ(Texts(*db, sql, {int64_t{8}}), (std::vector<std::string>{"9", "10"}));

    more = (*first)->Next(6, collect);
    ASSERT_TRUE(more);
    EXPECT_FALSE(*more) << "the rows end with this call";
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    more = (*first)->Next(6, collect);
    ASSERT_TRUE(more);
    EXPECT_FALSE(*more);
    EXPECT_EQ(ids.size(), 10u);

    auto refused = db->OpenCursor("SELECT id FROM nowhere", {});
    EXPECT_FALSE(refused);
}

TEST_P(BoardDatabase, AFailedTransactionLeavesNothing) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    auto failed = boarddb::InTransaction(*db, boarddb::Connection::Intent::Write, [&] {
        Run(*db, "INSERT INTO users (id) VALUES (1)");
        return db->Execute("INSERT INTO users (id) VALUES (1)").ok()
                   ? base::Result<void>{}
                   : base::Result<void>(base::MakeError("duplicate"));
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(*boarddb::QueryInt(*db, "SELECT count(*) FROM users"), 0);
    ASSERT_TRUE(boarddb::InTransaction(*db, boarddb::Connection::Intent::Read, [&] {
        return db->Execute("INSERT INTO users (id) VALUES (2)").ok()
                   ? base::Result<void>{}
                   : base::Result<void>(base::MakeError("insert"));
    }));
    EXPECT_EQ(*boarddb::QueryInt(*db, "SELECT count(*) FROM users"), 1);
}

// A read transaction sees the board as it was at its first statement, also
// while another program adds rows: the figures read in it agree. (On SQLite
// the other program's write waits until the reader ends.)
TEST_P(BoardDatabase, AReaderSeesOneMomentOfTheBoard) {
    if (GetParam() == boarddb::Engine::Sqlite)
        GTEST_SKIP() << "SQLite holds the writer off while the reader reads";
    auto reader = OpenBoard();
    auto writer = OpenBoard();
    ASSERT_TRUE(reader && writer);
    Run(*writer, "INSERT INTO users (id) VALUES (1)");
    ASSERT_TRUE(reader->Begin(boarddb::Connection::Intent::Read));
    EXPECT_EQ(*boarddb::QueryInt(*reader, "SELECT count(*) FROM users"), 1);
    Run(*writer, "INSERT INTO users (id) VALUES (2)");
    EXPECT_EQ(*boarddb::QueryInt(*reader, "SELECT count(*) FROM users"), 1);
    ASSERT_TRUE(reader->Commit());
    EXPECT_EQ(*boarddb::QueryInt(*reader, "SELECT count(*) FROM users"), 2);
}

// A database as grail-server made it before the board had versions (its
// tables and rows, no version) is brought forward with its rows; the
// callers' columns start at their defaults.
TEST_P(BoardDatabase, GrailsDatabaseOfBeforeMovesForward) {
    auto connected = boarddb::Connect(target, boarddb::Missing::Create);
    ASSERT_TRUE(connected) << connected.error().message;
    boarddb::Connection& db = **connected;
    ASSERT_TRUE(db.ExecuteScript(
        "CREATE TABLE users (id BIGINT PRIMARY KEY, first_name TEXT NOT NULL DEFAULT '', "
        "middle_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '', alias TEXT "
        "NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '');"
        "INSERT INTO users (id, first_name, alias) VALUES (7, 'BIRGITTA', 'Bigge');"));
    EXPECT_EQ(*boarddb::SchemaVersion(db), 0);

    ASSERT_TRUE(boarddb::Migrate(db));
    EXPECT_EQ(*boarddb::SchemaVersion(db), boarddb::kSchemaVersion);
    ASSERT_TRUE(
        db.Query("SELECT first_name, alias, calls, download_left_today, birth_date "
                 "FROM users",
                 {}, [](const boarddb::Row& row) {
                     EXPECT_EQ(row.Text(0), "BIRGITTA");
                     EXPECT_EQ(row.Text(1), "Bigge");
                     EXPECT_EQ(row.Int(2), 0);
                     EXPECT_EQ(row.Int(3), -1);
                     EXPECT_EQ(row.Text(4), "");
                     return true;
                 }));
    // Every table of the schema is there, Grail's that the old database
    // lacked included, and a second Migrate changes nothing.
    for (const char* table : {"conferences", "subjects", "messages", "libraries", "files", "mail",
                              "calls", "transfers", "new_users"}) {
        EXPECT_TRUE(db.Execute(std::string("SELECT count(*) FROM ") + table)) << table;
    }
    ASSERT_TRUE(boarddb::Migrate(db));
    EXPECT_EQ(*boarddb::QueryInt(db, "SELECT count(*) FROM board_schema"), 1);
    EXPECT_EQ(*boarddb::QueryInt(db, "SELECT count(*) FROM users"), 1);
}

TEST_P(BoardDatabase, ANewerSchemaIsRefused) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    Run(*db, "UPDATE board_schema SET version = ?1", {int64_t{boarddb::kSchemaVersion + 1}});
    auto refused = boarddb::Migrate(*db);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("newer than this program's"), std::string::npos)
        << refused.error().message;
}

// Seed files may write Grail's time stamps with grail_stamp on either engine.
TEST_P(BoardDatabase, GrailStampIsThereForSeeds) {
    auto db = OpenBoard();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(
        "INSERT INTO files (id, library_id, uploaded) VALUES "
        "(1, 1, grail_stamp(1996, 12, 30)), (2, 1, grail_stamp(1996, 3, 1, 9, 30)), "
        "(3, 1, grail_stamp(1995, 2, 28))"));
    std::vector<int64_t> stamps;
    ASSERT_TRUE(db->Query("SELECT uploaded FROM files ORDER BY id", {}, [&](const auto& row) {
        stamps.push_back(row.Int(0));
        return true;
    }));
    EXPECT_EQ(stamps, (std::vector<int64_t>{boarddb::GrailStamp(1996, 12, 30),
                                            boarddb::GrailStamp(1996, 3, 1, 9, 30),
                                            boarddb::GrailStamp(1995, 2, 28)}));
}

KIV_BOARD_ENGINES(BoardDatabase);

// ---- Opening -------------------------------------------------------------------

TEST(BoardTarget, PostgresIsNamedByUriOrKeywords) {
    struct Case {
        const char* target;
        bool postgres;
    };
    const Case cases[] = {
        {"postgresql://kiv@db.example/board", true},
        {"postgres:///board", true},
        {"host=/run/postgresql dbname=board", true},
        {"dbname=board", true},
        {"board.db", false},
        {"/srv/bbs/board.db", false},
        {"boards/host=1.db", false},
        {"C:\\BBS\\BOARD.DB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boarddb::IsPostgresTarget(c.target), c.postgres) << c.target;
}

class BoardOpening : public kivtest::TempWindirTest {};

TEST_F(BoardOpening, MissingOrDamagedFilesAreErrors) {
    auto missing = boarddb::OpenBoard((root / "none.db").string(), boarddb::Missing::Fail);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("none.db"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "none.db"));

    kivtest::WriteText(root / "damaged.db", std::string(4096, 'x'));
    auto damaged = boarddb::OpenBoard((root / "damaged.db").string(), boarddb::Missing::Fail);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().message.find("not a database"), std::string::npos)
        << damaged.error().message;
    EXPECT_EQ(kivtest::ReadText(root / "damaged.db"), std::string(4096, 'x'));
}

// A new board is its owner's alone, whatever the umask: the database and the
// journal SQLite writes beside it. An existing file is opened as it is.
TEST_F(BoardOpening, ANewBoardIsPrivate) {
    const mode_t mask = ::umask(0022);
    const std::filesystem::path path = root / "board.db";
    {
        auto board = boarddb::OpenBoard(path.string(), boarddb::Missing::Create);
        ASSERT_TRUE(board) << board.error().message;
        ASSERT_TRUE(
            (*board)->ExecuteScript("PRAGMA journal_mode=WAL; CREATE TABLE t(x);"
                                    "INSERT INTO t VALUES (1);"));
        for (const char* file : {"board.db", "board.db-wal"}) {
            struct stat info {};
            ASSERT_EQ(::stat((root / file).c_str(), &info), 0) << file;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
        }
    }
    ::chmod(path.c_str(), 0640);
    auto again = boarddb::OpenBoard(path.string(), boarddb::Missing::Create);
    ASSERT_TRUE(again) << again.error().message;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the sysop's own choice is kept";
    auto nowhere =
        boarddb::OpenBoard((root / "no" / "board.db").string(), boarddb::Missing::Create);
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().message.find("no/board.db"), std::string::npos);
    ::umask(mask);
}

// A server that is not there: the message names the database, never the
// password of the connection string.
TEST_F(BoardOpening, UnreachableServerIsAnErrorWithoutThePassword) {
    const std::string target = "host=" + root.string() + " port=1 dbname=board password=Sesame";
    auto opened = boarddb::OpenBoard(target);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find("board"), std::string::npos) << opened.error().message;
    EXPECT_EQ(opened.error().message.find("Sesame"), std::string::npos) << opened.error().message;
}

}  // namespace

// The same test cases on both engines of the board database: a test
// derives from BoardEngineTest and is instantiated with
// KIV_BOARD_ENGINES(Suite). On SQLite the database is a file of the test's
// own; on PostgreSQL a fresh database of the process's throwaway server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boarddb/connection.h"
#include "boarddb/schema.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"

namespace kivtest {

class BoardEngineTest : public TempWindirTest,
                        public ::testing::WithParamInterface<boarddb::Engine> {
  protected:
    void SetUp() override {
        TempWindirTest::SetUp();
        if (GetParam() == boarddb::Engine::Sqlite) {
            target = (root / "board.db").string();
            return;
        }
        PostgresServer& server = PostgresServer::Shared();
        if (!server.Skipped().empty()) GTEST_SKIP() << server.Skipped();
        ASSERT_TRUE(server.Running()) << server.Error();
        std::optional<std::string> database = server.CreateDatabase();
        ASSERT_TRUE(database) << server.Error();
        target = *database;
    }

    // The board database of the test, its schema made.
    std::unique_ptr<boarddb::Connection> OpenBoard() {
        auto opened = boarddb::OpenBoard(target, boarddb::Missing::Create);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        return opened ? std::move(*opened) : nullptr;
    }

    // Runs a statement that must work.
    static void Run(boarddb::Connection& db, const std::string& sql,
                    const boarddb::Values& values = {}) {
        auto done = db.Execute(sql, values);
        ASSERT_TRUE(done) << sql << ": " << done.error().message;
    }

    std::string target;  // the database: a file path or a connection string
};

inline std::string EngineName(const ::testing::TestParamInfo<boarddb::Engine>& info) {
    return info.param == boarddb::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace kivtest

#define KIV_BOARD_ENGINES(suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                  \
        Engines, suite, ::testing::Values(boarddb::Engine::Sqlite, boarddb::Engine::Postgres), \
        kivtest::EngineName)

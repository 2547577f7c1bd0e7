// kivdb: makes and fills the board database.
//
//   kivdb init --db DB          makes the schema, or brings it up to date
//   kivdb seed --db DB FILE     runs the SQL of FILE in one transaction, into
//                               a board that holds no callers, calls or files
//   kivdb version --db DB       prints the schema version
//
// DB is an SQLite file (made when missing) or a PostgreSQL database
// (postgresql://... or a libpq connection string). Exit status 0 when done,
// 1 when the database refused, 2 for a usage error.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/args.h"
#include "boarddb/schema.h"

namespace {

constexpr const char* kProgram = "kivdb";

constexpr const char* kUsage =
    "usage: kivdb init --db DB\n"
    "       kivdb seed --db DB FILE\n"
    "       kivdb version --db DB\n";

constexpr const char* kHelp =
    "\nMakes and fills the board database.\n\n"
    "  init      make the schema, or bring it up to date\n"
    "  seed      run the SQL of FILE in one transaction, into a board that holds\n"
    "            no callers, calls or files\n"
    "  version   print the schema version\n\n"
    "DB is an SQLite file (made when missing), postgresql://... or a libpq\n"
    "connection string. Exit status 0 when done, 1 when the database refused,\n"
    "2 for a usage error.\n";

int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    return 1;
}

// True when the board holds any caller, call or file: a seed describes a
// board from its start and is not mixed into another.
base::Result<bool> HoldsABoard(boarddb::Connection& db) {
    for (const char* table : {"users", "calls", "files"}) {
        base::Result<int64_t> found =
            boarddb::QueryInt(db, std::string("SELECT 1 FROM ") + table + " LIMIT 1", {}, 0);
        if (!found) return found.error();
        if (*found != 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> answered =
            base::AnswerHelpOrVersion(argc, argv, kProgram, std::string(kUsage) + kHelp))
        return *answered;
    std::string target;
    std::vector<std::string> words;
    base::ArgsParser parser;
    parser.AddOption("--db", target, "DB", "the board database");
    parser.AddPositionals(words);
    if (base::Result<void> parsed = parser.Parse(argc, argv); !parsed)
        return Usage(parsed.error().message);
    if (words.empty()) return Usage("");
    const std::string command = words[0];
    const size_t expected = command == "seed" ? 2 : 1;
    if ((command != "init" && command != "seed" && command != "version") ||
        words.size() != expected) {
        return Usage("");
    }
    if (target.empty()) return Usage("--db is required");

    base::Result<std::unique_ptr<boarddb::Connection>> db =
        boarddb::OpenBoard(target, boarddb::Missing::Create);
    if (!db) return Fail(db.error().message);

    if (command == "version") {
        base::Result<int> version = boarddb::SchemaVersion(**db);
        if (!version) return Fail(version.error().message);
        std::printf("%d\n", *version);
        return 0;
    }
    if (command == "init") return 0;

    std::ifstream in(words[1], std::ios::binary);
    if (!in) return Fail("cannot read " + words[1]);
    std::ostringstream sql;
    sql << in.rdbuf();
    base::Result<bool> holds = HoldsABoard(**db);
    if (!holds) return Fail(holds.error().message);
    if (*holds)
        return Fail((*db)->Describe() + " already holds a board; " + words[1] + " not applied");
    base::Result<void> seeded = boarddb::InTransaction(
        **db, boarddb::Connection::Intent::Write, [&] { return (*db)->ExecuteScript(sql.str()); });
    if (!seeded) return Fail(words[1] + ": " + seeded.error().message);
    return 0;
}

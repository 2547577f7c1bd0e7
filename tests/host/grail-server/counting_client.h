// A Grail client with the collector's rules whose reports are kept, and a
// board seed, for the tests that talk to a running grail-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grail/client.h"
#include "grail/rows.h"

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

// A seed of one library holding `files` files, F1 to F<files>: large answers
// without a large seed file.
inline std::string ManyFilesSeed(int files) {
    return "INSERT INTO libraries (id, conference_id, name) VALUES (1, 1, 'All');\n"
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
           std::to_string(files) +
           ") INSERT INTO files (id, library_id, name) SELECT x, 1, 'F' || x FROM n;\n";
}

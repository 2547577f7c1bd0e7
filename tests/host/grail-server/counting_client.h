// A Grail client with the collector's rules whose reports are kept, for the
// tests that talk to a running grail-server.
#pragma once

#include <cstdint>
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

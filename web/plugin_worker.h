// One plug-in run for one web request, in a worker process: kivhost runs the
// plug-in with the node's caller file and the caller's record from the board
// database, and its transcript tells what the plug-in asked of the host. A
// plug-in that crashes or hangs ends only that worker (a hang is killed at
// the deadline); the server goes on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kivweb {

struct PluginMessage {
    std::string caption, text;
};

struct WorkerRun {
    bool ok = false;      // the worker ran to its end and the plug-in returned
    std::string error;    // why not, for the page and the log
    int exitStatus = -1;  // kivhost's exit status
    std::string status;   // the last status title
    std::vector<std::string> logLines;
    std::vector<PluginMessage> messages;
    std::optional<std::string> shown;     // the screen the plug-in asked to show
    std::optional<std::string> textFile;  // the text plug-in's output file
};

struct WorkerRequest {
    std::string kivhost;     // the program
    std::string command;     // "screen" or "text"
    std::string parameters;  // the parameter text
    std::string board;       // the board directory
    std::string callerFile;  // the node's caller file (the board's values)
    std::string db;          // the board database, for the caller's record
    long long callerId = 0;  // 0: the caller file's record alone (a guest)
    std::chrono::milliseconds deadline{10000};
};

WorkerRun RunWorker(const WorkerRequest& request);

// Parses kivhost's transcript into `run` (exposed for the fuzz target).
void ParseTranscript(const std::string& transcript, WorkerRun& run);

}  // namespace kivweb

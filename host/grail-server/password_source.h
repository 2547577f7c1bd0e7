// Where grail-server's password comes from, and how it is kept from other
// users of the machine: never left in the process's arguments, which every
// local user reads (/proc/PID/cmdline), nor in a core dump.
#pragma once

#include <string>

#include "base/result.h"

namespace grail_server {

// Makes the process non-dumpable (no core file, no ptrace by the same user),
// for as long as it runs: it holds a password from now on.
void KeepPasswordPrivate();

// When the command line holds "--password TEXT" (or "--password=TEXT"):
// warns on stderr, makes the process non-dumpable and starts the program
// again in the same process with "--password-file" naming a memory file that
// holds TEXT, so the new process's arguments hold no trace of the password,
// not even its length. Returns only when the start failed (no /proc); the
// text is then blanked in place and the command line is read as it stands.
void MovePasswordOffCommandLine(int argc, char** argv);

// The password in `path` ("-": standard input, asked for without echo at a
// terminal): its first line without the line end. Fails when it cannot be read, is empty or too
// long for a client to send. Warns on stderr when a file that others may read holds it.
base::Result<std::string> ReadPasswordFile(const std::string& path);

}  // namespace grail_server

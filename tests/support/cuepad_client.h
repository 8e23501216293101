// The command line that starts the built cuepad program with its data,
// settings and runtime folders inside a test's folder, always on loopback.
#pragma once

#include <string>
#include <vector>

namespace platform {
class ChildProcess;
}

namespace test_support {

// Makes the client's data, runtime and settings folders inside `folder`.
bool MakeClientFolders(const std::string& folder);

// Writes the client's settings so that it reaches the player at these ports.
bool WriteClientPlayerPorts(const std::string& folder, int tcp_port, int http_port);

// /usr/bin/env with the folder variables, then extra `vars` (NAME=value),
// then the cuepad program and its `args`.
std::vector<std::string> CuepadClientArgv(const std::string& folder, const std::vector<std::string>& args,
                                          const std::vector<std::string>& vars = {});

// Output of a started child until it ends; its exit code (-1 when it did not
// end within timeout_ms: it is left running).
int FinishChild(platform::ChildProcess* child, std::string* output, int timeout_ms);

// Runs the client so (CuepadClientArgv) and gathers its output: its exit code
// once it ended, -1 when it did not within timeout_ms (it is killed then).
int RunCuepadClient(const std::string& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& vars, int timeout_ms, std::string* output);

}  // namespace test_support

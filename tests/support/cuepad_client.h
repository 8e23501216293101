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

// Copies the phonetic tables a fresh install carries ("dict-zi.js" from the
// npm data, our "cjst.js") into the client's data folder. False when one is
// missing (run scripts/setup) or cannot be written.
bool CopyClientPhoneticTables(const std::string& folder);

// Writes a generated catalogue of `songs` songs to `path`, as
// `cuepad-catalogue sample` makes it (the same bytes every time).
bool WriteSampleCatalogue(const std::string& path, int songs);

// Writes the client's settings so that it reaches the player at these ports.
bool WriteClientPlayerPorts(const std::string& folder, int tcp_port, int http_port);

// /usr/bin/env with the folder variables, then extra `vars` (NAME=value),
// then the cuepad program and its `args`.
std::vector<std::string> CuepadClientArgv(const std::string& folder, const std::vector<std::string>& args,
                                          const std::vector<std::string>& vars = {});

// The client's log in `folder`'s data folder ("" while there is none).
std::string ClientLog(const std::string& folder);

// Waits until that log holds text; false after timeout_ms.
bool WaitForClientLog(const std::string& folder, const std::string& text, int timeout_ms);

// Output of a started child until it ends; its exit code (-1 when it did not
// end within timeout_ms: it is left running).
int FinishChild(platform::ChildProcess* child, std::string* output, int timeout_ms);

// Runs the client so (CuepadClientArgv) and gathers its output: its exit code
// once it ended, -1 when it did not within timeout_ms (it is killed then).
int RunCuepadClient(const std::string& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& vars, int timeout_ms, std::string* output);

}  // namespace test_support

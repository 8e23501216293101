#include "tests/support/cuepad_client.h"

namespace test_support {

std::vector<std::string> CuepadClientArgv(const std::string& folder, const std::vector<std::string>& args,
                                          const std::vector<std::string>& vars) {
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "CUEPAD_DATA_DIR=" + folder + "/data/",
                                   "CUEPAD_CONFIG_DIR=" + folder + "/config",
                                   "CUEPAD_PROGRAM_DIR=" + std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client",
                                   "XDG_RUNTIME_DIR=" + folder + "/run",
                                   "CUEPAD_DEBUG_OUTPUT=0"};
  argv.insert(argv.end(), vars.begin(), vars.end());
  argv.push_back(std::string(CUEPAD_BINARY_DIR) + "/cuepad");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace test_support

/*
 * Lets a non-empty environment variable replace the built-in name of the shared block.
 */
#include "features/room/picture_block.h"

#include "platform/env.h"

namespace picture_block {

std::string ChannelName() {
  std::string name = platform::CurrentEnv()->GetEnvVar(kNameVariable);
  return name.empty() ? std::string(kName) : name;
}

}  // namespace picture_block

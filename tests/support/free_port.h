// A free TCP port on loopback, asked of the system (bind to port 0), for a
// program a test starts that must be told its port beforehand.
#pragma once

namespace test_support {

// The port the system gave a socket bound to 127.0.0.1:0, closed again; 0
// when there was none.
int FreeLoopbackPort();

}  // namespace test_support

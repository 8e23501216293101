// The cores this process may run on: its CPU affinity (a kiosk pinned with
// taskset or a cgroup cpuset sees its own cores, not the machine's).
#pragma once

namespace platform {

// The number of CPUs in the process's affinity mask; the machine's core count
// when the mask cannot be read; at least 1.
unsigned UsableCpuCount();

}  // namespace platform

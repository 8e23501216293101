// A player's sortable.zip as arbitrary bytes, unpacked within small limits:
// nothing is ever written outside the temp folder and its staging folder,
// the limits hold, and an unpack that is not ok leaves the temp folder as it
// was. Seeds are small real archives (fuzz/seeds/unzip_fuzz).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/folders.h"
#include "base/work_threads.h"
#include "catalogue/unzip_folder.h"
#include "fuzz/support/fuzz_support.h"

namespace {

constexpr char kArchive[] = "/in/sortable.zip";
constexpr char kTemp[] = "/data/temp";
constexpr char kOld[] = "/data/temp/old.txt";

bool Inside(const std::string& path) {
  for (const std::string& top : {std::string("/in"), std::string("/data")}) {
    if (path == top || path.compare(0, top.size() + 1, top + "/") == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::FakeEnv* env = fuzz_support::Env();
  static const bool once = [env] {
    // The log (refused names are logged) lands in the data folder too.
    env->SetEnvVar("CUEPAD_DATA_DIR", "/data/");
    ResetFoldersForTests();
    return true;
  }();
  (void)once;
  SetWorkThreadLimit(2);
  env->DeleteFolderTree("/data", true);
  env->SetFile(kArchive, std::string(reinterpret_cast<const char*>(data), size));
  env->SetFile(kOld, "old");
  const UnpackLimits limits{1 << 20, 2 << 20, 64};
  const UnzipResult r = UnpackIndexArchive(kArchive, kTemp, limits);
  if (r.bytes > limits.total_bytes + (1 << 20)) __builtin_trap();
  for (const std::string& path : env->AllPaths()) {
    if (!Inside(path)) __builtin_trap();
    if (path.compare(0, 15, "/data/temp.new/") == 0 || path.compare(0, 15, "/data/temp.old/") == 0) __builtin_trap();
  }
  std::string old;
  if (!r.ok() && (!env->GetFile(kOld, &old) || old != "old")) __builtin_trap();
  if (r.ok() && env->Exists(kOld)) __builtin_trap();
  return 0;
}

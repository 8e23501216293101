/*
 * Sets up the surroundings the fuzz targets run in: one fake environment for the process, and
 * phonetic tables loaded from script text held here. Both are built on first use and then shared,
 * so files set by one input are still there for the next.
 */
#include "fuzz/support/fuzz_support.h"

namespace fuzz_support {
namespace {

constexpr const char* kDictPath = "/dict-zi.js";
constexpr const char* kCjstPath = "/cjst.js";

constexpr char kDict[] =
    "dict[0x4e2d] = \"zh\xC5\x8Dng,zh\xC3\xB2ng\";\n"  // 中
    "dict[0x56fd] = \"gu\xC3\xB3\";\n"                 // 国
    "dict[0x4eba] = \"r\xC3\xA9n\";\n"                 // 人
    "dict[0x5973] = \"n\xC7\x9A\";\n";                 // 女
// One literal below is broken just before a 3, because a hex escape takes in every hex digit that
// follows it.
constexpr char kCjst[] =
    "var p = {\n"
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"
    "n\xC3\xBC:'\xE3\x84\x8B\xE3\x84\xA9',\n"
    "ren:'\xE3\x84\x96\xE3\x84\xA3',\n"
    "weng:'\xE3\x84\xA8\xE3\x84\xA5',\n"
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"
    "};\n"
    "var t = {\n"
    "\"\xC3\xB2\":\"o4\",\n\"\xC3\xB3\":\"o2\",\n\"\xC3\xA9\":\"e2\",\n"
    "\"\xC5\x8D\":\"o1\",\n\"\xC7\x9A\":\"\xC3\xBC"
    "3\",\n"
    "};\n"
    "var __zhuyinTones = '  \xCB\x8A\xCB\x87\xCB\x8B\xCB\x99';\n";

}  // namespace

platform::FakeEnv* Env() {
  static platform::FakeEnv* env = [] {
    auto* e = new platform::FakeEnv();
    platform::SetCurrentEnv(e);
    return e;
  }();
  return env;
}

std::u16string Utf16LeUnits(const std::uint8_t* data, std::size_t size) {
  std::u16string s;
  s.reserve(size / 2);
  // The bound i + 1 < size keeps the pair inside the data: bytes 41 00 42 give the single unit
  // 0x0041.
  for (std::size_t i = 0; i + 1 < size; i += 2) s += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  return s;
}

const CPhoneticTables& SmallPhoneticTables() {
  static const CPhoneticTables* tables = [] {
    auto* t = new CPhoneticTables();
    Env()->SetFile(kDictPath, kDict);
    Env()->SetFile(kCjstPath, kCjst);
    // Stops the run at once, since targets would otherwise go on with incomplete tables.
    if (!LoadPhoneticTables(*t, kDictPath, kCjstPath)) __builtin_trap();
    return t;
  }();
  return *tables;
}

}  // namespace fuzz_support

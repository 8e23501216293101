/*
 * Supplies phonetic tables to tests in two sizes. LoadFixtureTables writes the two small texts
 * below into a temporary folder and loads them through LoadPhoneticTables, so the real parser runs
 * on known input. LoadRealTables gives the same loader the full data from the source tree.
 */
#include "tests/support/phonetic_fixture.h"

#include "platform/env.h"

namespace test_support {

// The rows differ on purpose in form: some carry a trailing comment, two list several readings
// separated by a comma, and one key lies outside the main ideograph block. Text is spelled as
// UTF-8 escapes, so it does not depend on the source file's encoding.
const char kFixtureDictZi[] =
    "var dict = [];\n"
    "\n"
    "dict[0x4e2d] = \"zh\xC5\x8Dng\"; /* \xE4\xB8\xAD */\n"  // 中 zhōng
    "dict[0x56fd] = \"gu\xC3\xB3\"; /* \xE5\x9B\xBD */\n"    // 国 guó
    "dict[0x4eba] = \"r\xC3\xA9n\";\n"                       // 人 rén
    "dict[0x884c] = \"x\xC3\xADng,h\xC3\xA1ng\";\n"          // 行 xíng,háng
    "dict[0x5973] = \"n\xC7\x9A\";\n"                        // 女 nǚ
    "dict[0x7231] = \"\xC3\xA0i\";\n"                        // 爱 ài
    "dict[0x5988] = \"m\xC4\x81,ma\";\n"                     // 妈 mā,ma
    "dict[0x5638] = \"\xEE\x9F\x87\";\n"                     // 嘸 U+E7C7
    "dict[0xfa1e] = \"\xC7\x8E\";\n";                        // U+FA1E ǎ

// The ǚ row is split into two literals because a hex escape takes every hex digit that follows, so
// the 3 would otherwise join \xBC. In the last string two blanks come first, which puts the marks
// ˊˇˋ at positions 2, 3 and 4, the same digits the tone letters use; position 1 has no mark.
const char kFixtureCjst[] =
    "// fixture\n"
    "var __pinyinToZhuyin = {\n"
    "a:'\xE3\x84\x9A',\n"                              // ㄚ
    "ai:'\xE3\x84\x9E',\n"                             // ㄞ
    "ba:'\xE3\x84\x85\xE3\x84\x9A',\n"                 // ㄅㄚ
    "bo:'\xE3\x84\x85\xE3\x84\x9B',\n"                 // ㄅㄛ
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"    // ㄍㄨㄛ
    "hang:'\xE3\x84\x8F\xE3\x84\xA4',\n"               // ㄏㄤ
    "m:'\xE3\x84\x87',\n"                              // ㄇ
    "ma:'\xE3\x84\x87\xE3\x84\x9A',\n"                 // ㄇㄚ
    "n\xC3\xBC:'\xE3\x84\x8B\xE3\x84\xA9',\n"          // nü ㄋㄩ
    "ren:'\xE3\x84\x96\xE3\x84\xA3',\n"                // ㄖㄣ
    "weng:'\xE3\x84\xA8\xE3\x84\xA5',\n"               // ㄨㄥ
    "xing:'\xE3\x84\x92\xE3\x84\xA7\xE3\x84\xA5',\n"   // ㄒㄧㄥ
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"  // ㄓㄨㄥ
    "};\n"
    "var __toneLetters = {\n"
    "\"\xC3\xA0\":\"a4\",\n"  // à
    "\"\xC3\xA1\":\"a2\",\n"  // á
    "\"\xC3\xA9\":\"e2\",\n"  // é
    "\"\xC3\xAD\":\"i2\",\n"  // í
    "\"\xC3\xB3\":\"o2\",\n"  // ó
    "\"\xC4\x81\":\"a1\",\n"  // ā
    "\"\xC5\x8D\":\"o1\",\n"  // ō
    "\"\xC7\x8E\":\"a3\",\n"  // ǎ
    "\"\xC7\x9A\":\"\xC3\xBC"
    "3\",\n"  // ǚ -> ü3
    "};\n"
    "var __zhuyinTones = '  \xCB\x8A\xCB\x87\xCB\x8B\xCB\x99';\n";  // ˊˇˋ˙

// Goes through the current environment, so a ScopedEnv in force applies to the write.
bool WriteTextFile(const std::string& path, std::string_view bytes) {
  return platform::CurrentEnv()->WriteFileAtomic(path, bytes);
}

bool LoadFixtureTables(const TempDir& dir, CPhoneticTables& tables) {
  const std::string dict = dir.Join(kDictZiFileName);
  const std::string cjst = dir.Join(kCjstFileName);
  // The && chain stops at the first failure, so tables is not touched unless both files were
  // written.
  return WriteTextFile(dict, kFixtureDictZi) && WriteTextFile(cjst, kFixtureCjst) &&
         LoadPhoneticTables(tables, dict, cjst);
}

std::string RealDictZiPath() {
  // CUEPAD_SOURCE_DIR has to be defined by the build, and the npm package has to be present under
  // third_party.
  return std::string(CUEPAD_SOURCE_DIR) + "/third_party/npm/node_modules/pinyin/data/dict-zi.js";
}

std::string RealCjstPath() { return std::string(CUEPAD_SOURCE_DIR) + "/data/cjst.js"; }

bool LoadRealTables(CPhoneticTables& tables) { return LoadPhoneticTables(tables, RealDictZiPath(), RealCjstPath()); }

}  // namespace test_support

// Phonetic tables for tests: small hand-made tables with known readings, and
// the real tables a fresh install carries (the pinyin package's "dict-zi.js"
// installed by scripts/setup, and our data/cjst.js).
#pragma once

#include <string>
#include <string_view>

#include "catalogue/phonetic_tables.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// Writes bytes to path; false on failure.
bool WriteTextFile(const std::string& path, std::string_view bytes);

// A "dict-zi.js" with 中 zhōng, 国 guó, 人 rén, 行 xíng,háng, 女 nǚ, 爱 ài,
// 妈 mā,ma (a toneless second reading), 嘸 with U+E7C7 and U+FA1E ǎ.
extern const char kFixtureDictZi[];
// A "cjst.js" with the syllables of those readings plus a, ba, bo and weng,
// the tone letters of the fixture and the marks "  ˊˇˋ˙".
extern const char kFixtureCjst[];

// Writes the two fixture files into dir and loads them. False on failure.
bool LoadFixtureTables(const TempDir& dir, CPhoneticTables& tables);

std::string RealDictZiPath();  // third_party/npm/node_modules/pinyin/data/dict-zi.js
std::string RealCjstPath();    // data/cjst.js

// Loads the real tables; false when a file is missing (run scripts/setup).
bool LoadRealTables(CPhoneticTables& tables);

}  // namespace test_support

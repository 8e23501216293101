// What several fuzz targets share: the in-memory Env they run in, the input
// bytes read as UTF-16LE, and a small pair of phonetic tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/phonetic_tables.h"
#include "platform/env_fake.h"

namespace fuzz_support {

// The FakeEnv of the whole run, made the current Env on first use (never freed:
// the fuzzer ends the process).
platform::FakeEnv* Env();

// data as UTF-16LE code units; an odd last byte is dropped.
std::u16string Utf16LeUnits(const std::uint8_t* data, std::size_t size);

// Tables of four characters (中 国 人 女) and the syllables guo, nü, ren, weng
// and zhong, with their tones: enough for pieces and readings of every kind.
// Loaded once, from "/dict-zi.js" and "/cjst.js" in Env().
const CPhoneticTables& SmallPhoneticTables();

}  // namespace fuzz_support

// JSON text read: parsed by nlohmann::json (Debian's nlohmann-json3-dev,
// header-only), through the forms that do not throw. Read values keep their
// members in the order of the text. Used where JSON comes in (the iso-codes
// tables, and the tests that read the screen dump and the player's record);
// what is written goes through base/json_writer.h.
//
// The build turns off the library's implicit conversions: a value becomes a
// C++ value only through get<>() or get_ptr<>() after its type was checked.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// Parses a whole text. False, with *out discarded, when it is not one JSON
// value.
bool ParseJson(std::string_view text, Json* out);

// The member key of an object when it is a string; nullptr when value is
// not an object, has no such member, or the member is not a string.
const std::string* JsonStringMember(const Json& value, const char* key);

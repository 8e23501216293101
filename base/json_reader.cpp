/*
 * Parses JSON with a failure showing as a discarded value, and hands out string members as
 * pointers into the caller's object.
 */
#include "base/json_reader.h"

bool ParseJson(std::string_view text, Json* out) {
  *out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return !out->is_discarded();
}

const std::string* JsonStringMember(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

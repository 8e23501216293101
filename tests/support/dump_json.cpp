/*
 * Picks values out of the screen dump by plain text search, without a JSON parser. Callers narrow
 * the text step by step: a dialog is cut from the dump, a control from the dialog, and then a
 * value is read from the control. This relies on the dump's exact spelling: no spaces, and name or
 * id as the first key of its object.
 */
#include "tests/support/dump_json.h"

#include <cstdio>

namespace test_support {

std::string DialogOf(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("{\"name\":\"" + name + "\"");
  if (at == std::string::npos) return {};
  const std::size_t end = json.find("{\"name\":\"", at + 1);
  return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<std::string> ControlsOf(const std::string& dialog, int id) {
  std::vector<std::string> out;
  // The closing comma keeps id 12 from matching 120.
  const std::string key = "{\"id\":" + std::to_string(id) + ",";
  for (std::size_t at = dialog.find(key); at != std::string::npos; at = dialog.find(key, at + 1)) {
    // The piece ends at the next control of whatever id, or at the end of the text.
    const std::size_t end = dialog.find("{\"id\":", at + 1);
    out.push_back(dialog.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
}

bool VisibleIn(const std::string& object) {
  // The first "visible" decides. Without a false, find gives npos, the largest value, so the
  // comparison still holds.
  return object.find("\"visible\":true") != std::string::npos &&
         object.find("\"visible\":true") < object.find("\"visible\":false");
}

std::string ControlOf(const std::string& json, const std::string& dialog, int id) {
  for (const std::string& c : ControlsOf(DialogOf(json, dialog), id)) {
    if (VisibleIn(c)) return c;
  }
  return {};
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x << "," << b.y << "," << b.w << "," << b.h << "]";
}

Box RectOf(const std::string& object) {
  // Stays at -1 throughout when there is no rect, unlike a real box at 0,0.
  Box b{-1, -1, -1, -1};
  const std::size_t at = object.find("\"rect\":[");
  if (at == std::string::npos) return b;
  std::sscanf(object.c_str() + at + 8, "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

std::string CaptionOf(const std::string& object) {
  const std::size_t at = object.find("\"caption\":");
  if (at == std::string::npos) return "(no caption)";
  // The key is 10 characters long, so the value starts at at + 10, and a quoted text one further.
  if (object.compare(at + 10, 4, "null") == 0) return "null";
  const std::size_t start = at + 11;
  return object.substr(start, object.find('"', start) - start);
}

std::string TextColourOf(const std::string& object) {
  const std::size_t at = object.find("\"text_color\":\"");
  if (at == std::string::npos) return {};
  const std::size_t start = at + 14;
  return object.substr(start, object.find('"', start) - start);
}

}  // namespace test_support

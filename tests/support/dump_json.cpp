/*
 * Picks dialogs, controls and their members out of the screen dump. Text goes in and text or plain
 * values come out: each public reader parses its input afresh, so no pointer into a parsed tree
 * leaves a call. The usual path narrows from DialogOf through ControlsOf to one control, whose
 * text then goes to RectOf, CaptionOf or TextColourOf. Absent things end as empty, false or marker
 * results, which a test can compare directly.
 */
#include "tests/support/dump_json.h"

#include "base/json_reader.h"

namespace test_support {
namespace {

// The parsed text; discarded (neither object nor array) when it is not JSON.
Json Parse(const std::string& text) {
  Json value;
  ParseJson(text, &value);
  return value;
}

// An indent of -1 keeps the text on one line. With the replace handler, bytes that are not valid
// UTF-8 become the replacement character; the default handler would throw.
std::string Text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The array member key of an object, or nullptr (it points into object, so
// object must outlive it).
const Json* ArrayMember(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // A member that exists but is not an array counts as absent.
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string DialogOf(const std::string& json, const std::string& name) {
  const Json dump = Parse(json);
  if (const Json* dialogs = ArrayMember(dump, "dialogs")) {
    for (const Json& d : *dialogs) {
      const std::string* n = JsonStringMember(d, "name");
      if (n != nullptr && *n == name) return Text(d);
    }
  }
  return {};
}

std::vector<std::string> ControlsOf(const std::string& dialog, int id) {
  std::vector<std::string> out;
  const Json value = Parse(dialog);
  if (const Json* controls = ArrayMember(value, "controls")) {
    for (const Json& c : *controls) {
      const auto at = c.find("id");
      // The type is checked before get, which would throw on a string id. For an element that is
      // not an object, find gives end, so it is skipped.
      if (at != c.end() && at->is_number_integer() && at->get<int>() == id) out.push_back(Text(c));
    }
  }
  return out;
}

bool VisibleIn(const std::string& object) {
  const Json value = Parse(object);
  if (!value.is_object()) return false;
  const auto it = value.find("visible");
  return it != value.end() && it->is_boolean() && it->get<bool>();
}

std::string ControlOf(const std::string& json, const std::string& dialog, int id) {
  // Hidden controls with the same id are passed over, and dump order decides among the visible
  // ones.
  for (const std::string& c : ControlsOf(DialogOf(json, dialog), id)) {
    if (VisibleIn(c)) return c;
  }
  return {};
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x << "," << b.y << "," << b.w << "," << b.h << "]";
}

Box RectOf(const std::string& object) {
  const Json value = Parse(object);
  const Json* rect = ArrayMember(value, "rect");
  // A rect with any other number of entries gives the all -1 box, which differs from a real box at
  // 0,0.
  if (rect == nullptr || rect->size() != 4) return Box{-1, -1, -1, -1};
  int v[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    // An entry that is not an integer keeps its -1, so [1,2.5,3,4] is read as [1,-1,3,4].
    if ((*rect)[i].is_number_integer()) v[i] = (*rect)[i].get<int>();
  }
  return Box{v[0], v[1], v[2], v[3]};
}

std::string CaptionOf(const std::string& object) {
  Json value = Parse(object);
  // A dialog's caption is its first control's.
  if (const Json* controls = ArrayMember(value, "controls"); controls != nullptr && !value.contains("caption")) {
    if (controls->empty()) return "(no caption)";
    Json first = controls->front();  // a copy: controls points into value
    value = std::move(first);
  }
  if (!value.is_object()) return "(no caption)";
  const auto it = value.find("caption");
  if (it == value.end()) return "(no caption)";
  if (it->is_null()) return "null";
  const std::string* text = JsonStringMember(value, "caption");
  // A caption that is neither text nor null comes back as its JSON, so the number 7 gives "7".
  return text != nullptr ? *text : Text(*it);
}

std::string TextColourOf(const std::string& object) {
  const Json value = Parse(object);
  const std::string* colour = JsonStringMember(value, "text_color");
  return colour != nullptr ? *colour : std::string();
}

}  // namespace test_support

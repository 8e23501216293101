// The screen dump's JSON (ui/screen_dump.h) as the tests read it: a dialog's
// object, its controls by id, their captions and boxes. Objects are handed
// around as JSON text (parsed with base/json_reader.h, given back compact, in
// the dump's key order), so a test can also look for a member in it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace test_support {

// The text of dialog name's object; empty if absent.
std::string DialogOf(const std::string& json, const std::string& name);
// The objects of the controls with this id in a dialog's text.
std::vector<std::string> ControlsOf(const std::string& dialog, int id);
bool VisibleIn(const std::string& object);
// The first visible control of the id, as a finger finds it.
std::string ControlOf(const std::string& json, const std::string& dialog, int id);

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b);

// The object's first "rect".
Box RectOf(const std::string& object);
// The object's "caption" ("null" for none); a dialog's is its first
// control's. Unescaped UTF-8.
std::string CaptionOf(const std::string& object);
// The object's "text_color" ("0xAARRGGBB"), empty when absent.
std::string TextColourOf(const std::string& object);

}  // namespace test_support

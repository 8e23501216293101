// JSON text written in one pass, value by value, for output that is made
// often or as things happen: the screen dump of the automation and the
// simulated player's packet record. It appends to one string and builds no
// tree, so a dump costs about what its bytes cost. (JSON that is read goes
// through base/json_reader.h.)
//
//   CJsonWriter w;
//   w.BeginObject().Key("size").BeginArray().Int(1920).Int(1080).EndArray();
//   w.Key("name").String(u"tab-bar").EndObject();
//   w.Text()  ->  {"size":[1920,1080],"name":"tab-bar"}
//
// The text is compact (no spaces). Strings are quoted with '"', '\' and the
// control characters escaped (\n, \r, \t, else \u00XX); everything else,
// non-ASCII included, is kept as UTF-8. Commas are placed by the writer. The
// caller pairs Begin and End and gives each member a Key; the writer does
// not check the nesting.
//
// A plain single-threaded object.
#pragma once

#include <string>
#include <string_view>

class CJsonWriter {
 public:
  CJsonWriter& BeginObject();
  CJsonWriter& EndObject();
  CJsonWriter& BeginArray();
  CJsonWriter& EndArray();
  // A member's name; its value follows.
  CJsonWriter& Key(std::string_view key);

  CJsonWriter& Int(long long value);
  CJsonWriter& Bool(bool value);
  CJsonWriter& Null();
  // utf8 is UTF-8; its bytes are kept as they are.
  CJsonWriter& String(std::string_view utf8);
  CJsonWriter& String(std::u16string_view text);
  CJsonWriter& String(const char* utf8) { return String(std::string_view(utf8)); }

  // The members another writer holds (Key and value pairs written with no
  // object around them), as the next members of the object open here. Lets
  // one part of a program fill in members of a line another part writes.
  CJsonWriter& Members(const CJsonWriter& members);

  // An array [x,y,w,h], as the screen dump gives a rectangle.
  CJsonWriter& Rect(int x, int y, int w, int h);

  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }

 private:
  // A comma when a value follows another at the same level.
  void Separate();
  void Quote(std::string_view utf8);

  std::string out_;
  bool after_value_ = false;
};

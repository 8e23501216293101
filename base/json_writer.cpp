/*
 * Builds JSON by appending to one string, with the single flag after_value_ deciding the commas.
 * Finishing a value or closing a container sets it; opening a container or writing a key clears
 * it, so the first item inside and the value after a colon get no comma. No stack is needed,
 * because a closed container is itself a value of the one around it.
 */
#include "base/json_writer.h"

#include <charconv>

#include "platform/code_page.h"

void CJsonWriter::Separate() {
  if (after_value_) out_.push_back(',');
}

CJsonWriter& CJsonWriter::BeginObject() {
  Separate();
  out_.push_back('{');
  after_value_ = false;
  return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
  out_.push_back('}');
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::BeginArray() {
  Separate();
  out_.push_back('[');
  after_value_ = false;
  return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
  out_.push_back(']');
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view key) {
  Separate();
  Quote(key);
  out_.push_back(':');
  after_value_ = false;
  return *this;
}

CJsonWriter& CJsonWriter::Int(long long value) {
  Separate();
  // A 64-bit value takes at most 20 characters, sign included; to_chars adds no terminator, so end
  // bounds the append.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out_.append(buf, end);
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::Null() {
  Separate();
  out_ += "null";
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view utf8) {
  Separate();
  Quote(utf8);
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::String(std::u16string_view text) { return String(platform::Utf16ToUtf8(text)); }

CJsonWriter& CJsonWriter::Members(const CJsonWriter& members) {
  // Returning before Separate keeps an empty set from leaving a stray comma.
  if (members.out_.empty()) return *this;
  Separate();
  out_ += members.out_;
  after_value_ = true;
  return *this;
}

CJsonWriter& CJsonWriter::Rect(int x, int y, int w, int h) {
  return BeginArray().Int(x).Int(y).Int(w).Int(h).EndArray();
}

void CJsonWriter::Quote(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  // Runs of bytes that need no escape go in at once.
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
    // control characters.
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        out_ += "\\u00";
        out_.push_back(kHex[c >> 4]);
        out_.push_back(kHex[c & 15]);
    }
  }
  out_.append(utf8.data() + run, utf8.size() - run);
  out_.push_back('"');
}

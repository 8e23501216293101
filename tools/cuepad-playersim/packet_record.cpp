/*
 * Builds the record lines as text and appends them to a file. JsonLine gathers keys and values
 * without the outer braces, Finish() adds those, and PacketRecord strips them again to place the
 * caller's fields inside its own object. Packet and Event draw from the same counter and both end
 * in Write, so the two kinds of line share one sequence.
 */
#include "tools/cuepad-playersim/packet_record.h"

#include "base/log.h"

namespace playersim {

// Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 survives. Control bytes are escaped,
// which keeps the text on one line and free of NUL, where fputs would stop.
std::string JsonQuote(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : text) {
    // Plain char may be signed: a UTF-8 byte would then be negative, pass the test below 0x20 and
    // index kHex out of range.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out += "\"";
  return out;
}

void JsonLine::Key(std::string_view key) {
  if (!body_.empty()) body_ += ",";
  body_ += "\"";
  body_ += key;
  body_ += "\":";
}

void JsonLine::Add(std::string_view key, long long value) {
  Key(key);
  body_ += std::to_string(value);
}

void JsonLine::Add(std::string_view key, std::string_view utf8_text) {
  Key(key);
  body_ += JsonQuote(utf8_text);
}

void JsonLine::Add(std::string_view key, std::u16string_view text) { Add(key, std::string_view(U8(text))); }

void JsonLine::AddBool(std::string_view key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
}

void JsonLine::AddNumbers(std::string_view key, const std::vector<std::uint32_t>& values) {
  Key(key);
  body_ += "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) body_ += ",";
    body_ += std::to_string(values[i]);
  }
  body_ += "]";
}

PacketRecord::~PacketRecord() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PacketRecord::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void PacketRecord::Packet(int conn, const ::Packet& packet, const JsonLine& fields) {
  if (file_ == nullptr) return;  // nothing is recorded: nothing to format
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(packet.payload.size() * 2);
  for (char ch : packet.payload) {
    auto c = static_cast<unsigned char>(ch);
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 15]);
  }
  std::string line = "{\"seq\":" + std::to_string(++seq_) + ",\"conn\":" + std::to_string(conn) +
                     ",\"code\":" + std::to_string(packet.header.code) +
                     ",\"name\":" + JsonQuote(PacketCodeName(packet.header.code)) +
                     ",\"length\":" + std::to_string(packet.header.length) +
                     ",\"parameter\":" + std::to_string(packet.header.parameter);
  std::string extra = fields.Finish();
  // An empty JsonLine finishes as {}, size 2, and adds nothing; a longer one loses its outer
  // braces and joins after a comma.
  if (extra.size() > 2) line += "," + extra.substr(1, extra.size() - 2);
  line += ",\"payload\":\"" + hex + "\"}";
  Write(line);
}

void PacketRecord::Event(int conn, std::string_view event, const JsonLine& fields) {
  if (file_ == nullptr) return;
  std::string line =
      "{\"seq\":" + std::to_string(++seq_) + ",\"conn\":" + std::to_string(conn) + ",\"event\":" + JsonQuote(event);
  std::string extra = fields.Finish();
  if (extra.size() > 2) line += "," + extra.substr(1, extra.size() - 2);
  line += "}";
  Write(line);
}

void PacketRecord::Write(const std::string& line) {
  if (file_ == nullptr) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Without the flush a short line would wait in the stdio buffer until more lines fill it or the
  // file closes.
  std::fflush(file_);
}

}  // namespace playersim

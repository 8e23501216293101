/*
 * Formats packets and link events as JSON lines and appends them to one file. Packet() and Event()
 * share a path: Start() opens the object and numbers it, the caller's decoded fields are merged
 * in, and Write() closes the object and flushes the line.
 */
#include "tools/cuepad-playersim/packet_record.h"

namespace playersim {

PacketRecord::~PacketRecord() {
  // fclose() must not be given a null pointer, which is what file_ holds when no record was asked
  // for.
  if (file_ != nullptr) std::fclose(file_);
}

bool PacketRecord::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void PacketRecord::Start(CJsonWriter* line, int conn) {
  line->BeginObject();
  line->Key("seq").Int(static_cast<long long>(++seq_));
  line->Key("conn").Int(conn);
}

void PacketRecord::Packet(int conn, const ::Packet& packet, const CJsonWriter& fields) {
  if (file_ == nullptr) return;  // nothing is recorded: nothing to format
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(packet.payload.size() * 2);
  for (char ch : packet.payload) {
    // Plain char may be signed, and a negative value would index outside kHex. Byte 0xD2 gives 'd'
    // (13), then '2'.
    auto c = static_cast<unsigned char>(ch);
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 15]);
  }
  CJsonWriter line;
  Start(&line, conn);
  line.Key("code").Int(packet.header.code);
  line.Key("name").String(PacketCodeName(packet.header.code));
  line.Key("length").Int(packet.header.length);
  line.Key("parameter").Int(packet.header.parameter);
  line.Members(fields);
  line.Key("payload").String(hex);
  Write(&line);
}

void PacketRecord::Event(int conn, std::string_view event, const CJsonWriter& fields) {
  if (file_ == nullptr) return;
  CJsonWriter line;
  Start(&line, conn);
  line.Key("event").String(event);
  line.Members(fields);
  Write(&line);
}

void PacketRecord::Write(CJsonWriter* line) {
  line->EndObject();
  const std::string& text = line->Text();
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace playersim

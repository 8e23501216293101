// CServerLink: the senders of every request to the player.
//
// Each checks the link (down: nothing sent, 0), sends the whole packet in one
// call when a socket exists, makes its follow-up and returns 1.
#include <cstdlib>

#include "base/folders.h"
#include "link/packet_builder.h"
#include "link/server_link.h"
#include "platform/env.h"

namespace {
std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }
}  // namespace

// Turns a slider move into a direction and a step count: pitch reported as 3 and moved to -1 gives
// kCmdPitchDown with 4 steps. On false the two outputs are left untouched, so the caller must not
// read them.
bool SliderCommand(bool pitch, int new_value, int reported, std::uint16_t* command, std::uint16_t* steps) {
  if (new_value == reported) return false;
  const bool up = new_value > reported;
  *command = pitch ? (up ? kCmdPitchUp : kCmdPitchDown) : (up ? kCmdTempoUp : kCmdTempoDown);
  *steps = static_cast<std::uint16_t>(std::abs(new_value - reported));
  return true;
}

// A result of 1 means the link was up, not that bytes went out: a missing socket also gives 1.
int CServerLink::SendPacket(const std::string& packet) {
  if (m_state.link_up == 0) return 0;
  if (m_socket) m_socket->Send(packet);
  return 1;
}

int CServerLink::RequestListInfo() { return SendPacket(BuildListInfo()); }

// The packet is built from the counters as they stand at the call, so part1_received must be up to
// date first.
int CServerLink::RequestListPart1() { return SendPacket(BuildListPart1(m_state.part1_received, m_state.list_total)); }

int CServerLink::RequestListPart2() { return SendPacket(BuildListPart2(m_state.part2_received, m_state.list_total)); }

int CServerLink::RequestStatus() {
  // Tested here as well as in SendPacket, so a link that is down costs no file lookup and leaves
  // last_traffic alone.
  if (m_state.link_up == 0) return 0;
  // The mere existence of the file is what the status packet reports; its content is not read.
  const bool call = platform::CurrentEnv()->Exists(DataFolder(kCallFileName));
  SendPacket(BuildStatus(call));
  m_state.last_traffic = Now();
  return 1;
}

int CServerLink::RequestMixer() { return SendPacket(BuildMixer()); }

int CServerLink::RequestQueue() {
  if (SendPacket(BuildQueue()) == 0) return 0;
  m_state.last_traffic = Now();
  return 1;
}

int CServerLink::PlayerCommand(std::uint16_t command, std::uint16_t argument) {
  if (SendPacket(BuildPlayerCmd(command, argument)) == 0) return 0;
  // Sent after the command, so the queue is asked for once the command is on its way. It also
  // stamps last_traffic, and its own result is ignored.
  RequestQueue();
  return 1;
}

int CServerLink::ReserveSong(std::uint32_t song, std::int32_t pitch, std::int32_t tempo, std::u16string_view name) {
  if (SendPacket(BuildReserve(song, pitch, tempo, name)) == 0) return 0;
  RequestQueue();
  return 1;
}

int CServerLink::EditQueue(std::int32_t song, std::int32_t position, std::int32_t operation) {
  if (SendPacket(BuildQueueEdit(song, position, operation)) == 0) return 0;
  RequestQueue();
  return 1;
}

void CServerLink::SendFavLoad(std::u16string_view name) {
  const std::u16string cut = CutListName(name);
  // The name is noted only when the link was up, and in the same cut form that went into the
  // packet.
  if (SendPacket(BuildFavLoad(cut)) == 0) return;
  m_favourites.NoteRequested(cut);
}

void CServerLink::SendFavCreate(std::u16string_view name) { SendPacket(BuildFavCreate(CutListName(name))); }

void CServerLink::SendFavSave(std::u16string_view name) {
  // The span views m_slots without copying, so the array must hold at least kFavSlotsShort
  // entries; later ones are not sent.
  SendPacket(
      BuildFavSave(CutListName(name), std::span<const std::uint32_t>(m_favourites.m_slots.data(), kFavSlotsShort)));
}

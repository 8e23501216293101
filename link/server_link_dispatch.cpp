// CServerLink: the receive dispatcher. Cuts the received bytes into packets
// and applies each player message to the link state and the view state.
#include <cstdio>

#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "catalogue/line_list.h"
#include "link/packet_parser.h"
#include "link/server_link.h"
#include "link/song_list_line.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

// The clock is an unsigned 32-bit count of milliseconds, so a time span taken by subtraction, as
// in BadInputToLog, stays right when the count wraps to 0.
std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

std::u16string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures first, then writes: the first vsnprintf uses up a copy of the arguments, since a
// va_list cannot be walked twice. The text is taken as UTF-8, so string arguments must go through
// U8. A format that fails gives an empty string.
std::u16string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return platform::Utf8ToUtf16(out);
}

// Folds only the ASCII letters, so other letters must match exactly. An empty prefix matches any
// text.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// Returns a view of the line, not a copy, so it must not be kept once the catalogue changes. Song
// 0 counts as no song, and of several lines with one number the first is found.
std::u16string_view FindSongLine(const LineList* catalogue, std::uint32_t song) {
  if (song == 0 || catalogue == nullptr || catalogue->empty()) return {};
  // Relies on the lines being in ascending number order: when the last number is below the song,
  // the scan of the whole list is spared.
  if (LeadingLineNumber(catalogue->at(catalogue->size() - 1)) < static_cast<long long>(song)) return {};
  for (std::size_t i = 0; i < catalogue->size(); ++i) {
    const std::u16string_view line = catalogue->at(i);
    if (LeadingLineNumber(line) == static_cast<long long>(song)) return line;
  }
  return {};
}

// Fields count from 0. A song that is not found gives the SongFields defaults, so callers need no
// separate check.
SongFields LookUpSong(const LineList* catalogue, std::uint32_t song) {
  SongFields out;
  const std::u16string_view line = FindSongLine(catalogue, song);
  if (line.empty()) return out;
  out.title = LineField(line, 1);
  out.artist = LineField(line, 2);
  out.album = LineField(line, 5);
  return out;
}

bool CServerLink::BadInputToLog() {
  // A stream of bad headers is logged once a second at most, with a count of
  // what was not, so it cannot flood the log.
  const std::uint32_t now = Now();
  // The flag lets the first bad packet through whatever the clock says. With an interval of 1000
  // ms and a line logged at 5000, one at 5400 is only counted, and one at 6100 is logged after a
  // note of 1 more.
  if (m_badLogged && now - m_badLoggedAt < kBadInputLogIntervalMs) {
    ++m_badUnlogged;
    return false;
  }
  if (m_badUnlogged != 0) {
    Log("Link: %llu more bad packets not logged\n", static_cast<unsigned long long>(m_badUnlogged));
  }
  m_badLogged = true;
  m_badLoggedAt = now;
  m_badUnlogged = 0;
  return true;
}

// The bytes need not end at a packet's end: one call may complete several packets or none, so the
// loop takes items until the reassembler has no more. A dropped stretch is logged at most and does
// not end the loop.
void CServerLink::Dispatch(std::string_view bytes) {
  m_reassembler.Feed(bytes);
  CStreamReassembler::Item item;
  while (m_reassembler.Next(&item)) {
    switch (item.kind) {
      case CStreamReassembler::ItemKind::kPacket:
        HandlePacket(item.packet);
        break;
      case CStreamReassembler::ItemKind::kBadMagic:
        if (BadInputToLog()) Log("Link: wrong magic, %zu bytes dropped\n", item.dropped_bytes);
        break;
      case CStreamReassembler::ItemKind::kOversized:
        if (BadInputToLog()) {
          Log("Link: packet 0x%x declares %u bytes, %zu bytes dropped\n", item.code, item.declared_length,
              item.dropped_bytes);
        }
        break;
    }
  }
}

void CServerLink::HandlePacket(const Packet& packet) {
  switch (packet.header.code) {
    case PKT_LIST_INFO_REPLY:
      OnListInfoReply(packet);
      break;
    case PKT_LIST_PART1_REPLY:
      OnPart1Reply(packet);
      break;
    case PKT_LIST_PART2_REPLY:
      OnPart2Reply(packet);
      break;
    // Both forms go through one parser; the flag tells the favourites which of the two requests
    // was answered. The save replies work the same way.
    case PKT_FAV_LOAD_REPLY:
    case PKT_FAV_LOAD_LONG_REPLY: {
      FavLoadReply reply;
      if (ParseFavLoadReply(packet, &reply) == ParseResult::kOk) {
        m_favourites.OnLoadReply(reply, packet.header.code == PKT_FAV_LOAD_LONG_REPLY);
      }
      break;
    }
    case PKT_FAV_CREATE_REPLY: {
      FavResultReply reply;
      if (ParseFavResultReply(packet, &reply) == ParseResult::kOk) m_favourites.OnCreateReply(reply.result);
      break;
    }
    case PKT_FAV_SAVE_REPLY:
    case PKT_FAV_SAVE_LONG_REPLY: {
      FavResultReply reply;
      if (ParseFavResultReply(packet, &reply) == ParseResult::kOk) {
        m_favourites.OnSaveReply(reply.result, packet.header.code == PKT_FAV_SAVE_LONG_REPLY);
      }
      break;
    }
    case PKT_STATUS_REPLY:
      OnStatusReply(packet);
      break;
    case PKT_MIXER_REPLY:
      OnMixerReply(packet);
      break;
    case PKT_QUEUE_REPLY:
      OnQueueReply(packet);
      break;
    case PKT_NOTICE:
      OnNotice(packet);
      break;
    default:  // PKT_TIMEOUT_NOTICE and unknown codes: no effect
      break;
  }
  // Reached for unknown codes and for packets whose parse failed too, so any whole packet counts
  // as traffic. Stretches the reassembler drops do not come here.
  m_state.last_traffic = Now();
}

// Starts the transfer counts afresh. A reply that does not parse leaves the earlier list state as
// it was.
void CServerLink::OnListInfoReply(const Packet& packet) {
  ListInfoReply reply;
  if (ParseListInfoReply(packet, &reply) != ParseResult::kOk) return;
  m_state.part1_received = 0;
  m_state.part2_received = 0;
  m_state.list_total = reply.list_total;
  m_state.list_timestamp = reply.timestamp_low();
  m_state.list_options = reply.options;
  // The announced total is only a number from the wire: the lines grow as
  // records arrive, never ahead of the bytes that fill them.
  m_state.song_list_lines.clear();
  // Clearing alone keeps the capacity, so this asks for the memory of the old list back before the
  // new one grows.
  m_state.song_list_lines.shrink_to_fit();
  RequestStatus();
  // Posted once the timestamp and total are set: SongListStage1 reads both and does nothing while
  // the timestamp is 0.
  PostMessage(WM_LINK_STEP, 0, m_state.link_up);
}

// Each reply sends the next request, which keeps the transfer going. With a total of 250, a reply
// from index 100 with 100 records makes 200 received and asks for more; one from 200 with 50 makes
// 250 and moves on to part 2.
void CServerLink::OnPart1Reply(const Packet& packet) {
  ListPart1ReplyBytes reply;
  if (ParseListPart1ReplyBytes(packet, &reply) != ParseResult::kOk) return;
  ++m_state.list_replies;
  m_state.list_reply_bytes += kPacketHeaderSize + packet.payload.size();
  // Held in 64 bits so that adding a record's offset to a high index cannot wrap to a low line.
  const std::uint64_t s = reply.first_index;
  if (!reply.none) m_state.part1_received = static_cast<std::uint32_t>(s + reply.records.size());
  // The next request goes out before the records become lines: the player
  // makes its answer while they do.
  if (m_state.part1_received < m_state.list_total) {
    RequestListPart1();
  } else {
    RequestListPart2();
    m_state.part2_wait = true;
    // OnPart2Reply ends this wait with the first part 2 reply that comes, whatever it holds.
    m_state.part2_deadline = Now() + kPart2WaitMs;
  }
  // Stands after the request because a reply without records must still move the sequence on.
  if (reply.none) return;
  std::vector<std::u16string>& lines = m_state.song_list_lines;
  std::size_t beyond = 0;
  for (std::size_t i = 0; i < reply.records.size(); ++i) {
    const std::uint64_t at = s + i;
    // Outside the announced list, or past the lines received so far (a gap
    // would be filled by nothing that arrived): skipped.
    if (at >= m_state.list_total || at > lines.size()) {
      ++beyond;
      continue;
    }
    // With 100 lines held, a record for index 100 adds a line, one for 40 rewrites its line, and
    // one for 105 was skipped above.
    if (at == lines.size()) lines.emplace_back();
    MakePart1Line(reply.records[i], &lines[at]);
  }
  if (beyond != 0) Log("Link: %zu list records outside the received list skipped\n", beyond);
}

void CServerLink::OnPart2Reply(const Packet& packet) {
  if (m_state.part2_wait) m_state.part2_wait = false;
  // Part 2 only extends lines that part 1 made, so a reply that comes before part 1 is complete is
  // not used.
  if (m_state.part1_received < m_state.list_total) return;
  ++m_state.list_replies;
  m_state.list_reply_bytes += kPacketHeaderSize + packet.payload.size();
  ListPart2ReplyBytes reply;
  if (ParseListPart2ReplyBytes(packet, &reply) != ParseResult::kOk || reply.none) return;
  const std::uint64_t s = reply.first_index;
  m_state.part2_received = static_cast<std::uint32_t>(s + reply.records.size());
  // As in part 1: the next request first, then the fields.
  const bool more = m_state.part2_received < m_state.list_total;
  if (more) RequestListPart2();
  for (std::size_t i = 0; i < reply.records.size(); ++i) {
    const std::uint64_t at = s + i;
    // No line is added here: a record past the lines held has nothing to extend.
    if (at >= m_state.song_list_lines.size()) continue;
    AppendPart2Fields(reply.records[i], &m_state.song_list_lines[at]);
  }
  if (!more) {
    m_state.transfer_ended = std::chrono::steady_clock::now();
    // Posted after the last fields are in place, because stage 2 of SongListStep saves these lines
    // and releases them as it does so.
    PostMessage(WM_LINK_STEP, 0, m_state.link_up);
  }
}

void CServerLink::OnStatusReply(const Packet& packet) {
  StatusReply st;
  if (ParseStatusReply(packet, &st) != ParseResult::kOk) return;
  LinkViewState& v = *m_view;
  // Emptied first, so a status without a lock code removes the earlier one.
  v.lock_code.clear();
  if (st.lock_code_present) v.lock_code = platform::DecodeCodePage(platform::AnsiCodePage(), st.lock_code, false);
  v.keyboard_mode = st.keyboard_mode;
  v.picture_switch = st.picture_switch;
  v.picture_filter = st.picture_filter;
  // Bytes 21 and 22 switch the transport bar and the queue edits on (any
  // value but 0) for as long as the player says so.
  v.transport_switch = st.transport_switch != 0 ? 1 : 0;
  v.queue_edit_switch = st.queue_edit_switch != 0 ? 1 : 0;

  MixerState& m = m_state.mixer;
  // Reset before the check, so a status without mixer data leaves no levels from an earlier one.
  m.Reset();
  if (st.has_mixer) {
    // Here the reply's length sets the level count, while OnMixerReply takes it from the mixer
    // kind.
    m.level_count = st.length == kStatusLength19 ? static_cast<int>(kMixerLevels19) : static_cast<int>(kMixerLevels31);
    m.kind = st.mixer_kind;
    m.thirty_one_level = m.kind == kMixerKind31 ? 1 : 0;
    if (st.length == kStatusLength19) m.selection = st.mixer_selection;
    m.value = st.mixer_value;
    for (std::size_t i = 0; i < st.levels.size() && i < kMixerLevelSlots; ++i) m.levels[i] = st.levels[i];
    // The old rows go before the levels are asked for again; OnMixerReply only rewrites rows that
    // are there and adds none.
    v.mixer_list.lines.clear();
    RequestMixer();
  }
  m_host->ArrangePage();
  // The keyboard mode counts at every status, 0 (no keyboard) as well.
  m_host->SetKeyboardMode(v.keyboard_mode);
  // The index mode is the view's: the build it starts orders the index by it
  // and the Index tab opens the page it names.
  if (st.index_mode != m_host->IndexMode()) {
    v.index_mode = st.index_mode;
    m_host->SetIndexMode(st.index_mode);
    m_host->ShowHome();
    m_host->StartBuild(CatalogueFile());
  }
  if (st.feature_bits != v.feature_bits) {
    v.feature_bits = st.feature_bits;
    m_host->ShowHome();
  }
  v.pitch = st.pitch;
  v.tempo = st.tempo;
  v.vocal = st.vocal;
  v.stored31 = st.stored31;
  m_host->UpdatePlayerControls();
  // Once the status is taken in: what waits on it (automation) finds it done.
  Log("Link: room status, length %u\n", static_cast<unsigned>(st.length));
}

// Parts the reply does not carry keep their values, so a reply with levels alone leaves kind,
// selection and level count as the status set them.
void CServerLink::OnMixerReply(const Packet& packet) {
  MixerReply r;
  if (ParseMixerReply(packet, &r) != ParseResult::kOk) return;
  MixerState& m = m_state.mixer;
  if (r.kind_present) {
    m.kind = r.kind;
    m.thirty_one_level = m.kind == kMixerKind31 ? 1 : 0;
    m.level_count = m.thirty_one_level != 0 ? static_cast<int>(kMixerLevels31) : static_cast<int>(kMixerLevels19);
  }
  if (r.selection_present) m.selection = r.selection;
  for (std::size_t i = 0; i < r.levels.size() && i < kMixerLevelSlots; ++i) m.levels[i] = r.levels[i];

  for (std::u16string& line : m_view->mixer_list.lines) {
    const std::u16string name(LineField(line, 0));
    const std::u16string index_text(LineField(line, 2));
    long long slot = LeadingLineNumber(index_text);
    if (slot < 0) slot = 0;
    // On a 31-level mixer the row's index is not the slot itself and goes through the host's
    // table. The result is range-checked below before it is used.
    if (m.thirty_one_level != 0) slot = m_host->MixerTableSlot31(static_cast<int>(slot));
    const int level =
        (slot >= 0 && slot < static_cast<long long>(kMixerLevelSlots)) ? m.levels[static_cast<std::size_t>(slot)] : 0;
    // The index goes back as it was read, before the table, so the next reply can map it again.
    // With levels[3] at 55 and no table, "Mic|40|3" becomes "Mic|55|3".
    line = name + u"|" + Format("%d", level) + u"|" + index_text;
  }
  if (m_host->PageMode() == kPageModeMixer) m_host->RefreshMixerPage();
  Log("Link: mixer levels, %zu\n", r.levels.size());
}

// The reply replaces the whole queue; one that does not parse leaves the shown queue alone.
void CServerLink::OnQueueReply(const Packet& packet) {
  QueueReply reply;
  if (ParseQueueReply(packet, &reply) != ParseResult::kOk) return;
  m_view->queue_list.clear();
  // Must come before the first Find, so that the lookups use the catalogue the host holds now.
  m_songNumbers.Follow(m_host->CatalogueByNumber());
  for (const QueueEntry& e : ListedQueueEntries(reply)) {
    const SongFields f = m_songNumbers.Find(e.song);
    // Song 123 gives a row such as "000123|Title|Artist - Album|(0,0,Name)"; the number is padded
    // to six digits.
    m_view->queue_list.push_back(Format("%06d|%s|%s - %s|(%d,%d,%s)", static_cast<int>(e.song), U8(f.title).c_str(),
                                        U8(f.artist).c_str(), U8(f.album).c_str(), e.pitch, e.tempo,
                                        U8(e.name).c_str()));
  }
  PostMessage(WM_LIST_NOTIFY, kListNotifyQueue, m_state.link_up);
}

void CServerLink::OnNotice(const Packet& packet) {
  Notice n;
  if (ParseNotice(packet, &n) != ParseResult::kOk) return;
  m_state.notice_text = n.text;
  m_state.notice_deadline = Now() + kNoticeShowMs;
  if (StartsWithNoCase(m_state.notice_text, kCallPrefix)) {
    // The prefix is cut from the shown text, so kCallPrefixUnits must stay equal to the length of
    // kCallPrefix.
    m_state.notice_text.erase(0, kCallPrefixUnits);
    // A call that comes while the doorbell sounds does not start it again, but its text and
    // deadline are already taken.
    if (!m_host->DoorbellPlaying()) m_host->PlayDoorbell(DataFolder(kDoorbellFileName));
  }
}

// The state of the player link that the main frame keeps: the connection's
// counters, the song-list transfer, the room's mixer levels and the notice.
// Window thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/packet_header.h"
#include "platform/env.h"

// Room mixer levels as the status and mixer replies report them.
inline constexpr std::size_t kMixerLevelSlots = 260;

struct MixerState {
  int kind = 0;
  int thirty_one_level = 0;  // kind is kMixerKind31
  int selection = 0;
  std::uint32_t value = 0;
  int level_count = 0;  // 0, 19 or 31
  std::array<int, kMixerLevelSlots> levels{};

  void Reset() { *this = MixerState(); }
};

// Link timing that peers rely on.
inline constexpr int kConnectWaitMs = 1500;
inline constexpr std::uint32_t kKeepAliveSilenceSeconds = 24;  // a ping after more than this

inline constexpr std::uint32_t kPart2WaitMs = 1000;
inline constexpr std::uint32_t kNoticeShowMs = 5000;
inline constexpr char16_t kFallbackServerAddress[] = u"192.168.1.100";
inline constexpr char16_t kTimerServerAddress[] = u"localhost";
inline constexpr char16_t kKeepAliveName[] = u"ping";

struct LinkState {
  int link_up = 0;
  int link_stage = 0;          // LinkStage, 0 to 4
  int reconnect_attempts = 0;  // tries since the link went down (or since start)
  // Whether the link was up before this outage (its quick tries come first),
  // and when the outage's first try went out.
  bool reconnect_after_loss = false;
  std::uint32_t first_try_at = 0;
  // The wall-clock time of the last try, for the wait window; none before
  // the first.
  bool tried = false;
  platform::LocalTime last_try{};
  int connect_timed_out = 0;
  std::uint32_t list_total = 0;
  std::uint32_t part1_received = 0;  // next index of part 1
  std::uint32_t part2_received = 0;  // next index of part 2
  // Part 1 and 2 replies of this transfer and their bytes (header and
  // payload): what the transfer took, against what the wire allows.
  std::uint32_t list_replies = 0;
  std::uint64_t list_reply_bytes = 0;
  // When the first part-1 request went out and the last part-2 reply was
  // applied: the transfer itself, without what comes before it (the list
  // info, the HTTP look for a catalogue file) or after it (the save).
  std::chrono::steady_clock::time_point transfer_started{};
  std::chrono::steady_clock::time_point transfer_ended{};
  std::uint32_t list_timestamp = 0;  // low 32 bits
  std::uint32_t last_traffic = 0;
  std::array<std::uint8_t, kListOptionCount> list_options{};
  bool part2_wait = false;
  std::uint32_t part2_deadline = 0;
  // The song-list lines received over the link, sized to the list total.
  std::vector<std::u16string> song_list_lines;

  MixerState mixer;
  std::u16string notice_text;
  std::uint32_t notice_deadline = 0;

  // What a connect and a close reset: stage, counters, timestamp, lines.
  void ResetList() {
    link_stage = 0;
    list_total = 0;
    part1_received = 0;
    part2_received = 0;
    list_replies = 0;
    list_reply_bytes = 0;
    transfer_started = {};
    transfer_ended = {};
    list_timestamp = 0;
    song_list_lines.clear();
  }
};

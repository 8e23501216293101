/*
 * Points the active list state at the list and jump table of a page, or at the slice of songs of
 * one artist or album. SetUpListPage shows whole lists; SetUpGroupSongs reads a group line, limits
 * its numbers to the list and builds a jump table for the slice. Both return false before touching
 * the state when there is nothing to show.
 */
#include "catalogue/catalogue_pages.h"

#include <climits>

#include "catalogue/jump_table.h"

namespace {

constexpr std::size_t kGroupTextMax = kGroupTextUnits - 1;

int ClampInt(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Starts the page at its top with no group chosen. A page without a jump table, such as the queue,
// passes null and gets a group count of 0.
void PointAt(CListState& state, int mode, const LineList* list, const LineList* jumps) {
  state.m_pageMode = mode;
  state.m_list = list;
  state.m_groupText.clear();
  state.m_baseOffset = 0;
  state.m_lastDrawn = -1;
  state.m_lineCount = list->GetSize();
  state.m_savedPosition = 0;
  state.m_letterGroups = jumps;
  state.m_currentGroup = 0;
  state.m_groupCount = jumps ? jumps->GetSize() : 0;
}

}  // namespace

bool SetUpListPage(CSongCatalogue& catalogue, ICatalogueHost& host, int page_mode) {
  CCatalogueLists& lists = catalogue.m_lists;
  const LineList* list = nullptr;
  const LineList* jumps = nullptr;
  bool ready = false;
  switch (page_mode) {
    case kPageNumbers:
      list = &lists.index, jumps = &lists.indexJumps, ready = !lists.index.empty();
      break;
    case kPageTitles:
      list = &lists.title, jumps = &lists.titleJumps, ready = !lists.title.empty();
      break;
    case kPageArtists:
      // The page shows the groups, but whether it is ready depends on the song list behind them.
      list = &lists.artistGroups, jumps = &lists.artistGroupJumps, ready = !lists.artist.empty();
      break;
    case kPageAlbums:
      list = &lists.albumGroups, jumps = &lists.albumGroupJumps, ready = !lists.album.empty();
      break;
    case kPageQueue:
      host.ClearQueueRefreshFlag();
      list = host.QueueList(), ready = list != nullptr && !lists.main.empty();
      break;
    default:
      return false;
  }
  if (!ready) return false;
  CListState& state = catalogue.ActiveListState();
  PointAt(state, page_mode, list, jumps);
  host.SetListRange(state.m_lineCount, 0);
  if (page_mode == kPageNumbers) host.SetTitleText(lists.indexCaption);
  return true;
}

std::u16string GroupTextFor(std::u16string_view group_line, std::size_t count, std::size_t first) {
  const GroupLine parsed = ParseGroupLine(group_line);
  // The line is kept as it is only when it fits and its numbers were not limited by the caller;
  // otherwise it is formatted again with the numbers really used.
  if (group_line.size() <= kGroupTextMax && parsed.count == count && parsed.first == first) {
    return std::u16string(group_line);
  }
  const std::size_t frame = FormatGroupLine(count, u"", first).size();
  std::u16string_view name = parsed.name;
  if (frame >= kGroupTextMax) {
    name = {};
  } else if (name.size() > kGroupTextMax - frame) {
    // The name gets the room left by the numbers and separators, measured with an empty name, so a
    // long name is cut and the numbers stay whole.
    std::size_t keep = kGroupTextMax - frame;
    if (keep > 0 && IsHighSurrogate(name[keep - 1])) --keep;  // never half a character
    name = name.substr(0, keep);
  }
  std::u16string text = FormatGroupLine(count, name, first);
  if (text.size() > kGroupTextMax) text.resize(kGroupTextMax);
  return text;
}

bool SetUpGroupSongs(CSongCatalogue& catalogue, ICatalogueHost& host, std::u16string_view group_line, GroupKind kind) {
  CCatalogueLists& lists = catalogue.m_lists;
  const GroupLine parsed = ParseGroupLine(group_line);
  RecordRefList& list = kind == GroupKind::kArtist ? lists.artist : lists.album;
  TextLineList& jumps = kind == GroupKind::kArtist ? lists.artistSliceJumps : lists.albumSliceJumps;
  if (list.empty()) return false;
  // The numbers come from a line the player may have written: the slice never
  // reaches past the list.
  const std::size_t first = parsed.first < list.size() ? parsed.first : list.size();
  // Compares with what is left after first, as adding first and count could overflow. In a list of
  // 100, first 95 and count 10 give 5 songs; first 200 becomes 100 and gives none.
  const std::size_t count = parsed.count < list.size() - first ? parsed.count : list.size() - first;

  CListState& state = catalogue.ActiveListState();
  state.m_pageMode = kind == GroupKind::kArtist ? kPageArtistSongs : kPageAlbumSongs;
  state.m_list = &list;
  state.m_groupText = GroupTextFor(group_line, count, first);
  state.m_baseOffset = ClampInt(first);
  state.m_lastDrawn = -1;
  state.m_lineCount = ClampInt(count);
  state.m_savedPosition = 0;
  host.SetListRange(state.m_lineCount, 0);
  jumps.Clear();
  BuildJumpTable(list, JumpTableMode::kInitials, first, count, 0, &jumps);
  state.m_letterGroups = &jumps;
  state.m_currentGroup = 0;
  // Read after BuildJumpTable has filled the table, which is cleared first so that no entries of
  // the group shown before remain.
  state.m_groupCount = jumps.GetSize();
  return true;
}

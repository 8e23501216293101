/*
 * Draws the rows of the list panel from the active list state and moves through that list by page,
 * by letter group or to a search result. Movement only changes the scroll position; FillListRows
 * then compares the first line in view with m_lastDrawn and rewrites the rows when they differ.
 * Each line is a text of fields, turned by SongRow or OtherRow into ListRowTexts, which WriteRow
 * puts into the controls. On song pages the first row also sets m_groupKey, which TrackLetterGroup
 * uses to find the current letter group.
 */
#include "features/pages/list_panel.h"

#include <charconv>

#include "catalogue/jump_table.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/song_record.h"
#include "features/pages/reading_switch.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/events.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

using song_record::Field;

constexpr gfx::Color kNumberYellow = 0xFFFFFF00;
constexpr gfx::Color kNumberMuted = 0xFFFF0000;
constexpr int kPageLines = 10;
constexpr std::u16string_view kSuffixJoin = u" - ";

// The queue page itself is not included. FillListRows uses this to choose between SongRow and
// OtherRow.
bool IsSongPage(int mode) { return mode >= kPageNumbers && mode < kPageQueue; }
bool IsGroupPage(int mode) { return mode == kPageArtists || mode == kPageAlbums; }

// The number at the start of text (after a leading non-digit, as the group
// line's "(count)"), 0 when there is none.
int LeadingNumber(std::u16string_view text) {
  // The first character that is not a digit ends the loop: "120|x" gives 120, but "(12)" gives 0,
  // so a caller has to cut the bracket off first. The limit is tested before the multiplication,
  // which keeps n at 1000000009 or less and so inside an int; further digits are dropped.
  int n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    if (n > 100000000) break;
    n = n * 10 + (c - u'0');
  }
  return n;
}

// The reading annotation of a line: pinyin for "chi" and "zhs", Zhuyin for
// "zht"; nothing for other languages or a line without "lang=".
void AnnotateReadings(const CSonglistView& view, std::u16string_view line, std::u16string* title,
                      std::u16string* second) {
  const std::size_t at = line.find(song_record::kLangPrefix);
  if (at == std::u16string_view::npos) return;
  // At most three characters after the prefix are taken and then trimmed, so a shorter code
  // followed by a space still compares correctly.
  const std::u16string_view code = song_record::Trim(line.substr(at + song_record::kLangPrefix.size(), 3));
  const CPhoneticTables& tables = const_cast<CSonglistView&>(view).frame()->m_phoneticTables;
  *title = AnnotatedForLanguage(tables, code, *title);
  *second = AnnotatedForLanguage(tables, code, *second);
}

ListRowTexts SongRow(CSonglistView& view, const CListState& st, std::u16string_view line) {
  ListRowTexts t;
  t.number = Field(line, 0);
  t.title = CutLeadingTag(Field(line, 1));
  t.secondLine = CutLeadingTag(Field(line, 2));
  const std::u16string_view suffix = Field(line, 5);
  // Done before the suffix is joined on, so the suffix never gets a reading annotation.
  if (view.m_readingAnnotation) AnnotateReadings(view, line, &t.title, &t.secondLine);
  const int key_code = view.Catalogue().m_lists.indexKeyCode;
  // With an index key code set, the line's key text takes the place of its number. Group pages
  // keep field 0.
  if (key_code != 0 && !IsGroupPage(st.m_pageMode)) t.number = song_record::KeyText(line, key_code);
  // The suffix is added only behind an existing second line: "Ann" and "Pop" become "Ann - Pop",
  // while an empty second line stays empty.
  if (!t.secondLine.empty() && !IsGroupPage(st.m_pageMode)) {
    t.secondLine += kSuffixJoin;
    t.secondLine += suffix;
  }
  return t;
}

ListRowTexts OtherRow(CSonglistView& view, const CListState& st, std::u16string_view line, int row) {
  ListRowTexts t;
  switch (st.m_pageMode) {
    case kPageFavourites:
      t.number = Field(line, 0);
      t.title = CutLeadingTag(Field(line, 1));
      t.secondLine = CutLeadingTag(Field(line, 2));
      break;
    // A mixer line is "name|level|format". The level text function also gets the row, and without
    // one the level field is shown as it stands. The format is checked against kMuteMemorySlots
    // because it comes from the text and is used as an index.
    case kPageMixer: {
      t.number = Translate(Field(line, 0));
      const int level = LeadingNumber(Field(line, 1));
      const int format = LeadingNumber(Field(line, 2));
      t.title = view.m_mixerLevelText ? view.m_mixerLevelText(format, level, row) : std::u16string(Field(line, 1));
      t.secondLine = Field(line, 2);
      if (format >= 0 && format < kMuteMemorySlots && view.m_muteMemory[format] != kMuteNothing) t.muted = true;
      break;
    }
    case kPageQueue:
      t.number = Translate(Field(line, 0));
      t.title = CutLeadingTag(Field(line, 1));
      t.secondLine = CutLeadingTag(Field(line, 2));
      t.firstLine = Field(line, 3);
      break;
    case kPageSearch: {
      t.title = CutLeadingTag(Field(line, 1));
      t.secondLine = CutLeadingTag(Field(line, 2));
      if (view.m_readingAnnotation) AnnotateReadings(view, line, &t.title, &t.secondLine);
      const int key_code = view.Catalogue().m_lists.indexKeyCode;
      t.number = Translate(key_code != 0 ? song_record::KeyText(line, key_code) : Field(line, 0));
      break;
    }
    // Other pages give empty texts, which blank the row.
    default:
      break;
  }
  return t;
}

// Writes empty texts too, which is how rows past the end of the list are cleared of their earlier
// content.
void WriteRow(CSonglistView& view, int panel, int r, const ListRowTexts& t) {
  CSongDXUTDialog& p = view.m_screen.listPanel;
  if (CDXUTButton* b = p.GetButton(IDC_LIST_ROW_INDEX + r)) {
    b->SetText(t.number);
    // Set on each write, because the rows are shared by the pages: a red left by a muted mixer
    // channel would otherwise stay on the next line shown there.
    if (CDXUTElement* e = b->GetElement(1))
      e->FontColor.States[DXUT_STATE_NORMAL] = t.muted ? kNumberMuted : kNumberYellow;
  }
  // The row's picture carries no text of its own: its creation placeholder
  // would show through the title.
  if (CDXUTButton* b = p.GetImageButton(IDC_LIST_ROW_SELECT + r)) {
    if (!b->GetText().empty()) b->SetText(u"");
  }
  if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_TITLE + r)) s->SetText(t.title);
  if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_CUSTOMER + r)) s->SetText(t.firstLine);
  if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_ARTIST + r)) s->SetText(t.secondLine);
  // The mixer panel has its own level texts but only kMixerRows of them, so later rows are written
  // to the list panel alone.
  if (panel == 1 && r < kMixerRows) {
    if (CDXUTStatic* s = view.m_screen.mixerPanel.GetStatic(IDC_MIXER_ROW_LEVEL + r)) s->SetText(t.title);
  }
}

// The letter group in view follows the group key the rows found.
void TrackLetterGroup(CSonglistView& view, CListState& st) {
  if (st.m_letterGroups != nullptr && st.m_groupCount > 0) {
    const LineList& groups = *st.m_letterGroups;
    // The smaller of the two counts is used, so that no index goes past the group list.
    const int count = std::min<int>(st.m_groupCount, groups.GetSize());
    auto key_of = [&](int g) { return Field(groups.at(static_cast<std::size_t>(g)), 1); };
    if (st.m_currentGroup < 0 || st.m_currentGroup >= count) st.m_currentGroup = 0;
    if (count > 0 && key_of(st.m_currentGroup) != view.m_groupKey) {
      if (st.m_pageMode == kPageNumbers) {
        // A number in view seldom equals a group's key, so the last group whose key is not greater
        // is taken; this needs keys in ascending order. With keys 10000, 20000, 30000 and 25000 in
        // view, g stops at 2 and group 1 is chosen. A number before the first key gives group 0.
        int g = 0;
        while (g < count && !(key_of(g) > std::u16string_view(view.m_groupKey))) ++g;
        st.m_currentGroup = g > 0 ? g - 1 : 0;
        view.m_groupKey = key_of(st.m_currentGroup);
      } else {
        // Other pages need an exact match; without one the current group stays.
        for (int g = 0; g < count; ++g) {
          if (key_of(g) == view.m_groupKey) {
            st.m_currentGroup = g;
            break;
          }
        }
      }
    }
  }
  if (CDXUTButton* b = view.m_screen.listPanel.GetButton(IDC_LIST_GROUP)) b->SetText(view.m_groupKey);
}

void ScrollTo(CSonglistView& view, int position) { view.SetScrollPosition(position); }

CDXUTScrollBar* ScrollBar(CSonglistView& view) { return view.m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL); }

// Sets the row sliders to the lowest position of a small range before a page move on the mixer
// page. Other pages are left alone.
void ResetMixerSliders(CSonglistView& view) {
  if (view.Catalogue().ActiveListState().m_pageMode != kPageMixer) return;
  for (int r = 0; r < kListRows; ++r) {
    if (CDXUTSlider* s = view.m_screen.listPanel.GetSlider(IDC_LIST_ROW_SLIDER + r)) {
      // Read before the range changes, so a move caused by either call below is noticed.
      const int before = s->GetValue();
      s->SetRange(-1, 1);
      s->SetValue(-1);
      // Each change reaches the event handler as a slider event.
      if (s->GetValue() != before && view.parts().events) {
        view.parts().events->OnGuiEvent(view, EVENT_SLIDER_VALUE_CHANGED, IDC_LIST_ROW_SLIDER + r, s);
      }
    }
  }
}

}  // namespace

std::u16string CutLeadingTag(std::u16string_view text) { return std::u16string(song_record::StripSortPrefix(text)); }

void FillListRows(CSonglistView& view, int panel) {
  CListState& st = view.Catalogue().ActiveListState();
  const int first = view.ScrollPosition() + st.m_baseOffset;
  // Makes repeated calls cheap: the rows are rewritten only when the first line changes or
  // m_lastDrawn was set to -1.
  if (first == st.m_lastDrawn) return;
  const bool song_page = IsSongPage(st.m_pageMode);
  // Leaves before m_lastDrawn is updated, so the rows stay as they are and the next call tries
  // again.
  if (song_page && st.m_lineCount == 0) return;
  st.m_lastDrawn = first;
  const int end = st.m_baseOffset + st.m_lineCount;
  // Cleared so that row 0 below sets it afresh from the line now at the top.
  if (song_page) view.m_groupKey.clear();
  for (int r = 0; r < kListRows; ++r) {
    const int i = first + r;
    ListRowTexts t;
    if (st.m_list != nullptr && i < end && i >= 0) {
      const std::u16string_view line = st.m_list->at(static_cast<std::size_t>(i));
      if (song_page) {
        t = SongRow(view, st, line);
        if (r == 0 && view.m_groupKey.empty()) {
          if (st.m_pageMode == kPageNumbers) {
            view.m_groupKey = t.number;
          } else {
            view.m_groupKey.assign(1, JumpInitial(t.title));
          }
        }
      } else {
        t = OtherRow(view, st, line, r);
      }
    }
    WriteRow(view, panel, r, t);
  }
  // Has to follow the loop, since it works from the group key row 0 has set.
  if (song_page) TrackLetterGroup(view, st);
}

void PageUp(CSonglistView& view) {
  ResetMixerSliders(view);
  CDXUTScrollBar* s = ScrollBar(view);
  // Moves by whole pages only: from a position below 10 the list stays where it is.
  if (s == nullptr || s->GetTrackEnd() == 0 || s->GetTrackPos() < kPageLines) return;
  s->SetTrackPos(s->GetTrackPos() - kPageLines);
}

void PageDown(CSonglistView& view) {
  ResetMixerSliders(view);
  CDXUTScrollBar* s = ScrollBar(view);
  // With a track end of 25 the positions are 0, 10 and 20; from 20 the next would be 30, so the
  // call returns.
  if (s == nullptr || s->GetTrackEnd() == 0 || s->GetTrackPos() + kPageLines >= s->GetTrackEnd()) return;
  s->SetTrackPos(s->GetTrackPos() + kPageLines);
}

namespace {

void StepLetterGroup(CSonglistView& view, int by) {
  CListState& st = view.Catalogue().ActiveListState();
  if (st.m_letterGroups == nullptr || st.m_groupCount <= 0) return;
  const int last = std::min<int>(st.m_groupCount, st.m_letterGroups->GetSize()) - 1;
  if (last < 0) return;
  // Stops at the first and last group instead of wrapping round.
  st.m_currentGroup = std::clamp(st.m_currentGroup + by, 0, last);
  const std::u16string_view line = st.m_letterGroups->at(static_cast<std::size_t>(st.m_currentGroup));
  // Field 0 of a group line is the scroll position where the group begins, field 1 its key.
  ScrollTo(view, LeadingNumber(Field(line, 0)));
  view.m_groupKey = Field(line, 1);
}

}  // namespace

void PreviousLetterGroup(CSonglistView& view) { StepLetterGroup(view, -1); }
void NextLetterGroup(CSonglistView& view) { StepLetterGroup(view, +1); }

// Ends a search in three steps: empties the search box, returns to the browse list, and scrolls
// that list to the line given in text. An empty text stops after the second step, and a line that
// is not found leaves the scroll position restored there.
void EndListSearch(CSonglistView& view, std::u16string_view text) {
  CSongCatalogue& cat = view.Catalogue();
  // 1.
  view.m_focusedEditId = IDC_LIST_SEARCH;
  if (CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)) {
    box->ClearText();
    box->SetCaret(0);
  }
  // 2.
  CListState& browse = cat.m_listStates[0];
  // An odd list state is the search list. The browse list gets its range back before its saved
  // position, as the position belongs to that length, and the -1 has the rows drawn again even if
  // the first line number is the same.
  if ((cat.m_activeListState & 1) == 1) {
    view.EnableGroupButtons(true);
    cat.m_activeListState = 0;
    view.SetScrollRange(browse.m_lineCount);
    view.SetScrollPosition(browse.m_savedPosition);
    browse.m_lastDrawn = -1;
  }
  // 3.
  if (text.empty() || browse.m_list == nullptr) return;
  int s = 0, n = browse.m_lineCount;
  // Inside an opened group only its songs are searched. For a group text "(12)|Name|340" field 2
  // gives the start 340, and the text after the bracket gives the count 12.
  if (!browse.m_groupText.empty()) {
    s = LeadingNumber(Field(browse.m_groupText, 2));
    n = LeadingNumber(browse.m_groupText.size() > 1 ? std::u16string_view(browse.m_groupText).substr(1) : u"");
  }
  const LineList& list = *browse.m_list;
  const int size = list.GetSize();
  const int mode = browse.m_pageMode;
  if (mode == kPageNumbers || mode == kPageTitles) {
    const std::u16string_view key = Field(text, 0);
    const int key_code = cat.m_lists.indexKeyCode;
    for (int i = 0; i < n && i < size; ++i) {
      const std::u16string_view line = list.at(static_cast<std::size_t>(i));
      // With a key code on the number page the rows show the key text instead of field 0, so that
      // is what the search compares.
      const std::u16string_view mine =
          mode == kPageNumbers && key_code != 0 ? song_record::KeyText(line, key_code) : Field(line, 0);
      if (mine == key) {
        view.SetScrollPosition(i);
        return;
      }
    }
  } else if (mode >= kPageArtistSongs && mode <= kPageAlbums) {
    // These pages are matched by field 1 with ASCII letters in upper case, and the first match
    // wins.
    const std::u16string key = song_record::UpperAscii(Field(text, 1));
    for (int i = 0; i < n && s + i < size; ++i) {
      if (song_record::UpperAscii(Field(list.at(static_cast<std::size_t>(s + i)), 1)) == key) {
        view.SetScrollPosition(i);
        return;
      }
    }
  }
}

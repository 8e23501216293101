#include "features/lock/screen_lock.h"

#include <algorithm>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "features/lock/lock_out.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/static_text.h"
#include "ui/translations.h"

namespace {

CServerLink* Link(CSonglistView& view) { return view.frame() != nullptr ? view.frame()->link() : nullptr; }

void SetMessage(CSonglistView& view, std::u16string_view text) {
  if (CDXUTStatic* label = view.m_screen.lockPopup.GetStatic(IDC_LOCK_MESSAGE)) label->SetText(text);
}

void ClearEntry(CSonglistView& view) {
  if (CDXUTEditBox* box = view.m_screen.lockPopup.GetEditBox(IDC_LOCK_PASSWORD)) box->ClearText();
  std::fill(view.m_lockEntry.begin(), view.m_lockEntry.end(), u'\0');
  view.m_lockEntry.clear();
}

// Windows imports an edge-swipe setting on lock and unlock; this system has
// no registry and no edge swipe, so the import is only told.
void NoteEdgeSwipe(bool lock) {
  if (!platform::CurrentEnv()->Exists(DataFolder(kDisableEdgeSwipeFile))) return;
  const std::string reg = DataFolder(lock ? kDisableEdgeSwipeFile : kEnableEdgeSwipeFile);
  Log("Lock: edge-swipe setting not imported (no registry here): regedit.exe /s \"%s\"\n", reg.c_str());
}

}  // namespace

LockCheck CheckLockCode(std::u16string_view typed, std::u16string_view code) {
  if (typed.size() != 4) return LockCheck::kInvalid;
  if (!std::all_of(typed.begin(), typed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return LockCheck::kNotNumeric;
  }
  return typed == code ? LockCheck::kAccepted : LockCheck::kInvalid;
}

std::u16string FollowMaskedEdit(std::u16string_view hidden, std::u16string_view box_text, int caret) {
  const std::size_t old_size = hidden.size(), new_size = box_text.size();
  std::size_t insert_end = static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(new_size)));
  // Characters typed show as themselves: they all lie in the replaced stretch.
  const std::size_t last_typed = box_text.find_last_not_of(u'*');
  if (last_typed != std::u16string_view::npos) insert_end = std::max(insert_end, last_typed + 1);
  const std::size_t suffix = std::min(new_size - insert_end, old_size);
  insert_end = new_size - suffix;
  const std::size_t old_end = old_size - suffix;
  std::size_t start = std::min(box_text.find_first_not_of(u'*'), insert_end);
  start = std::min(start, old_end);
  std::u16string out(hidden.substr(0, start));
  out += box_text.substr(start, insert_end - start);
  out += hidden.substr(old_end);
  if (out.size() > kLockEntryUnits) out.resize(kLockEntryUnits);
  return out;
}

void OpenLockPopup(CSonglistView& view) {
  if (CServerLink* link = Link(view)) link->RequestStatus();
  view.m_focusedEditId = IDC_LOCK_PASSWORD;
  const bool code = !view.LinkView().lock_code.empty();
  CSongDXUTDialog& popup = view.m_screen.lockPopup;
  if (CDXUTStatic* label = popup.GetStatic(IDC_LOCK_PASSWORD_LABEL)) label->SetVisible(code);
  if (CDXUTEditBox* box = popup.GetEditBox(IDC_LOCK_PASSWORD)) box->SetVisible(code);
  // A lock-out still running says so at once.
  const std::uint32_t left = code ? LockOutLeftMs(view.m_lockOut, platform::CurrentEnv()->TimeGetTime()) : 0;
  SetMessage(view, left != 0 ? LockOutMessage(left, InterfaceLanguage()) : std::u16string());
  ClearEntry(view);
  popup.SetVisible(true);
  Log("Lock popup open (%s)\n", code ? "code asked" : "no code from the player");
}

void LockCodeEdited(CSonglistView& view) {
  SetMessage(view, u"");
  CDXUTEditBox* box = view.m_screen.lockPopup.GetEditBox(IDC_LOCK_PASSWORD);
  if (box == nullptr) return;
  const int caret = box->GetCaret();
  view.m_lockEntry = FollowMaskedEdit(view.m_lockEntry, box->GetText(), caret);
  box->SetText(std::u16string(view.m_lockEntry.size(), u'*'));
  box->SetCaret(std::min(caret, static_cast<int>(view.m_lockEntry.size())));
}

namespace {

// With a code from the player, what was typed must be it: the box is
// emptied either way, and a refusal says why in the popup, which stays.
// While a lock-out runs every try is refused unchecked. Without a code every
// button acts at once.
bool TypedCodeAccepted(CSonglistView& view, const char* button) {
  const std::u16string& code = view.LinkView().lock_code;
  if (code.empty()) return true;
  const std::u16string typed = view.m_lockEntry;
  ClearEntry(view);
  const std::uint32_t now = platform::CurrentEnv()->TimeGetTime();
  if (const std::uint32_t left = LockOutLeftMs(view.m_lockOut, now); left != 0) {
    SetMessage(view, LockOutMessage(left, InterfaceLanguage()));
    Log("Lock popup: %s refused, tries refused for %u ms more\n", button, left);
    return false;
  }
  const LockCheck check = CheckLockCode(typed, code);
  if (check == LockCheck::kAccepted) {
    NoteRightLockCode(view.m_lockOut);
    return true;
  }
  if (const std::uint32_t length = NoteWrongLockCode(view.m_lockOut, now); length != 0) {
    SetMessage(view, LockOutMessage(length, InterfaceLanguage()));
    Log("Lock popup: %s refused, %d wrong codes in a row: tries refused for %u s\n", button,
        view.m_lockOut.wrong_in_row, length / 1000);
    return false;
  }
  SetMessage(view, check == LockCheck::kNotNumeric ? kNotNumericMessage : kInvalidPasswordMessage);
  Log("Lock popup: %s refused\n", button);
  return false;
}

}  // namespace

void LockScreen(CSonglistView& view, bool lock) {
  if (!TypedCodeAccepted(view, lock ? "Lock" : "Unlock")) return;
  view.m_lock = lock ? 1 : 0;
  WriteSetting(settings::kLock, view.m_lock);
  if (view.frame() != nullptr) view.frame()->SongListEnableClose(view.m_lock);
  NoteEdgeSwipe(lock);
  view.m_screen.lockPopup.SetVisible(false);
  Log("Lock = %d\n", view.m_lock);
}

void CancelLockPopup(CSonglistView& view) {
  ClearEntry(view);
  view.m_screen.lockPopup.SetVisible(false);
}

void ResetClient(CSonglistView& view) {
  // Reset empties the room's queue: with a lock code, only for staff.
  if (!TypedCodeAccepted(view, "Reset")) return;
  view.ShowHome();
  SetInterfaceLanguage(&view.m_screen, kLanguageEnglish);
  view.LinkView().queue_list.clear();
  view.QueueList();
  if (CServerLink* link = Link(view)) link->EditQueue(-1, -1, -1);
  // A new party: the phones of the last one lose the room.
  if (view.parts().remote) view.parts().remote->NewParty();
  // The keyboard's input language of the view: English (United States), for
  // this run (the setting "InputLanguage" is left as it is).
  CDXUTIMEEditBox::SetInputLanguage(kResetInputLanguage);
  ClearEntry(view);
  view.m_screen.lockPopup.SetVisible(false);
  Log("ORVANE Reset: home, English, queue emptied\n");
}

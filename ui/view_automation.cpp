/*
 * Lets an automation script drive the live view and records what the view shows.
 * StartViewAutomation reads and parses the script, then gives the view both the runner and the
 * target it works on. The target turns control ids into screen points, injects input, and writes
 * dumps and screenshots. A dump combines the screen's JSON with two callbacks defined here, one
 * for the wait window and one for the view state.
 */
#include "ui/view_automation.h"

#include <vector>

#include "base/folders.h"
#include "base/log.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/screen_dump.h"
#include "ui/songlist_view.h"

// Finds the point to touch for a control, in screen coordinates. On failure *why holds the reason
// and *centre is left unwritten, so callers must check the result first.
bool CViewAutomationTarget::ControlCentre(const std::string& dialog_name, int id, gfx::Point* centre,
                                          std::string* why) {
  CSongDXUTDialog* dialog = m_view->DialogByName(dialog_name);
  if (dialog == nullptr) {
    *why = "no dialog \"" + dialog_name + "\"";
    return false;
  }
  if (!dialog->GetVisible()) {
    *why = dialog_name + " is hidden";
    return false;
  }
  // Ids repeat across kinds: the first visible control of the id is the one
  // a finger can reach.
  CDXUTControl* found = nullptr;
  // Remembers that the id was seen at all, so the error can tell a hidden control from an id that
  // does not exist.
  bool any = false;
  for (const auto& c : dialog->Controls()) {
    if (c->GetID() != id) continue;
    any = true;
    if (c->GetVisible()) {
      found = c.get();
      break;
    }
  }
  if (found == nullptr) {
    *why = any ? "control " + std::to_string(id) + " is hidden" : "no control " + std::to_string(id);
    return false;
  }
  int x = 0, y = 0;
  dialog->GetLocation(&x, &y);
  const gfx::Rect r = found->GetRect();
  // Control rectangles are relative to the dialog, so its location is added. A dialog at x = 100
  // with a control at left 20 and width 80 gives 100 + 20 + 40 = 160.
  centre->x = x + r.left + r.Width() / 2;
  centre->y = y + r.top + r.Height() / 2;
  return true;
}

void CViewAutomationTarget::Inject(const gfx::InputEvent& e) { m_view->InjectInput(e); }

void CViewAutomationTarget::Clock(std::uint32_t* now) { *now = platform::CurrentEnv()->TimeGetTime(); }

namespace {

// The wait window as a dialog of one static: its text.
void WriteWaitDialog(CSonglistView& view, CJsonWriter* w) {
  const CSonglistView::WaitWindow& wait = view.m_waitWindow;
  const gfx::Rect& r = wait.rect;
  w->BeginObject();
  w->Key("name").String("wait");
  w->Key("visible").Bool(wait.shown);
  w->Key("rect").Rect(r.left, r.top, r.Width(), r.Height());
  w->Key("controls").BeginArray().BeginObject();
  w->Key("id").Int(0);
  w->Key("kind").String("static");
  w->Key("caption").String(std::u16string_view(wait.text));
  w->Key("visible").Bool(wait.shown);
  w->Key("enabled").Bool(true);
  // Starts at 0, 0 because the control's rectangle is relative to the dialog's, written above with
  // its real position.
  w->Key("rect").Rect(0, 0, r.Width(), r.Height());
  w->Key("value").Null();
  w->Key("text_color").String("0xFFFFFFFF");
  w->EndObject().EndArray();
  w->Key("last_try").String(std::u16string_view(wait.last_try));
  w->EndObject();
}

}  // namespace

void WriteViewState(CSonglistView& view, CJsonWriter* w) {
  CSongCatalogue& cat = view.Catalogue();
  const CListState& st = cat.ActiveListState();
  w->BeginObject();
  w->Key("page_mode").Int(st.m_pageMode);
  // The lowest bit picks one of two list states, so the dump shows 0 or 1 whatever else the field
  // holds.
  w->Key("active_state").Int(cat.m_activeListState & 1);
  w->Key("scroll").Int(view.ScrollPosition());
  w->Key("line_count").Int(st.m_lineCount);
  w->Key("base_offset").Int(st.m_baseOffset);
  w->Key("selected_row").Int(st.m_selectedRow);
  w->Key("selected_index").Int(st.m_selectedIndex);
  w->Key("history_depth").Int(view.m_historyDepth);
  w->Key("group_key").String(std::u16string_view(view.m_groupKey));
  w->Key("title_text").String(std::u16string_view(view.title_text()));
  w->Key("edit_target").Int(view.m_focusedEditId);
  w->Key("keyboard_mode").Int(view.m_keyboardMode);
  w->Key("lock").Int(view.m_lock);
  w->Key("interface_language").Int(InterfaceLanguage());
  w->Key("reading_annotation").Bool(view.m_readingAnnotation);
  // The player's notice while it shows; empty otherwise.
  std::u16string_view notice;
  // The view may have no frame, and the frame no link; in both cases the notice stays empty.
  if (CServerLink* link = view.frame() ? view.frame()->link() : nullptr) {
    const LinkState& ls = link->state();
    // A deadline of 0 means no notice. The signed difference keeps the test right when the 32-bit
    // clock wraps: deadline 0x10 and now 0xFFFFFFF0 differ by 0x20, so 32 ms remain. It holds for
    // deadlines less than 2^31 ms away.
    if (ls.notice_deadline != 0 &&
        static_cast<std::int32_t>(ls.notice_deadline - platform::CurrentEnv()->TimeGetTime()) > 0) {
      notice = ls.notice_text;
    }
  }
  w->Key("notice").String(notice);
  // Writes into the view object that is still open, so it has to come before EndObject.
  if (view.parts().remote) view.parts().remote->WriteDump(w);
  w->EndObject();
}

std::string ViewStateJson(CSonglistView& view) {
  CJsonWriter w;
  WriteViewState(view, &w);
  return w.Take();
}

bool CViewAutomationTarget::Dump(const std::string& path, std::string* why) {
  gfx::Device* d = m_view->device();
  // Without a device the dump is still written, with a size of 0 by 0.
  const int w = d ? d->BackBufferWidth() : 0, h = d ? d->BackBufferHeight() : 0;
  DumpExtras extras;
  // Both callbacks capture this and write into the dump's own writer, so their objects become part
  // of the same JSON text.
  extras.dialogs = [this](CJsonWriter* writer) { WriteWaitDialog(*m_view, writer); };
  extras.view = [this](CJsonWriter* writer) { WriteViewState(*m_view, writer); };
  const std::string json = DumpScreenJson(m_view->m_screen, w, h, InterfaceLanguage(), extras);
  if (!platform::CurrentEnv()->WriteFileAtomic(path, json)) {
    *why = path + " cannot be written";
    return false;
  }
  return true;
}

bool CViewAutomationTarget::Screenshot(const std::string& path, std::string* why) {
  gfx::Device* d = m_view->device();
  // The null test comes first, so a view without a device fails with a message instead of being
  // dereferenced.
  if (d == nullptr || !d->SaveBackBufferPng(path)) {
    *why = "the back buffer cannot be read or " + path + " cannot be written";
    return false;
  }
  return true;
}

std::string CViewAutomationTarget::LogText() {
  std::string text;
  // Reads the file again at each call; no copy of the log is kept here.
  platform::CurrentEnv()->ReadFile(DataFolder(kLogFileName), &text);
  return text;
}

// The view is given nothing until the script has been read and parsed completely, so a malformed
// script leaves its automation unchanged.
bool StartViewAutomation(CSonglistView* view, const std::string& script_path) {
  std::string script, error;
  if (!platform::CurrentEnv()->ReadFile(script_path, &script)) {
    Log("Automation: cannot read %s\n", script_path.c_str());
    return false;
  }
  std::vector<AutomationStep> steps;
  if (!ParseAutomationScript(script, &steps, &error)) {
    Log("Automation: %s: %s\n", script_path.c_str(), error.c_str());
    return false;
  }
  // The count has to be logged here, before the steps are moved into the runner.
  Log("Automation: %s, %zu steps\n", script_path.c_str(), steps.size());
  auto target = std::make_unique<CViewAutomationTarget>(view);
  // The runner gets a plain pointer to the target. Moving the unique_ptr afterwards does not move
  // the object, so the pointer stays valid as long as the view keeps the target alive for the
  // runner.
  auto runner = std::make_unique<CAutomationRunner>(std::move(steps), target.get());
  view->SetAutomation(std::move(runner), std::move(target));
  return true;
}

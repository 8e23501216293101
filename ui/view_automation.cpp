#include "ui/view_automation.h"

#include <vector>

#include "base/folders.h"
#include "base/log.h"
#include "platform/env.h"
#include "ui/captions.h"
#include "ui/screen_dump.h"
#include "ui/songlist_view.h"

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
  centre->x = x + r.left + r.Width() / 2;
  centre->y = y + r.top + r.Height() / 2;
  return true;
}

void CViewAutomationTarget::Inject(const gfx::InputEvent& e) { m_view->InjectInput(e); }

namespace {

std::string Int(int n) { return std::to_string(n); }

// The wait window as a dialog of one static: its text.
std::string WaitDialogJson(CSonglistView& view) {
  const CSonglistView::WaitWindow& w = view.m_waitWindow;
  const gfx::Rect& r = w.rect;
  const std::string rect = "[" + Int(r.left) + "," + Int(r.top) + "," + Int(r.Width()) + "," + Int(r.Height()) + "]";
  return "{\"name\":\"wait\",\"visible\":" + std::string(w.shown ? "true" : "false") + ",\"rect\":" + rect +
         ",\"controls\":[{\"id\":0,\"kind\":\"static\",\"caption\":" + JsonString(w.text) +
         ",\"visible\":" + (w.shown ? "true" : "false") + ",\"enabled\":true,\"rect\":[0,0," + Int(r.Width()) + "," +
         Int(r.Height()) + "],\"value\":null,\"text_color\":\"0xFFFFFFFF\"}],\"last_try\":" + JsonString(w.last_try) +
         "}";
}

}  // namespace

std::string ViewStateJson(CSonglistView& view) {
  CSongCatalogue& cat = view.Catalogue();
  const CListState& st = cat.ActiveListState();
  std::string out = "{";
  out += "\"page_mode\":" + Int(st.m_pageMode);
  out += ",\"active_state\":" + Int(cat.m_activeListState & 1);
  out += ",\"scroll\":" + Int(view.ScrollPosition());
  out += ",\"line_count\":" + Int(st.m_lineCount);
  out += ",\"base_offset\":" + Int(st.m_baseOffset);
  out += ",\"selected_row\":" + Int(st.m_selectedRow);
  out += ",\"selected_index\":" + Int(st.m_selectedIndex);
  out += ",\"history_depth\":" + Int(view.m_historyDepth);
  out += ",\"group_key\":" + JsonString(view.m_groupKey);
  out += ",\"title_text\":" + JsonString(view.title_text());
  out += ",\"edit_target\":" + Int(view.m_focusedEditId);
  out += ",\"keyboard_mode\":" + Int(view.m_keyboardMode);
  out += ",\"lock\":" + Int(view.m_lock);
  out += ",\"interface_language\":" + Int(InterfaceLanguage());
  out += ",\"reading_annotation\":" + std::string(view.m_readingAnnotation ? "true" : "false");
  out += "}";
  return out;
}

bool CViewAutomationTarget::Dump(const std::string& path, std::string* why) {
  gfx::Device* d = m_view->device();
  const int w = d ? d->BackBufferWidth() : 0, h = d ? d->BackBufferHeight() : 0;
  DumpExtras extras;
  extras.dialogs = WaitDialogJson(*m_view);
  extras.view = ViewStateJson(*m_view);
  const std::string json = DumpScreenJson(m_view->m_screen, w, h, InterfaceLanguage(), extras);
  if (!platform::CurrentEnv()->WriteFileAtomic(path, json)) {
    *why = path + " cannot be written";
    return false;
  }
  return true;
}

bool CViewAutomationTarget::Screenshot(const std::string& path, std::string* why) {
  gfx::Device* d = m_view->device();
  if (d == nullptr || !d->SaveBackBufferPng(path)) {
    *why = "the back buffer cannot be read or " + path + " cannot be written";
    return false;
  }
  return true;
}

std::string CViewAutomationTarget::LogText() {
  std::string text;
  platform::CurrentEnv()->ReadFile(DataFolder(kLogFileName), &text);
  return text;
}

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
  Log("Automation: %s, %zu steps\n", script_path.c_str(), steps.size());
  auto target = std::make_unique<CViewAutomationTarget>(view);
  auto runner = std::make_unique<CAutomationRunner>(std::move(steps), target.get());
  view->SetAutomation(std::move(runner), std::move(target));
  return true;
}

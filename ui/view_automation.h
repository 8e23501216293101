// Automation scripts (automation.h) played against the touch screen's view:
// controls are found by dialog name and id, input is given to the view as the
// window's is, the dump is the screen dump's JSON and the screenshot the back
// buffer's PNG.
#pragma once

#include <memory>
#include <string>

#include "base/json_writer.h"
#include "ui/automation.h"

class CSonglistView;

class CViewAutomationTarget : public IAutomationTarget {
 public:
  explicit CViewAutomationTarget(CSonglistView* view) : m_view(view) {}
  bool ControlCentre(const std::string& dialog, int id, gfx::Point* centre, std::string* why) override;
  void Inject(const gfx::InputEvent& e) override;
  bool Dump(const std::string& path, std::string* why) override;
  bool Screenshot(const std::string& path, std::string* why) override;
  std::string LogText() override;
  void Clock(std::uint32_t* now) override;

 private:
  CSonglistView* m_view;
};

// Reads and parses the script file and hands the view a runner for it. False
// (logged) when the file cannot be read or a line is malformed.
bool StartViewAutomation(CSonglistView* view, const std::string& script_path);

// The dump's "view" object: the page state of the active list state and the
// view's keyboard, lock and language (screen_dump.h), written by w or as text.
void WriteViewState(CSonglistView& view, CJsonWriter* w);
std::string ViewStateJson(CSonglistView& view);

/*
 * Offers one event to the dialogs in a fixed order and stops at the first that uses it, so the
 * order of the calls decides who wins.
 */
#include "ui/message_routing.h"

#include "ui/toolkit/dialog.h"

bool RouteMessage(const RoutingTargets& t, const gfx::InputEvent& e) {
  if (t.language_bar != nullptr) t.language_bar->MsgProc(e);

  if (e.type == gfx::InputType::kMouseDown && e.button == gfx::MouseButton::kRight && t.header.Contains(e.x, e.y) &&
      t.open_lock_popup) {
    t.open_lock_popup();
  }

  if (t.tab_bar != nullptr && t.tab_bar->MsgProc(e)) return true;
  if (t.keyboard != nullptr && t.keyboard->GetVisible() && t.keyboard->MsgProc(e)) return true;

  for (CDXUTDialog* popup : t.popups) {
    if (popup != nullptr && popup->GetVisible()) {
      // The popup's answer is dropped: even a press it ignores must not reach the panels or the
      // camera.
      popup->MsgProc(e);
      return true;
    }
  }

  for (CDXUTDialog* panel : t.panels) {
    if (panel != nullptr && panel->GetVisible() && panel->MsgProc(e)) return true;
  }
  return t.camera ? t.camera(e) : false;
}

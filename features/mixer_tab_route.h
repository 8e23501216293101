// STAND-IN until the GUI event handler is built: the mixer page's share of
// the tab bar's touches, in front of whatever event handler the view has (the
// "not built" one today), which still gets every event after it.
//
//   Mixer (22)        with a mixer reported by the player: the client's own
//                     mixer page (logged; the page functions come with the
//                     page logic); else with the mixer page window: shown
//                     when hidden, hidden when shown; else the write page's
//                     disc status (ShowDiscStatus)
//   Home, Index, Title, Artist, Queue (4 to 8)   hide the mixer page window
//   Control (23)      hides it when the settings popup is about to open
//   Favorite (24)     leaves it as it is
//
// When the event handler and the page functions exist, they do this
// themselves and this route goes.
#pragma once

#include <memory>

#include "ui/view_parts.h"

class CMixerTabRoute : public IViewEventHandler {
 public:
  explicit CMixerTabRoute(std::unique_ptr<IViewEventHandler> next) : m_next(std::move(next)) {}
  void OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) override;

 private:
  std::unique_ptr<IViewEventHandler> m_next;
};

// What the main frame and the application ask of the view, beyond what the
// link (ILinkHost) and the catalogue (ICatalogueHost) ask of it. The screen's
// view and the headless view (headless_view.h) implement it; the headless one
// makes the same state changes and draws nothing.
//
// The view owns the catalogue, the index builder and the view state the link
// writes. Window thread only.
#pragma once

#include <string>

#include "catalogue/catalogue_host.h"
#include "link/link_host.h"
#include "link/link_view_state.h"

class CSongCatalogue;

class IClientView : public ILinkHost, public ICatalogueHost {
 public:
  // The first initial update, once the frame's window exists: the view makes
  // what it shows and reports its screen ready (the frame's timers wait for it).
  virtual bool InitialUpdate() = 0;
  // The frame is about to go: the view writes its settings and stops a
  // running build.
  virtual void Shutdown() = 0;

  // The render flag of the application's idle handler.
  virtual bool RenderReady() = 0;
  // Command 101: one step of the view's frame (move, render, present).
  virtual void FrameRender() = 0;
  // The application's idle turn while the render flag is set (idle_count
  // counts the turns from 1). A view without pacing of its own runs a frame
  // every second turn; the screen's view paces its frames itself.
  virtual void IdleTurn(unsigned idle_count) {
    if ((idle_count & 1) == 0) FrameRender();
  }

  // The language the list panel shows (0 all, k the k-th of the language list).
  virtual void SetSelectedLanguage(int index) = 0;
  // The playlist file the last build read (empty before the first).
  virtual std::string CurrentPlaylistPath() = 0;

  virtual LinkViewState& LinkView() = 0;
  virtual CSongCatalogue& Catalogue() = 0;

  // Automation for kiosk QA (`cuepad --automation FILE`): whether the view
  // plays a script, and, once the loop has ended, whether the script ran to
  // its end with every step done. A view without a screen plays none.
  virtual bool PlaysAutomation() { return false; }
  virtual bool AutomationPassed() { return false; }
};

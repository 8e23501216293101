/*
 * A clicked tab first shows or hides the mixer page window here, then the event goes on to the
 * wrapped handler in m_next, whatever was done with it.
 */
#include "features/mixer_tab_route.h"

#include "features/recorder_status.h"
#include "base/log.h"
#include "shell/mainframe.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/events.h"

void CMixerTabRoute::OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) {
  if (event == EVENT_BUTTON_CLICKED) {
    CMainFrame* frame = view.frame();
    IMixerDialog* mixer = frame->MixerDialog();
    switch (control_id) {
      case IDC_TAB_MIXER: {
        // Without a link the kind counts as 0, so the tap goes on to the window or, without one,
        // to the disc status.
        const int kind = frame->link() ? frame->link()->state().mixer.kind : 0;
        if (kind != 0) {
          Log("Mixer tab: the player reports a mixer (kind %d): the client's own mixer page\n", kind);
        } else if (mixer != nullptr) {
          if (mixer->IsShown()) {
            mixer->Hide();
          } else {
            mixer->Show();
          }
        } else {
          Log("Mixer tab: no mixer and no mixer page: the write page's disc status\n");
          ShowDiscStatus(view);
        }
        break;
      }
      case IDC_TAB_HOME:
      case IDC_TAB_INDEX:
      case IDC_TAB_TITLE:
      case IDC_TAB_ARTIST:
      case IDC_TAB_QUEUE:
        if (mixer != nullptr && mixer->IsShown()) mixer->Hide();
        break;
      case IDC_TAB_CONTROL:
        // Asked before m_next sees the event, so the popup's state is the one from before this
        // tap.
        if (!view.SettingsPopupOpen() && mixer != nullptr && mixer->IsShown()) mixer->Hide();
        break;
      default: break;
    }
  }
  if (m_next) m_next->OnGuiEvent(view, event, control_id, control);
}

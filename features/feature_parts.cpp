/*
 * Builds the parts the features supply to the view, and registers the mixer page window's maker
 * with the frame.
 */
#include "features/feature_parts.h"

#include <memory>

#include "features/gui_event_handler.h"
#include "features/keyboard_parts.h"
#include "features/mixer_page_window.h"
#include "features/page_parts.h"
#include "features/picture_channel.h"
#include "features/player_part.h"
#include "features/recorder_status.h"
#include "features/room_scene.h"

ViewParts MakeFeatureViewParts(CMainFrame* frame) {
  ViewParts parts;
  parts.scene = MakeRoomScene();
  parts.pictures = MakePictureChannel();
  parts.player = MakePlayerControlsPart();
  // The recorder part is given the address of the frame's own index, so frame must not be null.
  parts.recorder = std::make_unique<CRecorderStatus>(frame, &frame->m_recorderIndex);
  AddKeyboardParts(&parts);
  AddPageParts(&parts);
  parts.events = std::make_unique<CGuiEventHandler>();
  return parts;
}

// The maker is stored, not called: no window is built here.
void AddFeatureFrameServices(FrameServices* services) { services->mixer_dialog = MakeMixerPageWindow; }

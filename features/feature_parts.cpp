/*
 * Assembles what the feature modules contribute to the client. One function gathers the view's
 * parts, some made directly and some added by the keyboard and page modules, and the other puts
 * the mixer window's maker into the frame's services.
 */
#include "features/feature_parts.h"

#include <memory>

#include "features/gui_event_handler.h"
#include "features/helpers/mixer_page_window.h"
#include "features/helpers/recorder_status.h"
#include "features/keyboard/keyboard_parts.h"
#include "features/mixer/player_part.h"
#include "features/pages/page_parts.h"
#include "features/remote/remote_part.h"
#include "features/room/picture_channel.h"
#include "features/room/room_scene.h"

ViewParts MakeFeatureViewParts(CMainFrame* frame) {
  ViewParts parts;
  parts.scene = MakeRoomScene();
  parts.pictures = MakePictureChannel();
  parts.player = MakePlayerControlsPart();
  // Reaches into the frame for its recorder index, so frame must not be null.
  parts.recorder = std::make_unique<CRecorderStatus>(frame, &frame->m_recorderIndex);
  AddKeyboardParts(&parts);
  AddPageParts(&parts);
  parts.events = std::make_unique<CGuiEventHandler>();
  parts.remote = MakeRemotePart(frame);
  return parts;
}

void AddFeatureFrameServices(FrameServices* services) { services->mixer_dialog = MakeMixerPageWindow; }

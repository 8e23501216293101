#include "features/feature_parts.h"

#include <memory>

#include "features/keyboard_parts.h"
#include "features/mixer_page_window.h"
#include "features/mixer_tab_route.h"
#include "features/page_parts.h"
#include "features/picture_channel.h"
#include "features/recorder_status.h"
#include "features/room_scene.h"

ViewParts MakeFeatureViewParts(CMainFrame* frame) {
  ViewParts parts;
  parts.scene = MakeRoomScene();
  parts.pictures = MakePictureChannel();
  parts.recorder = std::make_unique<CRecorderStatus>(frame, &frame->m_recorderIndex);
  AddKeyboardParts(&parts);
  AddPageParts(&parts);
  // The mixer page's tab touches in front of the event handler (a stand-in
  // until the handler does them itself).
  parts.FillMissing();
  parts.events = std::make_unique<CMixerTabRoute>(std::move(parts.events));
  return parts;
}

void AddFeatureFrameServices(FrameServices* services) { services->mixer_dialog = MakeMixerPageWindow; }

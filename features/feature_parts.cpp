#include "features/feature_parts.h"

#include <memory>

#include "features/recorder_status.h"

ViewParts MakeFeatureViewParts(CMainFrame* frame) {
  ViewParts parts;
  parts.recorder = std::make_unique<CRecorderStatus>(frame, &frame->m_recorderIndex);
  return parts;
}

void AddFeatureFrameServices(FrameServices*) {}

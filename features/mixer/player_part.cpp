/*
 * Forwards the view's two refresh calls to the free functions that update the settings popup and
 * the mixer page.
 */
#include "features/mixer/player_part.h"

#include "features/mixer/mixer_panel.h"
#include "features/mixer/player_controls.h"

namespace {

class PlayerControlsPart : public IViewPlayerControls {
 public:
  // Without the leading :: the method would call itself without end.
  void RefreshPlayerControls(CSonglistView& view) override { ::RefreshPlayerControls(view); }
  void RefreshMixerPage(CSonglistView& view) override { ::RefreshMixerPage(view); }
};

}  // namespace

std::unique_ptr<IViewPlayerControls> MakePlayerControlsPart() { return std::make_unique<PlayerControlsPart>(); }

/*
 * Hands the view's refresh calls on to free functions; the leading :: matters, since a bare name
 * would find the member itself and recurse.
 */
#include "features/player_part.h"

#include "features/mixer_panel.h"
#include "features/player_controls.h"

namespace {

class PlayerControlsPart : public IViewPlayerControls {
 public:
  void RefreshPlayerControls(CSonglistView& view) override { ::RefreshPlayerControls(view); }
  void RefreshMixerPage(CSonglistView& view) override { ::RefreshMixerPage(view); }
};

}  // namespace

std::unique_ptr<IViewPlayerControls> MakePlayerControlsPart() { return std::make_unique<PlayerControlsPart>(); }

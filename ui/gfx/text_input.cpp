/*
 * Keeps one process-wide handler and forwards text input requests to it, dropping them while none
 * is set.
 */
#include "ui/gfx/text_input.h"

#include <utility>

namespace gfx {
namespace {
TextInputHandler& Handler() {
  static TextInputHandler handler;
  return handler;
}
}  // namespace

void SetTextInputHandler(TextInputHandler handler) { Handler() = std::move(handler); }

void RequestTextInput(bool active, const Rect& area) {
  if (Handler()) Handler()(active, area);
}

}  // namespace gfx

/*
 * Builds an SDL message box with one button per label, each label's index serving as its id, so
 * SDL's answer is returned unchanged.
 */
#include "ui/gfx/message_box.h"

#include <SDL.h>

namespace gfx {

int ShowMessageBox(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int default_button, MessageBoxKind kind) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SDL_MessageBoxButtonData b{};
    b.buttonid = static_cast<int>(i);
    // SDL borrows these pointers, and the caller's strings outlast the blocking call.
    b.text = buttons[i].c_str();
    if (static_cast<int>(i) == default_button) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // A single button can carry both flags and so answer Enter and Escape alike.
    if (i + 1 == buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(b);
  }
  SDL_MessageBoxData box{};
  box.flags = kind == MessageBoxKind::kError     ? SDL_MESSAGEBOX_ERROR
              : kind == MessageBoxKind::kWarning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
  box.window = SDL_GL_GetCurrentWindow();
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  // Stays -1 if SDL reports no button.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  return pressed;
}

}  // namespace gfx

// The control gallery: one dialog that shows every control kind in every
// state, laid out for any screen size. Used by cuepad-gallery and by the
// frame benchmark's warm-up look.
#pragma once

#include <string>
#include <vector>

#include "ui/gfx/types.h"
#include "ui/toolkit/dialog.h"

struct GalleryItem {
  std::string kind;  // "button", "checkbox", ...
  int id = 0;
  gfx::Rect rect;     // on the screen
  std::string state;  // "normal", "mouse-over", "pressed", "focus", "disabled", ...
};

// Adds the gallery's controls to dialog (already Init-ed, with fonts), sized
// for a width × height screen, and returns the layout that was asked for.
std::vector<GalleryItem> BuildGallery(CDXUTDialog* dialog, int width, int height, const std::string& strip_file);

// Puts the controls into the states the layout names (after the device is up).
void ApplyGalleryStates(CDXUTDialog* dialog, const std::vector<GalleryItem>& items);

// Writes the picture strip of the image buttons (four 64-pixel-high states).
bool WriteGalleryStrip(const std::string& path, int state_width);

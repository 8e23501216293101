// The player's notice (the main frame's notice text): one line centred over
// the footer strip, drawn as outlined text. Text up to and including its last
// apostrophe is the first part, in blue with a white glow; the rest follows in
// white with a black glow, so "Room 12's call" reads as a name and a message.
#pragma once

#include <string_view>

#include "ui/outlined_text.h"

// The two parts of a notice text: up to and including the last apostrophe,
// and the rest (the whole text and nothing without an apostrophe).
struct NoticeParts {
  std::u16string_view first, second;
};
NoticeParts SplitNotice(std::u16string_view text);

// Draws the notice with drawer (already begun): font 0, shadow on (black,
// alpha 0.3), three rings; bottom of the text on footer_top, centred in
// backbuffer_width; the shadow copies kept on the screen (backbuffer_width by
// backbuffer_height; a height of 0 keeps them where they fall). Nothing for an
// empty text.
void DrawNotice(COutlinedText& drawer, std::u16string_view text, int backbuffer_width, int footer_top,
                int backbuffer_height = 0);

// The drawing description of one part of a control: which dialog texture and
// source rectangle (or, without a texture, a flat fill), which dialog font and
// text format, and a colour per control state for the fill and the text. The
// current colours move toward the state's colour a little every frame.
#pragma once

#include <string>

#include "ui/gfx/text_format.h"
#include "ui/gfx/types.h"
#include "ui/toolkit/events.h"

struct DXUTBlendColor {
  gfx::Color States[MAX_CONTROL_STATES] = {};
  gfx::Color Current = 0;

  // Normal, disabled and hidden colours; focus, mouse-over and pressed start
  // as the normal one.
  void Init(gfx::Color defaultColor, gfx::Color disabledColor = 0xC8808080, gfx::Color hiddenColor = 0);
  // Moves Current toward States[state]: the fraction 1 − rate^(30·elapsed) of
  // the way, so rate 0 arrives at once and rate 0.8 in a few frames.
  void Blend(int state, float elapsedTime, float rate = 0.8f);
};

class CDXUTElement {
 public:
  // A texture index of the dialog (-1: flat fill in TextureColor) and the part
  // of the texture to draw.
  void SetTexture(int texture, const gfx::Rect* rcTexture, gfx::Color defaultTextureColor = 0xFFFFFFFF);
  // A font index of the dialog, the text's normal colour and its format.
  void SetFont(int font, gfx::Color defaultFontColor = 0xFFFFFFFF,
               unsigned textFormat = gfx::DT_CENTER | gfx::DT_VCENTER);
  // Jumps the current colours to the hidden state's (so a newly shown control
  // fades in from it).
  void Refresh();

  int iTexture = -1;
  int iFont = 0;
  unsigned dwTextFormat = gfx::DT_CENTER | gfx::DT_VCENTER;
  gfx::Rect rcTexture;
  DXUTBlendColor TextureColor;
  DXUTBlendColor FontColor;

  // The last caption fitted with this element (CDXUTDialog::FitCaption): a
  // caption drawn every frame is measured again only when it, its rectangle,
  // its font or its format changes.
  struct CaptionCache {
    bool valid = false;
    const void* manager = nullptr;
    std::u16string text;
    gfx::Rect rect;
    int baseFont = -1;  // the manager's index of the element's font
    unsigned format = 0;
    int font = -1;  // the manager's index of the font drawn with
    int height = 0;
    std::u16string shown;
    gfx::Rect drawn;
    bool fits = true;
  };
  CaptionCache captionCache;
};

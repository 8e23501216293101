/*
 * Builds the elements that give each control kind its colours, text format and font slot, and
 * stores them in a dialog as defaults. Colour sets for five states go through Element, which makes
 * one flat, untextured element, and SetDefaultElement copies it into the dialog's table under a
 * kind and an element number. Controls copy from that table when they are added, so this has to
 * run before the first control is added to have an effect on it.
 */
#include "ui/toolkit/default_look.h"

#include "ui/toolkit/dialog.h"

namespace {

// The top byte is alpha, which the dialog's drawing code tests: kFace at 0xC8 is 200 of 255
// opaque.
constexpr gfx::Color kBlue = 0xFF628ACE;
constexpr gfx::Color kLightBlue = 0xFF9DBBEA;
constexpr gfx::Color kFace = 0xC8203050;
constexpr gfx::Color kFaceOver = 0xE0324C80;
constexpr gfx::Color kFaceFocus = 0xD82A4270;
constexpr gfx::Color kFaceDisabled = 0x80303030;
constexpr gfx::Color kText = 0xFFFFFFFF;
constexpr gfx::Color kTextDisabled = 0xFF8C8C8C;

// Brace lists below fill this by position, so reordering the fields silently recolours every
// element.
struct States {
  gfx::Color normal, focus, over, pressed, disabled;
};

// Init is given the normal and disabled colours; the other three states are written after it so
// that they are not overwritten.
void Fill(DXUTBlendColor* c, const States& s) {
  c->Init(s.normal, s.disabled, 0);
  c->States[DXUT_STATE_FOCUS] = s.focus;
  c->States[DXUT_STATE_MOUSEOVER] = s.over;
  c->States[DXUT_STATE_PRESSED] = s.pressed;
}

// Texture index -1 sends CDXUTDialog::DrawSprite down its flat fill path, and font 0 is the slot
// that Init fills.
CDXUTElement Element(const States& fill, const States& text, unsigned format) {
  CDXUTElement e;
  e.SetTexture(-1, nullptr);
  e.SetFont(0, text.normal, format);
  Fill(&e.TextureColor, fill);
  Fill(&e.FontColor, text);
  return e;
}

const States kFaceStates{kFace, kFaceFocus, kFaceOver, kBlue, kFaceDisabled};
const States kOutlineStates{kBlue, kLightBlue, kLightBlue, 0xFFFFFFFF, 0x80606060};
const States kTextStates{kText, kText, kText, kText, kTextDisabled};

}  // namespace

void InitDefaultElements(CDXUTDialog* d) {
  const unsigned centred = gfx::DT_CENTER | gfx::DT_VCENTER;
  const unsigned left = gfx::DT_LEFT | gfx::DT_VCENTER;

  // One local is reused for all the elements, because SetDefaultElement stores a copy.
  CDXUTElement e = Element(kFaceStates, kTextStates, left);
  d->SetDefaultElement(DXUT_CONTROL_STATIC, 0, &e);

  e = Element(kFaceStates, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_BUTTON, 0, &e);
  e = Element(kOutlineStates, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_BUTTON, 1, &e);

  for (unsigned kind : {unsigned(DXUT_CONTROL_CHECKBOX), unsigned(DXUT_CONTROL_RADIOBUTTON)}) {
    e = Element({0xFFE8ECF4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFC8D4EC, 0x80808080}, kTextStates, left);
    d->SetDefaultElement(kind, 0, &e);
    e = Element({kBlue, kBlue, kBlue, kBlue, 0x80404040}, kTextStates, left);
    d->SetDefaultElement(kind, 1, &e);
  }

  e = Element(kFaceStates, kTextStates, left);
  d->SetDefaultElement(DXUT_CONTROL_COMBOBOX, 0, &e);
  // Pressed fill is opaque white here, so the pressed text turns dark; the usual white kText would
  // vanish on it.
  e = Element({kBlue, kLightBlue, kLightBlue, 0xFFFFFFFF, 0x80606060}, {kText, kText, kText, 0xFF202838, kTextDisabled},
              centred);
  d->SetDefaultElement(DXUT_CONTROL_COMBOBOX, 1, &e);
  e = Element({0xF0182030, 0xF0182030, 0xF0182030, 0xF0182030, 0xF0182030}, kTextStates, left);
  d->SetDefaultElement(DXUT_CONTROL_COMBOBOX, 2, &e);
  e = Element({kBlue, kBlue, kBlue, kBlue, kBlue}, kTextStates, left);
  d->SetDefaultElement(DXUT_CONTROL_COMBOBOX, 3, &e);

  e = Element({0xFF3A4660, 0xFF46587A, 0xFF46587A, 0xFF46587A, 0x80404040}, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_SLIDER, 0, &e);
  e = Element({kBlue, kLightBlue, kLightBlue, 0xFFFFFFFF, 0x80606060}, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_SLIDER, 1, &e);

  e = Element({0x80202838, 0x80202838, 0x80202838, 0x80202838, 0x40202838}, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_SCROLLBAR, 0, &e);
  e = Element({0xFF2E4470, 0xFF2E4470, 0xFF3A5A94, kBlue, 0x80404040}, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_SCROLLBAR, 1, &e);
  // Elements 1 and 2 are meant to match, so the same value is stored twice.
  d->SetDefaultElement(DXUT_CONTROL_SCROLLBAR, 2, &e);
  e = Element({kBlue, kBlue, kLightBlue, 0xFFFFFFFF, 0x80606060}, kTextStates, centred);
  d->SetDefaultElement(DXUT_CONTROL_SCROLLBAR, 3, &e);

  for (unsigned kind : {unsigned(DXUT_CONTROL_EDITBOX), unsigned(DXUT_CONTROL_IMEEDITBOX)}) {
    e = Element({0xFFF4F6FA, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80A0A0A0},
                {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF808080}, left);
    d->SetDefaultElement(kind, 0, &e);
    e = Element({kBlue, 0xFFFFC040, kLightBlue, 0xFFFFC040, 0x80606060}, kTextStates, left);
    d->SetDefaultElement(kind, 1, &e);
  }

  // Image buttons: the four state images with the caption's font; the texture
  // part is set by the control itself.
  e = Element({kFace, kFace, kFaceOver, kBlue, kFaceDisabled}, kTextStates, centred);
  for (unsigned i = 0; i < 4; ++i) d->SetDefaultElement(DXUT_CONTROL_IMAGEBUTTON, i, &e);
}

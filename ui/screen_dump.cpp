/*
 * Turns the dialogs as they stand into one JSON text. DumpScreenJson passes a single writer down
 * through WriteControl to the small helpers, so the order of the calls is the order of the output.
 * A key and its value are often written by different functions: where the caller writes the key,
 * the helper must write exactly one value, null included. WriteCaptionLayout differs in that it
 * writes its own keys and may write nothing. The optional callbacks join in at two points, inside
 * the open dialogs array and after it is closed.
 */
#include "ui/screen_dump.h"

#include <cstdio>

#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/dialog.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

void WriteCaption(CJsonWriter* w, CDXUTControl* c) {
  switch (c->GetType()) {
    case DXUT_CONTROL_COMBOBOX: {
      // What it shows: the selected item.
      DXUTComboBoxItem* item = static_cast<CDXUTComboBox*>(c)->GetSelectedItem();
      // With nothing selected this is an empty string, not null, so a reader can tell it from a
      // control that has no caption at all.
      w->String(item ? std::u16string_view(item->strText) : std::u16string_view{});
      return;
    }
    // The cast is unchecked, so a kind may be listed here only if its class derives from
    // CDXUTStatic.
    case DXUT_CONTROL_BUTTON:
    case DXUT_CONTROL_STATIC:
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
    case DXUT_CONTROL_IMAGEBUTTON:
      w->String(static_cast<CDXUTStatic*>(c)->GetText());
      return;
    default:
      w->Null();
  }
}

void WriteValue(CJsonWriter* w, CDXUTControl* c) {
  switch (c->GetType()) {
    case DXUT_CONTROL_SLIDER:
      w->Int(static_cast<CDXUTSlider*>(c)->GetValue());
      return;
    case DXUT_CONTROL_SCROLLBAR:
      w->Int(static_cast<CDXUTScrollBar*>(c)->GetTrackPos());
      return;
    // Radio buttons are read through the check box class, and input method boxes through the plain
    // edit box class below. GetType is the only guard for these casts.
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
      w->Bool(static_cast<CDXUTCheckBox*>(c)->GetChecked());
      return;
    case DXUT_CONTROL_COMBOBOX:
      w->Int(static_cast<CDXUTComboBox*>(c)->GetSelectedIndex());
      return;
    case DXUT_CONTROL_EDITBOX:
    case DXUT_CONTROL_IMEEDITBOX:
      w->String(static_cast<CDXUTEditBox*>(c)->GetText());
      return;
    default:
      w->Null();
  }
}

// Where a caption is drawn: the rectangle its text takes (relative to the
// dialog), the font height it is drawn at and the text drawn (shortened when
// it had to be).
void WriteCaptionLayout(CJsonWriter* w, CDXUTControl* c) {
  switch (c->GetType()) {
    case DXUT_CONTROL_BUTTON:
    case DXUT_CONTROL_STATIC:
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
    case DXUT_CONTROL_IMAGEBUTTON:
      break;
    default:
      return;
  }
  auto* s = static_cast<CDXUTStatic*>(c);
  DXUTCaptionLayout fit;
  // Without a caption or a layout the three keys are left out rather than set to null, so a reader
  // must test for them.
  if (s->GetText().empty() || !s->GetCaptionLayout(&fit)) return;
  const gfx::Rect& r = fit.drawn;
  w->Key("caption_rect").Rect(r.left, r.top, r.Width(), r.Height());
  w->Key("caption_height").Int(fit.height);
  w->Key("caption_drawn").String(fit.text);
}

void WriteControl(CJsonWriter* w, CDXUTControl* c) {
  w->BeginObject();
  w->Key("id").Int(c->GetID());
  w->Key("kind").String(ControlKindName(c->GetType()));
  w->Key("caption");
  WriteCaption(w, c);
  w->Key("visible").Bool(c->GetVisible());
  w->Key("enabled").Bool(c->GetEnabled());
  w->Key("rect").Rect(c->m_x, c->m_y, c->m_width, c->m_height);
  w->Key("value");
  WriteValue(w, c);
  w->Key("text_color");
  if (CDXUTElement* e = c->GetElement(0)) {
    // The longest text, such as 0xFFFFFFFF, is ten characters and takes 11 bytes with its
    // terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", e->FontColor.States[DXUT_STATE_NORMAL]);
    w->String(buf);
  } else {
    w->Null();
  }
  WriteCaptionLayout(w, c);
  // The composition comes from a static call and not from this box. Without the focus test, each
  // box of this kind would report the same text.
  if (c->GetType() == DXUT_CONTROL_IMEEDITBOX) {
    // The input method's composition, while the box has the focus.
    w->Key("composition").String(c->m_bHasFocus ? std::u16string_view(CDXUTIMEEditBox::GetCompositionString())
                                                : std::u16string_view());
  }
  if (c->GetType() == DXUT_CONTROL_COMBOBOX) {
    // Where each item is touched once the list is open; null for one that
    // the open list does not show.
    auto* combo = static_cast<CDXUTComboBox*>(c);
    // A null keeps the place of an item that is not shown, so the array index stays the item
    // index.
    w->Key("drop_items").BeginArray();
    for (unsigned i = 0; i < combo->GetNumItems(); ++i) {
      gfx::Rect r;
      if (combo->DropItemRect(i, &r)) {
        w->Rect(r.left, r.top, r.Width(), r.Height());
      } else {
        w->Null();
      }
    }
    w->EndArray();
  }
  if (c->GetType() == DXUT_CONTROL_SCROLLBAR) {
    const auto* bar = static_cast<CDXUTScrollBar*>(c);
    w->Key("range").BeginArray().Int(bar->GetTrackStart()).Int(bar->GetTrackEnd()).EndArray();
  }
  w->EndObject();
}

}  // namespace

// The views point at string literals and so outlive the call.
std::string_view ControlKindName(unsigned kind) {
  switch (kind) {
    case DXUT_CONTROL_BUTTON:
      return "button";
    case DXUT_CONTROL_STATIC:
      return "static";
    case DXUT_CONTROL_CHECKBOX:
      return "checkbox";
    case DXUT_CONTROL_RADIOBUTTON:
      return "radio";
    case DXUT_CONTROL_COMBOBOX:
      return "combobox";
    case DXUT_CONTROL_SLIDER:
      return "slider";
    case DXUT_CONTROL_EDITBOX:
      return "editbox";
    case DXUT_CONTROL_IMEEDITBOX:
      return "imeeditbox";
    case DXUT_CONTROL_SCROLLBAR:
      return "scrollbar";
    case DXUT_CONTROL_IMAGEBUTTON:
      return "imagebutton";
    default:
      return {};
  }
}

std::string DumpScreenJson(const CScreenDialogs& screen, int width, int height, int language,
                           const DumpExtras& extras) {
  CJsonWriter w;
  // About what a full screen takes, so the text grows once or not at all.
  w.Reserve(48 * 1024);
  w.BeginObject();
  w.Key("size").BeginArray().Int(width).Int(height).EndArray();
  w.Key("language").Int(language);
  w.Key("dialogs").BeginArray();
  // The enum values must run from 0 without gaps; their order is the order of the entries.
  for (int i = 0; i < kScreenDialogCount; ++i) {
    const ScreenDialog which = static_cast<ScreenDialog>(i);
    const CSongDXUTDialog& d = screen.Get(which);
    w.BeginObject();
    w.Key("name").String(ScreenDialogName(which));
    w.Key("visible").Bool(d.GetVisible());
    int x = 0, y = 0;
    d.GetLocation(&x, &y);
    w.Key("rect").Rect(x, y, d.GetWidth(), d.GetHeight());
    // With no row faces the key is absent, not an empty array.
    if (!d.RowFaces().empty()) {
      // The faces laid under the rows while their buttons are hidden.
      w.Key("row_faces").BeginArray();
      for (const CSongDXUTDialog::RowFace& f : d.RowFaces()) {
        w.Rect(f.rect.left, f.rect.top, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top);
      }
      w.EndArray();
    }
    w.Key("controls").BeginArray();
    for (const auto& owned : d.Controls()) WriteControl(&w, owned.get());
    w.EndArray();
    w.EndObject();
  }
  // The array is still open, so the callback must write whole objects and close each one.
  if (extras.dialogs) extras.dialogs(&w);
  w.EndArray();
  // The key goes out before the callback runs, so the callback must write exactly one value.
  if (extras.view) {
    w.Key("view");
    extras.view(&w);
  }
  w.EndObject();
  return w.Take();
}

#include "ui/screen_dump.h"

#include <cstdio>

#include "platform/code_page.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

void AppendString(std::string* out, std::u16string_view text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  out->push_back('"');
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          *out += buf;
        } else {
          out->push_back(char(c));
        }
    }
  }
  out->push_back('"');
}

void AppendRect(std::string* out, int x, int y, int w, int h) {
  *out += "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "]";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

void AppendCaption(std::string* out, CDXUTControl* c) {
  switch (c->GetType()) {
    case DXUT_CONTROL_COMBOBOX: {
      // What it shows: the selected item.
      DXUTComboBoxItem* item = static_cast<CDXUTComboBox*>(c)->GetSelectedItem();
      AppendString(out, item ? std::u16string_view(item->strText) : std::u16string_view{});
      return;
    }
    case DXUT_CONTROL_BUTTON:
    case DXUT_CONTROL_STATIC:
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
    case DXUT_CONTROL_IMAGEBUTTON:
      AppendString(out, static_cast<CDXUTStatic*>(c)->GetText());
      return;
    default:
      *out += "null";
  }
}

void AppendValue(std::string* out, CDXUTControl* c) {
  switch (c->GetType()) {
    case DXUT_CONTROL_SLIDER:
      *out += std::to_string(static_cast<CDXUTSlider*>(c)->GetValue());
      return;
    case DXUT_CONTROL_SCROLLBAR:
      *out += std::to_string(static_cast<CDXUTScrollBar*>(c)->GetTrackPos());
      return;
    case DXUT_CONTROL_CHECKBOX:
    case DXUT_CONTROL_RADIOBUTTON:
      *out += Bool(static_cast<CDXUTCheckBox*>(c)->GetChecked());
      return;
    case DXUT_CONTROL_COMBOBOX:
      *out += std::to_string(static_cast<CDXUTComboBox*>(c)->GetSelectedIndex());
      return;
    case DXUT_CONTROL_EDITBOX:
    case DXUT_CONTROL_IMEEDITBOX:
      AppendString(out, static_cast<CDXUTEditBox*>(c)->GetText());
      return;
    default:
      *out += "null";
  }
}

}  // namespace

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

std::string JsonString(std::u16string_view text) {
  std::string out;
  AppendString(&out, text);
  return out;
}

std::string DumpScreenJson(const CScreenDialogs& screen, int width, int height, int language,
                           const DumpExtras& extras) {
  std::string out = "{\"size\":[" + std::to_string(width) + "," + std::to_string(height) +
                    "],\"language\":" + std::to_string(language) + ",\"dialogs\":[";
  for (int i = 0; i < kScreenDialogCount; ++i) {
    const ScreenDialog which = static_cast<ScreenDialog>(i);
    const CSongDXUTDialog& d = screen.Get(which);
    if (i > 0) out += ",";
    out +=
        "{\"name\":\"" + std::string(ScreenDialogName(which)) + "\",\"visible\":" + Bool(d.GetVisible()) + ",\"rect\":";
    int x = 0, y = 0;
    d.GetLocation(&x, &y);
    AppendRect(&out, x, y, d.GetWidth(), d.GetHeight());
    out += ",\"controls\":[";
    bool first = true;
    for (const auto& owned : d.Controls()) {
      CDXUTControl* c = owned.get();
      if (!first) out += ",";
      first = false;
      out += "{\"id\":" + std::to_string(c->GetID()) + ",\"kind\":\"" + std::string(ControlKindName(c->GetType())) +
             "\",\"caption\":";
      AppendCaption(&out, c);
      out +=
          ",\"visible\":" + std::string(Bool(c->GetVisible())) + ",\"enabled\":" + Bool(c->GetEnabled()) + ",\"rect\":";
      AppendRect(&out, c->m_x, c->m_y, c->m_width, c->m_height);
      out += ",\"value\":";
      AppendValue(&out, c);
      out += ",\"text_color\":";
      if (CDXUTElement* e = c->GetElement(0)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\"0x%08X\"", e->FontColor.States[DXUT_STATE_NORMAL]);
        out += buf;
      } else {
        out += "null";
      }
      if (c->GetType() == DXUT_CONTROL_IMEEDITBOX) {
        // The input method's composition, while the box has the focus.
        out += ",\"composition\":";
        AppendString(&out, c->m_bHasFocus ? CDXUTIMEEditBox::GetCompositionString() : std::u16string());
      }
      if (c->GetType() == DXUT_CONTROL_SCROLLBAR) {
        const auto* bar = static_cast<CDXUTScrollBar*>(c);
        out += ",\"range\":[" + std::to_string(bar->GetTrackStart()) + "," + std::to_string(bar->GetTrackEnd()) + "]";
      }
      out += "}";
    }
    out += "]}";
  }
  if (!extras.dialogs.empty()) out += "," + extras.dialogs;
  out += "]";
  if (!extras.view.empty()) out += ",\"view\":" + extras.view;
  out += "}";
  return out;
}

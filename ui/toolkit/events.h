// Control kinds, control states and the event codes that every control reports
// to its dialog's one callback. The codes are the framework's classic numbers
// (edit box Enter 0x0601, text changed 0x0602, ...), which the event handler
// compares against.
#pragma once

enum DXUT_CONTROL_TYPE {
  DXUT_CONTROL_BUTTON,
  DXUT_CONTROL_STATIC,
  DXUT_CONTROL_CHECKBOX,
  DXUT_CONTROL_RADIOBUTTON,
  DXUT_CONTROL_COMBOBOX,
  DXUT_CONTROL_SLIDER,
  DXUT_CONTROL_EDITBOX,
  DXUT_CONTROL_IMEEDITBOX,
  DXUT_CONTROL_LISTBOX,
  DXUT_CONTROL_SCROLLBAR,
  DXUT_CONTROL_IMAGEBUTTON,
};

enum DXUT_CONTROL_STATE {
  DXUT_STATE_NORMAL = 0,
  DXUT_STATE_DISABLED,
  DXUT_STATE_HIDDEN,
  DXUT_STATE_FOCUS,
  DXUT_STATE_MOUSEOVER,
  DXUT_STATE_PRESSED,
};
inline constexpr int MAX_CONTROL_STATES = 6;

inline constexpr unsigned EVENT_BUTTON_CLICKED = 0x0101;
inline constexpr unsigned EVENT_COMBOBOX_SELECTION_CHANGED = 0x0201;
inline constexpr unsigned EVENT_RADIOBUTTON_CHANGED = 0x0301;
inline constexpr unsigned EVENT_CHECKBOX_CHANGED = 0x0401;
inline constexpr unsigned EVENT_SLIDER_VALUE_CHANGED = 0x0501;
inline constexpr unsigned EVENT_EDITBOX_STRING = 0x0601;     // Enter pressed in an edit box
inline constexpr unsigned EVENT_EDITBOX_CHANGE = 0x0602;     // the text of an edit box changed
inline constexpr unsigned EVENT_SCROLLBAR_CHANGED = 0x0801;  // a scroll bar's position moved

class CDXUTControl;

// The one event callback of a dialog: event code, control id, the control and
// the context given with the callback.
using PCALLBACKDXUTGUIEVENT = void (*)(unsigned nEvent, int nControlID, CDXUTControl* pControl, void* pUserContext);

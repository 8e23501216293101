// The screen as JSON, for kiosk QA automation ("dump FILE"):
//
//   {"size":[W,H],"language":L,"dialogs":[{"name":"tab-bar","visible":true,
//    "rect":[x,y,w,h],"controls":[{"id":4,"kind":"button","caption":"Home",
//    "visible":true,"enabled":true,"rect":[x,y,w,h],"value":null,
//    "text_color":"0xFFFFFFFF"}, ...]}, ...]}
//
// Dialogs in their fixed order (screen_dialogs.h), rectangles of dialogs in
// back-buffer pixels and of controls relative to their dialog, controls in
// the order they were created. Kinds: button, static, checkbox, radio,
// combobox, slider, editbox, imeeditbox, scrollbar, imagebutton. "caption" is
// the text of buttons, statics, check boxes, radio buttons and image buttons,
// the selected item's text of a combo box, null for the others; "value" the slider or scroll position,
// the check state, the combo selection (-1 none) or the edit text; null for
// the rest. "text_color" is the normal text colour of the first element;
// scroll bars add "range":[start,end] (the list panel's bar ends at the
// number of lines shown, search results included).
//
// The view adds what is not a dialog of its own (DumpExtras): more entries of
// "dialogs" after the ten (the wait window, "wait") and a top-level "view"
// object with the page state.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json_writer.h"
#include "ui/screen_dialogs.h"
#include "ui/toolkit/control.h"

// The kind's name in the dump; empty for kinds the screen does not use.
std::string_view ControlKindName(unsigned kind);

struct DumpExtras {
  // Writes more dialog objects into the "dialogs" array; empty for none.
  std::function<void(CJsonWriter*)> dialogs;
  // Writes the "view" object; empty: no "view" key.
  std::function<void(CJsonWriter*)> view;
};

std::string DumpScreenJson(const CScreenDialogs& screen, int width, int height, int language,
                           const DumpExtras& extras = {});

/*
 * Ties each ScreenDialog value to a name and to a member of CScreenDialogs. Names are found by the
 * value's position in a table and members by a switch, so a new dialog needs an entry in both.
 */
#include "ui/screen_dialogs.h"

namespace {
// Must keep the order of the ScreenDialog values, which index it.
constexpr std::string_view kNames[kScreenDialogCount] = {
    "tab-bar",       "language-bar", "transport-bar",  "list-panel",       "mixer-panel",
    "reserve-popup", "lock-popup",   "settings-popup", "queue-item-popup", "keyboard",
};
}  // namespace

std::string_view ScreenDialogName(ScreenDialog which) {
  const int i = static_cast<int>(which);
  return i >= 0 && i < kScreenDialogCount ? kNames[i] : std::string_view{};
}

// Needs an exact match. On failure *which is left as it was; a null which only tests the name.
bool ScreenDialogFromName(std::string_view name, ScreenDialog* which) {
  for (int i = 0; i < kScreenDialogCount; ++i) {
    if (kNames[i] == name) {
      if (which) *which = static_cast<ScreenDialog>(i);
      return true;
    }
  }
  return false;
}

const CSongDXUTDialog& CScreenDialogs::Get(ScreenDialog which) const {
  switch (which) {
    case ScreenDialog::kTabBar:
      return tabBar;
    case ScreenDialog::kLanguageBar:
      return languageBar;
    case ScreenDialog::kTransportBar:
      return transportBar;
    case ScreenDialog::kListPanel:
      return listPanel;
    case ScreenDialog::kMixerPanel:
      return mixerPanel;
    case ScreenDialog::kReservePopup:
      return reservePopup;
    case ScreenDialog::kLockPopup:
      return lockPopup;
    case ScreenDialog::kSettingsPopup:
      return settingsPopup;
    case ScreenDialog::kQueueItemPopup:
      return queueItemPopup;
    case ScreenDialog::kKeyboard:
      return keyboard;
  }
  // Reached only with a value that matches no case, such as one cast from an integer.
  return tabBar;
}

CSongDXUTDialog& CScreenDialogs::Get(ScreenDialog which) {
  // The cast to const picks the other overload; without it this function would call itself
  // endlessly.
  return const_cast<CSongDXUTDialog&>(static_cast<const CScreenDialogs&>(*this).Get(which));
}

// Captions on the screen in the three interface languages: a language change
// sets the captions of the screen again (RefreshCaptions) and re-fits the
// fonts of the popups and the bars with the language's face. The texts come
// from the translation table (translations.h).
//
// Window thread only.
#pragma once

#include "ui/screen_layout.h"
#include "ui/translations.h"

struct CScreenDialogs;

// Sets the captions of the screen again in the current language, in their
// fixed order: re-fits the popups and bars (RefitBarsAndPopups), sets each
// caption from its key, writes the settings popup's title, and asks the view
// to redraw its list rows (CaptionSources::forceRowRedraw).
void RefreshCaptions(CScreenDialogs* screen);

// Makes language the interface language and refreshes the captions. The
// language bar's buttons select 0, 1 and 2; the lock popup's reset selects 0.
void SetInterfaceLanguage(CScreenDialogs* screen, int language);

// The layout of a device reset: the dialogs placed (PlaceScreen) and, in the
// Chinese variant, the captions refreshed, which re-fits the bars and popups
// in the language's manner.
void LayoutScreen(CScreenDialogs* screen, const ScreenLayoutInputs& in);

// Every control of the touch screen by its number. Controls are found by id
// and kind together, and ids repeat across dialogs (the popups' labels 71 and
// 72, the Cancel buttons 37) and across kinds within a dialog, so each name
// says which dialog it belongs to. The numbers are what the event handler
// switches on; they never change.
#pragma once

// --- tab bar
inline constexpr int IDC_TAB_HOME = 4;
inline constexpr int IDC_TAB_INDEX = 5;
inline constexpr int IDC_TAB_TITLE = 6;
inline constexpr int IDC_TAB_ARTIST = 7;
inline constexpr int IDC_TAB_QUEUE = 8;
inline constexpr int IDC_TAB_MIXER = 22;
inline constexpr int IDC_TAB_CONTROL = 23;
inline constexpr int IDC_TAB_FAVORITE = 24;

// --- transport bar
inline constexpr int IDC_TRANSPORT_RESTART = 9;
inline constexpr int IDC_TRANSPORT_PLAY = 10;
inline constexpr int IDC_TRANSPORT_PAUSE = 11;
inline constexpr int IDC_TRANSPORT_STOP = 12;
inline constexpr int IDC_TRANSPORT_NEXT = 13;
inline constexpr int IDC_TRANSPORT_RECORD = 25;
inline constexpr int IDC_TRANSPORT_CALL = 26;

// --- list panel
inline constexpr int IDC_LIST_PREV_GROUP = 14;
inline constexpr int IDC_LIST_GROUP = 15;
inline constexpr int IDC_LIST_NEXT_GROUP = 16;
inline constexpr int IDC_LIST_TITLE = 17;
inline constexpr int IDC_LIST_SEARCH = 18;
inline constexpr int IDC_LIST_SCROLL = 19;
inline constexpr int IDC_LIST_PAGE_UP = 20;
inline constexpr int IDC_LIST_PAGE_DOWN = 21;
inline constexpr int IDC_LIST_SAVE = 155;
inline constexpr int IDC_LIST_LOAD = 156;
inline constexpr int IDC_LIST_LANGUAGE = 157;
inline constexpr int IDC_LIST_CREATE = 159;
inline constexpr int IDC_LIST_REGION = 171;
inline constexpr int IDC_LIST_LANG = 172;
inline constexpr int IDC_LIST_M = 176;  // the reading annotation switch, captioned:
inline constexpr char16_t kReadingsOffCaption[] = u" M ";
inline constexpr char16_t kReadingsOnCaption[] = u"M(m)";
inline constexpr int IDC_LIST_MESSAGE = 178;
// Row r (0 to 9) of the list panel is base + r.
inline constexpr int kListRows = 10;
inline constexpr int IDC_LIST_ROW_INDEX = 60;     // button: number
inline constexpr int IDC_LIST_ROW_TITLE = 70;     // static
inline constexpr int IDC_LIST_ROW_ARTIST = 80;    // static: second line
inline constexpr int IDC_LIST_ROW_CUSTOMER = 90;  // static: first line
inline constexpr int IDC_LIST_ROW_SELECT = 100;   // image button
inline constexpr int IDC_LIST_ROW_CHECK = 110;    // check box
inline constexpr int IDC_LIST_ROW_SLIDER = 120;
inline constexpr int IDC_LIST_ROW_MINUS = 130;
inline constexpr int IDC_LIST_ROW_PLUS = 140;

// --- mixer panel; row r (0 to 5) is base + r
inline constexpr int kMixerRows = 6;
inline constexpr int IDC_MIXER_ROW_BUTTON = 60;
inline constexpr int IDC_MIXER_ROW_LEVEL = 70;
inline constexpr int IDC_MIXER_ROW_NAME = 80;
inline constexpr int IDC_MIXER_ROW_SLIDER = 120;
inline constexpr int IDC_MIXER_RECORD = 166;
inline constexpr int IDC_MIXER_CALL = 167;

// --- reserve popup
inline constexpr int IDC_RESERVE_SONG = 27;
inline constexpr int IDC_RESERVE_NAME = 28;
inline constexpr int IDC_RESERVE_PITCH_LABEL = 29;
inline constexpr int IDC_RESERVE_TEMPO_LABEL = 30;
inline constexpr int IDC_RESERVE_PITCH = 31;
inline constexpr int IDC_RESERVE_TEMPO = 32;
inline constexpr int IDC_RESERVE_RESERVE = 34;
inline constexpr int IDC_RESERVE_CANCEL = 37;
inline constexpr int IDC_RESERVE_PITCH_DOWN = 41;
inline constexpr int IDC_RESERVE_PITCH_UP = 42;
inline constexpr int IDC_RESERVE_TEMPO_DOWN = 43;
inline constexpr int IDC_RESERVE_TEMPO_UP = 44;
inline constexpr int IDC_RESERVE_TITLE_LABEL = 71;
inline constexpr int IDC_RESERVE_CUSTOMER_LABEL = 72;
inline constexpr int IDC_RESERVE_FAVORITE = 160;

// --- lock popup
inline constexpr int IDC_LOCK_MESSAGE = 27;
inline constexpr int IDC_LOCK_PASSWORD = 33;
inline constexpr int IDC_LOCK_UNLOCK = 36;
inline constexpr int IDC_LOCK_CANCEL = 37;
inline constexpr int IDC_LOCK_LOCK = 38;
inline constexpr int IDC_LOCK_HEADING = 71;
inline constexpr int IDC_LOCK_PASSWORD_LABEL = 72;
inline constexpr int IDC_LOCK_RESET = 170;

// --- settings popup
inline constexpr int IDC_SETTINGS_OK = 35;
inline constexpr int IDC_SETTINGS_CANCEL = 37;
inline constexpr int IDC_SETTINGS_PITCH_LABEL = 45;
inline constexpr int IDC_SETTINGS_TEMPO_LABEL = 46;
inline constexpr int IDC_SETTINGS_PITCH = 47;
inline constexpr int IDC_SETTINGS_TEMPO = 48;
inline constexpr int IDC_SETTINGS_VOCAL_LABEL = 49;
inline constexpr int IDC_SETTINGS_STEREO = 50;
inline constexpr int IDC_SETTINGS_LEFT = 51;
inline constexpr int IDC_SETTINGS_RIGHT = 52;
inline constexpr int IDC_SETTINGS_PITCH_DOWN = 53;
inline constexpr int IDC_SETTINGS_PITCH_UP = 54;
inline constexpr int IDC_SETTINGS_TEMPO_DOWN = 55;
inline constexpr int IDC_SETTINGS_TEMPO_UP = 56;
inline constexpr int IDC_SETTINGS_TITLE = 71;
inline constexpr int IDC_SETTINGS_ADDRESS_LABEL = 72;
inline constexpr int IDC_SETTINGS_KEYBOARD_LABEL = 73;
inline constexpr int IDC_SETTINGS_INDEX_LABEL = 74;
inline constexpr int IDC_SETTINGS_KEYBOARD_OFF = 161;
inline constexpr int IDC_SETTINGS_KEYBOARD_ON = 162;
inline constexpr int IDC_SETTINGS_INDEX_INDEX = 163;
inline constexpr int IDC_SETTINGS_INDEX_ALBUM = 164;
inline constexpr int IDC_SETTINGS_ADDRESS = 165;
// Radio groups of the settings popup.
inline constexpr unsigned kGroupVocal = 1;
inline constexpr unsigned kGroupKeyboard = 2;
inline constexpr unsigned kGroupIndex = 3;

// --- queue item popup
inline constexpr int IDC_QUEUE_DELETE = 151;
inline constexpr int IDC_QUEUE_UP = 152;
inline constexpr int IDC_QUEUE_DOWN = 153;
inline constexpr int IDC_QUEUE_CANCEL = 154;
inline constexpr int IDC_QUEUE_TOP = 173;
inline constexpr int IDC_QUEUE_BOTTOM = 174;
inline constexpr int IDC_QUEUE_TITLE = 183;  // the entry's song title, above the buttons

// --- language bar
inline constexpr int IDC_LANG_ENGLISH = 168;
inline constexpr int IDC_LANG_SIMPLIFIED = 169;
inline constexpr int IDC_LANG_TRADITIONAL = 175;

// --- keyboard: keys 190 to 242, four rows
inline constexpr int IDC_KEY_FIRST = 190;
inline constexpr int IDC_KEY_BACKSPACE = 203;
inline constexpr int IDC_KEY_ROW1_FIRST = 204;
inline constexpr int IDC_KEY_ROW1_LAST = 217;
inline constexpr int IDC_KEY_CAPS = 218;
inline constexpr int IDC_KEY_ENTER = 230;
inline constexpr int IDC_KEY_SHIFT = 231;
inline constexpr int IDC_KEY_SPACE = 242;
inline constexpr int IDC_KEY_LAST = 242;

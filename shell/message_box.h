// Every message box of the client goes through here: the start-up refusals
// and the update questions.
//
// With a display (the program installs a shower over the screen layer) the box
// is shown and the answer is the button pressed. Without one, or when the
// command line gave the answer (--answer, which automation uses so that it
// never waits for a person), the text goes to standard error and the answer is
// the one given, "no" when none was; the answer is then logged, unless the
// caller asks for no log (a refused second copy must not touch the running
// copy's log).
//
// Window thread (start-up runs there). Nothing throws.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Types and answers as the client has always numbered them.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr char kMessageBoxTitle[] = "Cuepad";

enum class MessageBoxIcon { kInformation, kWarning, kError };

// Shows a box: title, text and buttons in UTF-8; returns the index of the
// button pressed, or -1 when no box could be shown.
using MessageBoxShower =
    std::function<int(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                      int default_button, MessageBoxIcon icon)>;

// The screen's shower; empty (the default) when there is no display.
void SetMessageBoxShower(MessageBoxShower shower);
// The answer from the command line; unset: ask when a box can be shown.
void SetMessageBoxAnswer(std::optional<bool> yes);

// Shows text with the buttons of type (MB_OK or MB_YESNO, with an icon bit)
// under caption (empty: kMessageBoxTitle). Returns IDOK, IDYES or IDNO.
int AppMessageBox(std::u16string_view text, unsigned type = MB_OK, bool log = true, std::u16string_view caption = {});

// Forgets the shower and the answer (tests).
void ResetMessageBoxForTests();

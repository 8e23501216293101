/*
 * Turns a request for a message box into a shown box or a line on standard error, and gives back
 * the button's id. The shower and the preset answer are process-wide, are set beforehand, and
 * share one mutex. A preset answer keeps the box from being shown even when a shower is installed.
 */
#include "shell/message_box.h"

#include <mutex>

#include "base/log.h"
#include "platform/code_page.h"
#include "platform/standard_error.h"

namespace {

std::mutex g_mutex;
MessageBoxShower g_shower;
std::optional<bool> g_answer;

MessageBoxIcon IconOf(unsigned type) {
  // The icon sits in the second hex digit and the buttons in the lowest: 0x34 is a warning with
  // Yes and No. MB_ICONQUESTION has no case and shows as information.
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return MessageBoxIcon::kError;
    case MB_ICONWARNING:
      return MessageBoxIcon::kWarning;
    default:
      return MessageBoxIcon::kInformation;
  }
}

}  // namespace

void SetMessageBoxShower(MessageBoxShower shower) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shower = std::move(shower);
}

void SetMessageBoxAnswer(std::optional<bool> yes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answer = yes;
}

void ResetMessageBoxForTests() {
  SetMessageBoxShower({});
  SetMessageBoxAnswer(std::nullopt);
}

int AppMessageBox(std::u16string_view text, unsigned type, bool log, std::u16string_view caption) {
  MessageBoxShower shower;
  std::optional<bool> answer;
  {
    // Both are copied so that the lock is free while the box waits for a person; the setters can
    // then be called meanwhile.
    std::lock_guard<std::mutex> lock(g_mutex);
    shower = g_shower;
    answer = g_answer;
  }
  const bool yes_no = (type & 0x0F) == MB_YESNO;
  const std::string utf8 = platform::Utf16ToUtf8(text);
  const std::string title = caption.empty() ? std::string(kMessageBoxTitle) : platform::Utf16ToUtf8(caption);
  if (shower && !answer) {
    const std::vector<std::string> buttons =
        yes_no ? std::vector<std::string>{"Yes", "No"} : std::vector<std::string>{"OK"};
    const int pressed = shower(title, utf8, buttons, 0, IconOf(type));
    // A negative index falls through to standard error, where a yes/no question counts as no,
    // since no answer was preset on this path.
    if (pressed >= 0) {
      if (!yes_no) return IDOK;
      return pressed == 0 ? IDYES : IDNO;
    }
  }
  const bool yes = answer.value_or(false);
  std::string out = title + ": " + utf8 + "\n";
  if (yes_no) out += std::string("  (answer from --answer: ") + (yes ? "yes" : "no") + ")\n";
  platform::WriteStandardError(out);
  if (!yes_no) {
    if (log) Log("MessageBox \"%s\": OK\n", utf8.c_str());
    return IDOK;
  }
  if (log) Log("MessageBox \"%s\": %s (answer from the command line)\n", utf8.c_str(), yes ? "Yes" : "No");
  return yes ? IDYES : IDNO;
}

/*
 * Turns an automation script into steps and plays them against the running screen.
 * ParseAutomationScript reads the text to its end or to the first bad line, checking words and
 * numbers there, so the runner meets commands and arguments already decoded. The runner then walks
 * the list through Advance, called once a frame: it starts a step, hands it to Run, and comes back
 * to the same step in later frames until Run says it is over. The runner reaches the screen, the
 * log and the clock through its IAutomationTarget. Input steps and wait-file set a count of settle
 * frames, which Advance uses up before the next step starts.
 */
#include "ui/automation.h"

#include <cctype>
#include <charconv>

#include "base/log.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "ui/gfx/press_hold.h"

namespace {

// The number must fill the whole of s: an empty word, a leading "+", a blank or a value too big
// for int gives false, while a minus sign is taken, so callers that need no negatives check for
// them. *out can change on failure too: "12ab" stores 12 and returns false.
bool ParseInt(std::string_view s, int* out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end;
}

// A carriage return is cut at the end but not at the front, which lets scripts with CRLF line ends
// parse like others.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word; s keeps the rest with its spaces.
std::string_view TakeWord(std::string_view* s) {
  *s = TrimView(*s);
  std::size_t n = 0;
  while (n < s->size() && (*s)[n] != ' ' && (*s)[n] != '\t') ++n;
  std::string_view word = s->substr(0, n);
  s->remove_prefix(n);
  // Taking away a single blank keeps further ones as part of the text: "type  hi" with two blanks
  // leaves " hi" to be typed.
  if (!s->empty()) s->remove_prefix(1);  // one separating blank
  return word;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower takes values of unsigned char; without the casts a byte above 127 could reach it as
    // a negative number.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct NamedKey {
  const char* name;
  int key;
};
constexpr NamedKey kKeyNames[] = {
    {"Enter", gfx::VK_RETURN},     {"Return", gfx::VK_RETURN}, {"Escape", gfx::VK_ESCAPE},
    {"Esc", gfx::VK_ESCAPE},       {"Tab", gfx::VK_TAB},       {"Backspace", gfx::VK_BACK},
    {"Delete", gfx::VK_DELETE},    {"Space", gfx::VK_SPACE},   {"Left", gfx::VK_LEFT},
    {"Right", gfx::VK_RIGHT},      {"Up", gfx::VK_UP},         {"Down", gfx::VK_DOWN},
    {"Home", gfx::VK_HOME},        {"End", gfx::VK_END},       {"PageUp", gfx::VK_PRIOR},
    {"PageDown", gfx::VK_NEXT},    {"Pause", gfx::VK_PAUSE},   {"Insert", gfx::VK_INSERT},
    {"CapsLock", gfx::VK_CAPITAL},
};

}  // namespace

// Peels modifiers off the front up to the last usable "+", then looks the remaining name up as a
// named key, a letter or digit, and a function key, in that order. *mods is reset first and may
// hold bits already when the result is false, so both outputs count only on true.
bool ParseAutomationKey(std::string_view name, int* key, unsigned* mods) {
  *mods = 0;
  for (;;) {
    const std::size_t plus = name.find('+');
    // A "+" at the very end is not taken as a separator: "Ctrl+" stays whole, matches no key and
    // is refused.
    if (plus == std::string_view::npos || plus + 1 >= name.size()) break;
    const std::string_view mod = name.substr(0, plus);
    if (EqualNoCase(mod, "Shift")) {
      *mods |= gfx::kModShift;
    } else if (EqualNoCase(mod, "Ctrl") || EqualNoCase(mod, "Control")) {
      *mods |= gfx::kModCtrl;
    } else if (EqualNoCase(mod, "Alt")) {
      *mods |= gfx::kModAlt;
    } else {
      return false;
    }
    name.remove_prefix(plus + 1);
  }
  for (const NamedKey& k : kKeyNames) {
    if (EqualNoCase(name, k.name)) {
      *key = k.key;
      return true;
    }
  }
  // The key code is the upper-case character, so "a" and "A" give the same key and neither adds
  // Shift. A lone "F" ends here as a letter, before the function keys are tried.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    *key = std::toupper(static_cast<unsigned char>(name[0]));
    return true;
  }
  int f = 0;
  // "F5" gives 5 and so VK_F1 + 4; "F0" and "F13" fall outside the range and are unknown.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && ParseInt(name.substr(1), &f) && f >= 1 && f <= 12) {
    *key = gfx::VK_F1 + f - 1;
    return true;
  }
  return false;
}

// On failure *steps still holds the steps read before the bad line, so a caller must go by the
// result and not by the list.
bool ParseAutomationScript(std::string_view script, std::vector<AutomationStep>* steps, std::string* error) {
  steps->clear();
  int line_no = 0;
  while (!script.empty()) {
    const std::size_t nl = script.find('\n');
    std::string_view raw = script.substr(0, nl);
    // The last line may lack its newline: nl is then npos, substr has taken the whole rest, and
    // the script is emptied to end the loop.
    script.remove_prefix(nl == std::string_view::npos ? script.size() : nl + 1);
    // Blank and comment lines count too, so the number in errors and in the log is the one an
    // editor shows.
    ++line_no;
    std::string_view line = TrimView(raw);
    if (line.empty() || line.front() == '#') continue;

    AutomationStep st;
    st.line = line_no;
    st.source = std::string(line);
    std::string_view rest = line;
    const std::string_view cmd = TakeWord(&rest);
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(line_no) + ": " + why + " (" + std::string(line) + ")";
      return false;
    };
    auto word = [&]() { return TakeWord(&rest); };

    if (cmd == "tap" || cmd == "hold") {
      st.command = cmd == "tap" ? AutomationCommand::kTap : AutomationCommand::kHold;
      st.dialog = std::string(word());
      // A missing ID arrives as an empty word, which ParseInt refuses. Words after the ID are not
      // looked at.
      if (st.dialog.empty() || !ParseInt(word(), &st.id)) return fail(std::string(cmd) + " takes DIALOG ID");
    } else if (cmd == "press") {
      st.command = AutomationCommand::kPress;
      if (!ParseInt(word(), &st.x) || !ParseInt(word(), &st.y)) return fail("press takes X Y");
    } else if (cmd == "type" || cmd == "compose") {
      st.command = cmd == "type" ? AutomationCommand::kType : AutomationCommand::kCompose;
      std::string_view text = rest;
      while (!text.empty() && (text.back() == '\r')) text.remove_suffix(1);
      if (st.command == AutomationCommand::kType && text.empty()) return fail("type takes TEXT");
      st.text = platform::Utf8ToUtf16(text);
    } else if (cmd == "key") {
      const std::string_view name = word();
      if (!ParseAutomationKey(name, &st.key, &st.mods)) return fail("unknown key");
      st.command = AutomationCommand::kKey;
    } else if (cmd == "wait") {
      st.command = AutomationCommand::kWait;
      int ms = 0;
      if (!ParseInt(word(), &ms) || ms < 0) return fail("wait takes MS");
      st.ms = static_cast<std::uint32_t>(ms);
    } else if (cmd == "wait-log" || cmd == "wait-log-new") {
      st.command = cmd == "wait-log" ? AutomationCommand::kWaitLog : AutomationCommand::kWaitLogNew;
      st.ms = kWaitLogDefaultMs;
      std::string_view r = TrimView(rest);
      std::string_view text;
      // Quotes settle where the text ends. In wait-log "took 20" 5000 the text is took 20 and the
      // limit 5000; without the quotes, wait-log took 20 waits 20 ms for took. Blanks inside the
      // quotes are kept.
      if (!r.empty() && r.front() == '"') {
        const std::size_t close = r.find('"', 1);
        if (close == std::string_view::npos) return fail("unclosed quote");
        text = r.substr(1, close - 1);
        r = TrimView(r.substr(close + 1));
        if (!r.empty()) {
          int ms = 0;
          if (!ParseInt(r, &ms) || ms < 0) return fail(std::string(cmd) + " takes TEXT [MS]");
          st.ms = static_cast<std::uint32_t>(ms);
        }
      } else {
        text = r;
        const std::size_t sp = r.find_last_of(" \t");
        int ms = 0;
        // The last word is the limit only if it is a whole number from 0 up and a blank stands
        // before it. So "wait-log 500" looks for the text 500 with the default limit, and "took
        // -5" stays text in full.
        if (sp != std::string_view::npos && ParseInt(r.substr(sp + 1), &ms) && ms >= 0) {
          text = TrimView(r.substr(0, sp));
          st.ms = static_cast<std::uint32_t>(ms);
        }
      }
      if (text.empty()) return fail(std::string(cmd) + " takes TEXT [MS]");
      st.text = platform::Utf8ToUtf16(text);
    } else if (cmd == "wait-file") {
      st.command = AutomationCommand::kWaitFile;
      st.ms = kWaitFileDefaultMs;
      std::string_view r = TrimView(rest);
      const std::size_t sp = r.find_last_of(" \t");
      int ms = 0;
      // The same rule as for unquoted wait-log text: a file name may hold blanks, but a last word
      // that is a number is read as the limit.
      if (sp != std::string_view::npos && ParseInt(r.substr(sp + 1), &ms) && ms >= 0) {
        r = TrimView(r.substr(0, sp));
        st.ms = static_cast<std::uint32_t>(ms);
      }
      if (r.empty()) return fail("wait-file takes FILE [MS]");
      st.path = std::string(r);
    } else if (cmd == "dump" || cmd == "screenshot") {
      st.command = cmd == "dump" ? AutomationCommand::kDump : AutomationCommand::kScreenshot;
      st.path = std::string(TrimView(rest));
      if (st.path.empty()) return fail(std::string(cmd) + " takes FILE");
    } else {
      return fail("unknown command");
    }
    steps->push_back(std::move(st));
  }
  return true;
}

namespace {

// The runner's own lines, which quote the scripts' texts.
constexpr std::string_view kRunnerLogMark = "Automation: line ";

// Whether a line of the log other than the runner's own holds text: a
// wait-log must not find its text in the line that announces it.
bool LogHolds(std::string_view log, std::string_view text) {
  // Goes on after a match in one of the runner's lines, since the same text may stand in a genuine
  // line further on.
  for (std::size_t at = log.find(text); at != std::string_view::npos; at = log.find(text, at + 1)) {
    const std::size_t start = log.rfind('\n', at);
    // Cuts out the line around the match. In "a\nbc ok\n" the text "ok" is at 5, the newline
    // before it at 1 and the one after it at 7, so the line is the 5 characters from 2, "bc ok".
    const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
    const std::size_t end = log.find('\n', at);
    const std::string_view line = log.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    if (line.find(kRunnerLogMark) == std::string_view::npos) return true;
  }
  return false;
}

// A new command that injects input has to be listed here: the default is false, and wait-log-new
// would then accept lines logged before that input.
bool GivesInput(AutomationCommand command) {
  switch (command) {
    case AutomationCommand::kTap:
    case AutomationCommand::kHold:
    case AutomationCommand::kPress:
    case AutomationCommand::kType:
    case AutomationCommand::kCompose:
    case AutomationCommand::kKey:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The target is kept as a plain pointer and not owned; it must live as long as the runner is
// advanced.
CAutomationRunner::CAutomationRunner(std::vector<AutomationStep> steps, IAutomationTarget* target)
    : m_steps(std::move(steps)), m_target(target) {}

// Counts and logs, but does not move the script on: callers return true from Run for that. The
// logged line starts with kRunnerLogMark, which keeps LogHolds from matching the script text
// quoted in it.
void CAutomationRunner::Fail(const AutomationStep& step, const std::string& why) {
  ++m_failures;
  Log("Automation: line %d failed: %s: %s\n", step.line, step.source.c_str(), why.c_str());
}

bool CAutomationRunner::Advance(std::uint32_t now) {
  while (!Finished()) {
    // With a count of 2, the call that ran the input step takes it to 1 and returns, the next call
    // takes it to 0, and the call after that starts the next step.
    if (m_settleFrames > 0) {
      --m_settleFrames;
      return true;
    }
    const AutomationStep& step = m_steps[m_next];
    if (!m_started) {
      // A step that follows a slow one in the same turn (a screenshot can
      // take most of a second) starts at the time it really starts.
      m_target->Clock(&now);
      m_started = true;
      m_stepStart = now;
      ++m_stepsRun;
      // Logged before the mark below is taken, so the mark lies behind this announcement.
      Log("Automation: line %d: %s\n", step.line, step.source.c_str());
      // An input step marks the log: what wait-log-new looks at starts there.
      if (GivesInput(step.command)) m_inputLogMark = m_target->LogText().size();
    }
    // Not over yet: m_started stays set, so the next frame resumes this step with its old start
    // time and does not log or count it again.
    if (!Run(step, now)) return true;
    m_started = false;
    ++m_next;
  }
  return false;
}

bool CAutomationRunner::Run(const AutomationStep& step, std::uint32_t now) {
  // Unsigned subtraction stays right when the clock wraps: a start of 4294967291 and a now of 5
  // give 10. In the call that starts a step it is 0.
  const std::uint32_t waited = now - m_stepStart;
  auto touch = [this](int x, int y) {
    gfx::InputEvent down = gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, x, y);
    down.from_touch = true;
    gfx::InputEvent up = down;
    up.type = gfx::InputType::kMouseUp;
    gfx::InputEvent move = down;
    move.type = gfx::InputType::kMouseMove;
    move.button = gfx::MouseButton::kNone;
    // The move goes first and carries no button, so the pointer is at the spot before the press
    // arrives there.
    m_target->Inject(move);
    m_target->Inject(down);
    m_target->Inject(up);
    m_settleFrames = kInputSettleFrames;
  };
  std::string why;
  switch (step.command) {
    case AutomationCommand::kTap: {
      gfx::Point c;
      if (!m_target->ControlCentre(step.dialog, step.id, &c, &why)) {
        Fail(step, why);
        return true;
      }
      touch(c.x, c.y);
      return true;
    }
    case AutomationCommand::kHold: {
      gfx::Point c;
      if (!m_target->ControlCentre(step.dialog, step.id, &c, &why)) {
        Fail(step, why);
        return true;
      }
      gfx::InputEvent e = gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, c.x, c.y);
      e.from_touch = true;
      // The press goes out once, in the step's first call. m_holding guards against a second press
      // when the next frame brings the same clock value and waited is still 0.
      if (waited == 0 && m_settleFrames == 0 && !m_holding) {
        m_holding = true;
        m_target->Inject(e);
        return false;
      }
      if (waited < gfx::PressHoldDetector::kHoldMs + kHoldExtraMs) return false;
      m_holding = false;
      e.type = gfx::InputType::kMouseUp;
      m_target->Inject(e);
      m_settleFrames = kInputSettleFrames;
      return true;
    }
    case AutomationCommand::kPress:
      touch(step.x, step.y);
      return true;
    case AutomationCommand::kType:
      m_target->Inject(gfx::TextEvent(step.text));
      m_settleFrames = kInputSettleFrames;
      return true;
    case AutomationCommand::kCompose: {
      gfx::InputEvent e;
      e.type = gfx::InputType::kTextEditing;
      e.text = step.text;
      // Puts the cursor behind the composition, counted in UTF-16 units.
      e.cursor = static_cast<int>(step.text.size());
      m_target->Inject(e);
      m_settleFrames = kInputSettleFrames;
      return true;
    }
    case AutomationCommand::kKey:
      m_target->Inject(gfx::KeyEvent(step.key, true, step.mods));
      m_target->Inject(gfx::KeyEvent(step.key, false, step.mods));
      m_settleFrames = kInputSettleFrames;
      return true;
    case AutomationCommand::kWait:
      // "wait 0" is over in its first call, and the next step can start in the same frame.
      return waited >= step.ms;
    case AutomationCommand::kWaitLog:
    case AutomationCommand::kWaitLogNew: {
      const std::string log = m_target->LogText();
      std::string_view looked_at = log;
      // A log started anew since the mark is new from its start.
      if (step.command == AutomationCommand::kWaitLogNew && m_inputLogMark <= log.size()) {
        looked_at.remove_prefix(m_inputLogMark);
      }
      // The log is searched before the time limit is checked, so a line that arrives in the last
      // frame still counts and a limit of 0 gives one look.
      if (LogHolds(looked_at, platform::Utf16ToUtf8(step.text))) return true;
      if (waited >= step.ms) {
        Fail(step, "not in the log after " + std::to_string(step.ms) + " ms");
        return true;
      }
      return false;
    }
    case AutomationCommand::kWaitFile:
      if (platform::CurrentEnv()->Exists(step.path)) {
        // The input sent before the go-ahead is in the window's queue: it is
        // taken and routed in the frames to come.
        m_settleFrames = kInputSettleFrames;
        return true;
      }
      if (waited >= step.ms) {
        Fail(step, "no such file after " + std::to_string(step.ms) + " ms");
        return true;
      }
      return false;
    case AutomationCommand::kDump:
      if (!m_target->Dump(step.path, &why)) Fail(step, why);
      return true;
    case AutomationCommand::kScreenshot:
      if (!m_target->Screenshot(step.path, &why)) Fail(step, why);
      return true;
  }
  return true;
}

// The disc recorder's status on the write page: the recorder tool in the
// program folder ("cuepad-recorder") closes the chosen recorder's tray and
// lists the recorders when the view starts; the write page then shows, in the
// list panel's search box, the chosen recorder's name and whether a disc is in
// it and how many entries its root holds.
//
// The tool runs with the console runner, off the window thread: the view's
// start asks for the tray and the list (CloseTray, ListRecorders), a worker
// runs the two, each with the time limit "RecorderTimeLimitSeconds" (default
// 10 s), and hands the list to the window thread when it arrives. A tool that
// hangs therefore never holds up the screen; until the list is in, the status
// is unknown and the search box stays empty. A write page shown meanwhile gets
// the status when the list arrives, while the list panel still shows and its
// search box is still empty.
//
// The recorder list is filled once and never refreshed: a recorder attached
// later is seen at the next start.
//
// Window thread, except the worker inside.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/app_settings.h"
#include "ui/view_parts.h"

class ConsoleRunner;
class CSonglistView;
class IWindowThreadPost;

inline constexpr char kRecorderProgramName[] = "cuepad-recorder";
inline constexpr char16_t kRecorderListArguments[] = u"-list";
inline constexpr char16_t kRecorderTrayArgumentsFormat[] = u"-drive %d -inject";
inline constexpr char16_t kRecorderLinePrefix[] = u"Recorder ";
inline constexpr char16_t kDiscStateNoDisc[] = u"No Disc";
inline constexpr char16_t kDiscStateMedia[] = u"CD Media";
inline constexpr char16_t kDiscStateFilesFormat[] = u"CD Media %d File(s).";
inline constexpr char16_t kDiscStatusSeparator[] = u" - ";

namespace settings {
inline constexpr IntSetting kRecorderTimeLimitSeconds{kSettingsSection, "RecorderTimeLimitSeconds", 10};
}  // namespace settings

// The recorder lines of a "-list" output: those whose first nine characters
// are exactly "Recorder ", right-trimmed of white space, in order.
std::vector<std::u16string> RecorderLines(const std::vector<std::u16string>& output_lines);

// The two parts of the status line of one recorder line. The name: the text
// after the first ':' (the whole line without one) cut before its first ','
// (empty without one). The state: "CD Media" when the text after the last ']'
// (the whole line without one) holds '(', else "No Disc"; for "CD Media", the
// folder between the line's first '(' and the next ')' is listed, and when it
// holds entries ("." and ".." not counted) the state is "CD Media N File(s).".
struct DiscStatus {
  std::u16string name;
  std::u16string state;
};
DiscStatus ReadDiscStatus(std::u16string_view recorder_line);

// The time limit of one run of the tool, in milliseconds, from the settings
// (below 1 s: the default).
int RecorderTimeLimitMs();

class CRecorderStatus : public IViewRecorder {
 public:
  // post: where the list is handed to the window thread. recorder_index: the
  // chosen recorder (the frame's; read on the window thread).
  CRecorderStatus(IWindowThreadPost* post, const int* recorder_index);
  // Ends a run under way and waits for the worker.
  ~CRecorderStatus() override;
  CRecorderStatus(const CRecorderStatus&) = delete;
  CRecorderStatus& operator=(const CRecorderStatus&) = delete;

  // IViewRecorder: each queues its run of the tool for the worker.
  void CloseTray() override;
  void ListRecorders() override;
  std::size_t RecorderCount() const override { return m_listed ? m_recorders.size() : 0; }

  // True once the list arrived (an empty one too).
  bool Listed() const { return m_listed; }
  const std::vector<std::u16string>& recorders() const { return m_recorders; }
  int recorder_index() const { return *m_recorderIndex; }

  // The parts of the status line last shown.
  std::u16string m_recorderName;
  std::u16string m_discState;

  // Called by ShowDiscStatus while the list is not in; the next arrival
  // calls it back.
  void ShowWhenListed(CSonglistView* view) { m_pendingView = view; }

 private:
  struct Job {
    bool list = false;  // else the tray
    int recorder_index = 0;
    int time_limit_ms = 0;
  };
  void Queue(bool list);
  void WorkerLoop();
  void OnListed(std::vector<std::u16string> recorders);

  IWindowThreadPost* m_post;
  const int* m_recorderIndex;
  std::vector<std::u16string> m_recorders;
  bool m_listed = false;
  CSonglistView* m_pendingView = nullptr;
  // Lets a posted hand-over know whether this object still exists.
  std::shared_ptr<CRecorderStatus*> m_self;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;              // guarded by m_mutex
  bool m_stopping = false;             // guarded by m_mutex
  ConsoleRunner* m_running = nullptr;  // guarded by m_mutex
  std::thread m_worker;
};

// Recomputes the status line of the chosen recorder and puts it into the
// search box of the list panel: "name - state", or nothing when there is no
// recorder (or its list has not arrived yet, see above).
void ShowDiscStatus(CSonglistView& view);

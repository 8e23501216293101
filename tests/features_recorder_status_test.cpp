// The disc recorder's status through fake recorder tools (scripts in the
// program folder that print chosen lines), inside the real application
// object and frame with the view on the null device: what reaches the list
// panel's search box, the tool's two runs, and a tool that never ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "features/helpers/recorder_status.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "shell/songpick_app.h"
#include "tests/support/null_screen_app.h"
#include "tests/support/shell_sandbox.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

using test_support::ShellSandbox;

class RecorderStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env()->CreateFolder(sandbox.dir().Join("data"));
    env()->CreateFolder(sandbox.dir().Join("run"));
    env()->CreateFolder(sandbox.dir().Join("disc"));
  }
  // Some tests call this themselves and the framework calls it again at the end. The check and the
  // reset make the second call do nothing. Afterwards view, recorder and null_surface point at
  // objects that are gone until Start sets them again.
  void TearDown() override {
    if (app) app->ExitInstance();
    app.reset();
  }

  static platform::Env* env() { return platform::DefaultEnv(); }
  std::string Tool() const { return sandbox.program_folder() + "/cuepad-recorder"; }
  std::string Root() const { return sandbox.dir().Join("disc"); }

  // The fake tool: notes its arguments, then runs body.
  void WriteTool(const std::string& body) {
    // Each run adds one line with its arguments to the calls file before the body starts, so even
    // a body that never ends leaves a trace.
    const std::string script = "#!/bin/sh\necho \"$*\" >> '" + sandbox.dir().Join("calls") + "'\n" + body + "\n";
    ASSERT_TRUE(env()->WriteFileAtomic(Tool(), script));
    // The file is written as plain data and has to be made executable before it can be run as a
    // program.
    ASSERT_EQ(chmod(Tool().c_str(), 0755), 0);
  }
  // The fake tool printing these lines for "-list".
  void WriteListingTool(const std::string& lines) {
    // The text is printed through %s, so percent signs and backslashes in it stay as they are. It
    // sits in single quotes and must not contain one. The final exit lets the runs without -list
    // succeed too.
    WriteTool("[ \"$1\" = -list ] && printf '%s' '" + lines + "'\nexit 0");
  }

  void Start() {
    test_support::NullScreenApp started =
        test_support::StartNullScreenApp(sandbox.dir().Join("run"), {}, [this](CMainFrame* frame) {
          ViewParts parts;
          // The parts take ownership of the status object, so its plain pointer is kept before the
          // move.
          auto status = std::make_unique<CRecorderStatus>(frame, &frame->m_recorderIndex);
          recorder = status.get();
          parts.recorder = std::move(status);
          return parts;
        });
    ASSERT_NE(started.app, nullptr);
    app = std::move(started.app);
    view = started.view;
    null_surface = started.surface;
  }

  bool WaitForList(int timeout_ms = 60000) {
    return app->loop().RunUntil([this] { return recorder->Listed(); }, timeout_ms);
  }

  std::u16string SearchBox() { return view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)->GetText(); }

  // As long as the tool has not run there is no file and the text stays empty, which the test of
  // the endless tool waits on.
  std::string Calls() {
    std::string text;
    env()->ReadFile(sandbox.dir().Join("calls"), &text);
    return text;
  }

  ShellSandbox sandbox;
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CRecorderStatus* recorder = nullptr;
  CNullSurface* null_surface = nullptr;
};

TEST_F(RecorderStatusTest, StatusLineFromTheChosenRecorder) {
  struct Case {
    const char* what;
    std::string lines;
    int root_files;  // entries put in the disc's root; -1: no root folder
    std::u16string shown;
  };
  const std::string root = Root();
  // The name is what stands between ':' and ',', and the state is the last pair of brackets: in
  // the first line [tray] is passed over for [no disc], and (x) is no folder because it comes
  // before the last ']'. A count is shown only for a folder that can be listed and has entries.
  const Case cases[] = {
      {"'(' only before the last ']'", "Recorder 0:Drive A, /dev/sr0 [tray] (x) [no disc] free\n", 0,
       u"Drive A - No Disc"},
      {"one entry in the root", "Recorder 0:Drive A, /dev/sr0 [disc] (" + root + ")\n", 1,
       u"Drive A - CD Media 1 File(s)."},
      {"three entries", "Recorder 0:Drive A, /dev/sr0 [disc] (" + root + ")\n", 3, u"Drive A - CD Media 3 File(s)."},
      {"an empty root", "Recorder 0:Drive A, /dev/sr0 [disc] (" + root + ")\n", 0, u"Drive A - CD Media"},
      {"a root that cannot be listed", "Recorder 0:Drive A, /dev/sr0 [disc] (" + root + "/gone)\n", -1,
       u"Drive A - CD Media"},
      {"not mounted", "Recorder 0:Drive A, /dev/sr0 [disc] ()\n", 0, u"Drive A - CD Media"},
      {"two recorders: the first",
       "noise\r\nRecorder 0:First, /dev/sr0 [no disc]\r\nRecorder 1:Second, /dev/sr1 [disc] ()\r\n", 0,
       u"First - No Disc"},
      {"no ':' and no ','", "Recorder zero [no disc]\n", 0, u" - No Disc"},
      {"no recorder: small letters, no blank", "recorder 0:A, x [disc] ()\nRecorder0:B, y [disc] ()\n", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the case before would be counted again: the three songs would turn the empty root
    // after them into "3 File(s).".
    env()->DeleteFolderTree(root, false);
    for (int i = 0; i < c.root_files; ++i) {
      ASSERT_TRUE(env()->WriteFileAtomic(root + "/song" + std::to_string(i) + ".mp3", "x"));
    }
    WriteListingTool(c.lines);
    Start();
    ASSERT_TRUE(WaitForList());
    ShowDiscStatus(*view);
    EXPECT_EQ(platform::Utf16ToUtf8(SearchBox()), platform::Utf16ToUtf8(c.shown));
    for (const std::u16string& line : recorder->recorders()) {
      EXPECT_NE(line.back(), u'\r') << "right-trimmed";
    }
    // The application is ended in every round, so the next Start runs the newly written tool with
    // a fresh status object.
    TearDown();
  }
}

TEST_F(RecorderStatusTest, TrayFirstThenTheListWithTheChosenDrive) {
  WriteListingTool("Recorder 0:Drive A, /dev/sr0 [no disc]  \r\n");
  Start();
  ASSERT_TRUE(WaitForList());
  // The tray run has to come first and to be over before the list is asked for. The 0 is the
  // chosen recorder's index.
  EXPECT_EQ(Calls(), "-drive 0 -inject\n-list\n");
  EXPECT_EQ(recorder->recorders(), std::vector<std::u16string>{u"Recorder 0:Drive A, /dev/sr0 [no disc]"});
  // Anything that wrote the search box meanwhile is replaced.
  view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)->SetText(u"typed");
  ShowDiscStatus(*view);
  EXPECT_EQ(SearchBox(), u"Drive A - No Disc");
  EXPECT_EQ(recorder->m_recorderName, u"Drive A");
  EXPECT_EQ(recorder->m_discState, u"No Disc");
}

TEST_F(RecorderStatusTest, MissingToolLeavesTheSearchBoxEmpty) {
  Start();
  // The wait ends although nothing could be run: a missing tool counts as an empty list.
  ASSERT_TRUE(WaitForList());
  EXPECT_TRUE(recorder->recorders().empty());
  view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)->SetText(u"typed");
  ShowDiscStatus(*view);
  EXPECT_EQ(SearchBox(), u"");
}

TEST_F(RecorderStatusTest, StatusAskedBeforeTheListArrivesIsShownWhenItDoes) {
  // The list comes once the test lets it (the file "go"), so that the status
  // is surely asked first however long the start takes.
  WriteSetting(settings::kRecorderTimeLimitSeconds, 3600);
  const std::string go = sandbox.dir().Join("go");
  WriteTool("[ \"$1\" = -list ] || exit 0\nwhile [ ! -e '" + go +
            "' ]; do /usr/bin/sleep 0.05; done\nprintf 'Recorder 0:Late, /dev/sr0 [no disc]\\n'");
  Start();
  view->m_screen.listPanel.SetVisible(true);
  ShowDiscStatus(*view);
  EXPECT_EQ(SearchBox(), u"");
  ASSERT_TRUE(env()->WriteFileAtomic(go, ""));
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(SearchBox(), u"Late - No Disc");
}

TEST_F(RecorderStatusTest, ToolThatNeverEndsDelaysNeitherTheFirstFrameNorTheEnd) {
  // A time limit far beyond the test: the run is still under way at the end
  // below however slowly the machine gets there, never just timed out.
  WriteSetting(settings::kRecorderTimeLimitSeconds, 3600);
  WriteTool("exec /usr/bin/sleep 300.5");
  Start();
  const int before = null_surface->device().presents();
  for (int i = 0; i < 4; ++i) app->OnIdle();
  EXPECT_GT(null_surface->device().presents(), before);
  EXPECT_FALSE(recorder->Listed());
  ShowDiscStatus(*view);
  EXPECT_EQ(SearchBox(), u"");
  // The tool has been started (it notes its arguments first): the end below
  // finds a run under way, however slowly the machine got there.
  ASSERT_TRUE(app->loop().RunUntil([this] { return !Calls().empty(); }, 30000));
  EXPECT_FALSE(recorder->Listed());
  const auto end = std::chrono::steady_clock::now();
  TearDown();  // the run under way is ended, not waited for
  // Waiting for the tool would take its whole 300 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(60));
  EXPECT_NE(sandbox.LogText().find("command : cancelled : " + Tool() + " -drive 0 -inject"), std::string::npos)
      << sandbox.LogText();
  EXPECT_EQ(sandbox.LogText().find("Recorder: the list took too long"), std::string::npos);
}

TEST_F(RecorderStatusTest, TimeLimitComesFromTheSettings) {
  struct Case {
    int seconds, ms;
  };
  for (const Case& c : {Case{0, 10000}, Case{-3, 10000}, Case{2, 2000}}) {
    WriteSetting(settings::kRecorderTimeLimitSeconds, c.seconds);
    EXPECT_EQ(RecorderTimeLimitMs(), c.ms) << c.seconds;
  }
  WriteSetting(settings::kRecorderTimeLimitSeconds, 1);
  WriteTool("exec /usr/bin/sleep 45.75");
  Start();
  // Both runs end at their second, however long the wait for them is.
  ASSERT_TRUE(WaitForList(60000));
  EXPECT_TRUE(recorder->recorders().empty());
  EXPECT_NE(sandbox.LogText().find("Recorder: the list took too long"), std::string::npos);
}

}  // namespace

// The player controls, the mixer panel and the screen lock on the touch view
// (null device) inside the real application and frame, the link on a fake
// socket that records every packet: the level texts, the commands each change
// sends, the mute memory, the panel's marks, the masked code entry and Lock,
// Unlock and Reset. The pure rules are checked by tables first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/app_settings.h"
#include "features/feature_parts.h"
#include "features/mixer/mixer_panel.h"
#include "features/mixer/player_controls.h"
#include "features/lock/screen_lock.h"
#include "link/link_state.h"
#include "link/packet_header.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "shell/songpick_app.h"
#include "tests/support/link_fakes.h"
#include "tests/support/shell_sandbox.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/view_surface.h"

namespace {

using Command = std::pair<int, int>;  // command, argument

// Balance (format 1) is told by its distance from the centre at 20, 5 % a step: 12 is 8 below, so
// "R 40%". Pitch (18) is centred on 7, so 4 reads "b3". The decibel rows count half decibels, so
// 12 reads "+6.0dB", and format 14 counts tenths of a millisecond.
TEST(MixerRulesTest, LevelTextsOfBothMixers) {
  struct Case {
    bool thirty_one;
    int format, level;
    std::u16string text;
  };
  // "Mute" is an exact match with the format's own mute level, not a floor: format 5 mutes at -41,
  // yet -51 there still reads "-25.5dB", while -51 is "Mute" for format 3. A level or format
  // without a text gives an empty string.
  const Case cases[] = {
      {false, 1, 12, u"R 40%"},   {false, 1, 20, u"LR100%"},   {false, 1, 28, u"L 40%"},  {false, 1, 0, u"R 100%"},
      {false, 18, 4, u"b3"},      {false, 18, 7, u" 0"},       {false, 18, 9, u"#2"},     {false, 0, -61, u"Mute"},
      {false, 0, -10, u"-5.0dB"}, {false, 13, 0, u"+0.0dB"},   {false, 3, -51, u"Mute"},  {false, 11, 12, u"+6.0dB"},
      {false, 5, -41, u"Mute"},   {false, 5, -51, u"-25.5dB"}, {false, 14, 5, u"+0.5ms"}, {false, 19, 1, u"IN1"},
      {false, 19, 3, u""},        {false, 20, 5, u""},         {true, 0, 0, u"Mute"},     {true, 14, 55, u"55 %"},
      {true, 24, 55, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MixerLevelText(c.thirty_one, c.format, c.level), c.text) << c.format << " " << c.level;
  }
  // Formats with no silent end use their neutral level as the mute level, such as the centre 20
  // for balance and 7 for pitch.
  const std::pair<int, int> mutes[] = {{0, -61},  {1, 20}, {3, -51}, {9, -51}, {5, -41},
                                       {13, -61}, {15, 0}, {18, 7},  {19, 0}};
  for (auto [format, level] : mutes) EXPECT_EQ(MuteLevel(false, format), level) << format;
  EXPECT_EQ(MuteLevel(true, 4), 0);
}

// On the 19-channel mixer a set level sends how far it moved, and the command number carries the
// direction. The 31-level mixer sends the target itself, so 100 to 40 gives the argument 40, not
// 60.
TEST(MixerRulesTest, LevelCommandsBySourceAndMixer) {
  const MixerChannel& master = MixerTable(false)[0];
  const MixerChannel& balance = MixerTable(false)[1];
  const MixerChannel& pitch = MixerTable(false)[18];
  const MixerChannel& mic5 = MixerTable(true)[14];
  struct Case {
    bool thirty_one;
    const MixerChannel* c;
    int from, to;
    LevelSource source;
    bool sent;
    Command command;
  };
  // Master from -10 to -61 is 51 steps down, so 0x210 with 51. The "-" and "+" sources send
  // argument 0 instead of a distance. Pitch is the exception for a set level: 4 to 9 carries 1,
  // not 5. An unchanged level sends nothing.
  const Case cases[] = {
      {false, &master, -10, -61, LevelSource::kSet, true, {0x210, 51}},
      {false, &master, -61, -10, LevelSource::kSet, true, {0x211, 51}},
      {false, &master, -10, -10, LevelSource::kSet, false, {}},
      {false, &master, -10, -11, LevelSource::kMinus, true, {0x210, 0}},
      {false, &master, -10, -9, LevelSource::kPlus, true, {0x211, 0}},
      // Balance: up is C + 1 whichever side of the centre it starts on.
      {false, &balance, 12, 20, LevelSource::kSet, true, {0x245, 8}},
      {false, &balance, 28, 20, LevelSource::kSet, true, {0x244, 8}},
      {false, &balance, 12, 15, LevelSource::kSet, true, {0x245, 3}},
      {false, &pitch, 4, 9, LevelSource::kSet, true, {0x259, 1}},
      {false, &pitch, 9, 8, LevelSource::kMinus, true, {0x258, 0}},
      {true, &mic5, 100, 40, LevelSource::kSet, true, {0x294, 40}},
  };
  for (const Case& c : cases) {
    LevelCommand out;
    // The result says whether there is a command at all. The assertion stops the test on a
    // mismatch, because the fields of out mean nothing when no command was produced.
    ASSERT_EQ(LevelChangeCommand(c.thirty_one, *c.c, c.from, c.to, c.source, &out), c.sent) << c.from << "->" << c.to;
    if (c.sent) {
      EXPECT_EQ(Command(out.command, out.argument), c.command) << c.from << "->" << c.to;
    }
  }
}

// The digit check comes before the comparison: "12a4" is as long as the code but is reported as
// not numeric. A prefix of the code, and the code with a digit added, are both invalid.
TEST(LockRulesTest, CodeCheckAndTheHiddenEntryFollowEveryEdit) {
  EXPECT_EQ(CheckLockCode(u"12a4", u"4321"), LockCheck::kNotNumeric);
  EXPECT_EQ(CheckLockCode(u"432", u"4321"), LockCheck::kInvalid);
  EXPECT_EQ(CheckLockCode(u"43210", u"4321"), LockCheck::kInvalid);
  EXPECT_EQ(CheckLockCode(u"4322", u"4321"), LockCheck::kInvalid);
  EXPECT_EQ(CheckLockCode(u"4321", u"4321"), LockCheck::kAccepted);

  // hidden is the real entry before the edit; box and caret are what the edit box holds just after
  // it, with stars for the characters already masked.
  struct Case {
    const char* what;
    std::u16string hidden, box;
    int caret;
    std::u16string after;
  };
  // The caret settles what changed. Characters after it are the old tail: hidden "1234" with box
  // "***" and caret 2 keeps one tail character, so "12" and "4" remain. When a star is typed into
  // "123" and the caret is at 2, the tail is "23", only "1" is left for the head, and the second
  // star is therefore new text.
  const Case cases[] = {
      {"typed at the end", u"12", u"**3", 3, u"123"},
      {"typed in the middle", u"124", u"**3*", 3, u"1234"},
      {"typed at the start", u"234", u"1***", 1, u"1234"},
      {"Backspace in the middle", u"1234", u"***", 2, u"124"},
      {"Backspace at the end", u"1234", u"***", 3, u"123"},
      {"Delete at the start", u"1234", u"***", 0, u"234"},
      {"a paste in the middle", u"14", u"*23*", 3, u"1234"},
      {"all selected, one typed", u"1234", u"9", 1, u"9"},
      {"a star typed in the middle", u"123", u"****", 2, u"1*23"},
      {"a star typed at the end", u"123", u"****", 4, u"123*"},
  };
  for (const Case& c : cases) EXPECT_EQ(FollowMaskedEdit(c.hidden, c.box, c.caret), c.after) << c.what;
}

// Each test sets the reported state or a control, calls a feature function directly and reads back
// the packets, the list lines or the controls. view and link are borrowed pointers into the
// running application, so they must not be used after TearDown.
class FeaturesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppServices s = sandbox.OfflineServices();
    // The fake socket factory has to be in place before the services are moved into StartHeadless.
    s.frame.link_sockets = test_support::FakeSocketFactory(shared);
    s.make_view = [this](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      auto surface = std::make_unique<CNullSurface>(320, 200, 1600, 900);
      // The view is built on a raw surface pointer and takes ownership in the next call, so
      // surface.get() must be read before the move.
      auto v = std::make_unique<CSonglistView>(frame, surface.get(), cjk != 0, MakeFeatureViewParts(frame));
      v->AdoptSurface(std::move(surface));
      view = v.get();
      return v;
    };
    app = sandbox.StartHeadless(std::move(s));
    ASSERT_TRUE(app);
    link = app->frame()->link();
    link->Connect(u"127.0.0.2");
    // The owner is dereferenced on the next line, so a connection attempt that made no socket must
    // stop here.
    ASSERT_NE(shared->owner, nullptr);
    shared->owner->OnSocketConnect(0);
    for (int i = 0; i < 5; ++i) app->loop().RunOnce();
    // Set by hand, since no player answers on the fake socket. The last test shows that nothing is
    // sent while this is 0.
    link->state().link_up = 1;
    // Drops whatever connecting sent, so that a test sees its own packets only.
    shared->sent.clear();
  }
  void TearDown() override {
    // googletest runs TearDown even when SetUp failed on an assertion, so app may still be null
    // here.
    if (app) app->ExitInstance();
  }

  // The player commands sent since the last call.
  std::vector<Command> Commands() {
    std::vector<Command> out;
    for (const Packet& p : shared->sent) {
      // The parameter packs the command in the low 16 bits and the argument above them: 0x00330210
      // is command 0x210 with argument 51.
      if (p.header.code == PKT_PLAYER_CMD) out.emplace_back(p.header.parameter & 0xFFFF, p.header.parameter >> 16);
    }
    // Packets of other kinds are thrown away too, so a test that wants them must read shared->sent
    // before calling this.
    shared->sent.clear();
    return out;
  }

  // A 19-channel mixer offering Master, Balance, MIC and Pitch.
  void NineteenChannels(int master, int mic) {
    MixerState& m = link->state().mixer;
    m.kind = 1;
    m.level_count = 19;
    // One bit for each offered channel. List rows are packed while channels keep their numbers, so
    // row 2 is channel 3 and row 3 is channel 18.
    m.value = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 18);
    m.levels[0] = master;
    m.levels[1] = 12;
    m.levels[3] = mic;
    m.levels[18] = 4;
    view->LinkView().mixer_list.lines.clear();
    BuildMixerList(*view);
  }

  // A line is "name|level|channel number".
  std::vector<std::u16string>& Lines() { return view->LinkView().mixer_list.lines; }
  CDXUTSlider* RowSlider(int row) { return view->m_screen.listPanel.GetSlider(IDC_LIST_ROW_SLIDER + row); }
  CDXUTEditBox* CodeBox() { return view->m_screen.lockPopup.GetEditBox(IDC_LOCK_PASSWORD); }
  std::u16string LockMessage() {
    return std::u16string(view->m_screen.lockPopup.GetStatic(IDC_LOCK_MESSAGE)->GetText());
  }
  // One edit of the code box as a key would leave it, then its change event.
  void Edit(std::u16string box, int caret) {
    // The text goes in before the caret, so the caret position refers to the new text when the
    // handler compares it with the hidden entry.
    CodeBox()->SetText(box);
    CodeBox()->SetCaret(caret);
    LockCodeEdited(*view);
  }
  void TypeAtEnd(std::u16string_view text) {
    // Each edit leaves the box masked, so the next character is added to stars: "4", then "*3",
    // then "**2", with the caret at 1, 2 and 3.
    for (char16_t c : text) Edit(CodeBox()->GetText() + c, CodeBox()->GetTextLength() + 1);
  }
  // The lock takes the caption off the main window, so the window style shows whether it is in
  // force.
  bool Framed() { return (app->frame()->window()->Style() & WS_CAPTION) != 0; }

  // Members are destroyed in reverse order, so the sandbox and the shared packet record outlive
  // the application that uses them.
  test_support::ShellSandbox sandbox;
  std::shared_ptr<test_support::FakeLinkSocket::Shared> shared =
      std::make_shared<test_support::FakeLinkSocket::Shared>();
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CServerLink* link = nullptr;
};

TEST_F(FeaturesViewTest, PitchAndTempoSendTheDistanceFromTheReportedValue) {
  CDXUTSlider* pitch = view->m_screen.settingsPopup.GetSlider(IDC_SETTINGS_PITCH);
  view->LinkView().pitch = 2;
  pitch->SetValue(-1 + kPitchSliderOffset);
  PitchSliderChanged(*view);
  // The slider stands at -1 and the player reported 2: three steps down. 0x105 is the same move
  // upwards.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x106, 3}}));
  EXPECT_EQ(view->m_screen.settingsPopup.GetStatic(IDC_SETTINGS_PITCH_LABEL)->GetText(), u"Pitch (-1)");
  view->LinkView().pitch = -1;
  pitch->SetValue(2 + kPitchSliderOffset);
  PitchSliderChanged(*view);
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x105, 3}}));
  view->LinkView().pitch = 2;
  PitchSliderChanged(*view);  // at the reported value: nothing
  EXPECT_TRUE(Commands().empty());

  // "-" and "+": argument 0, one slider step, never past the ends.
  CDXUTSlider* tempo = view->m_screen.settingsPopup.GetSlider(IDC_SETTINGS_TEMPO);
  tempo->SetValue(kTempoSliderMax);
  StepTempo(*view, +1);
  StepTempo(*view, -1);
  // The step up is sent although the slider is already at its end and stays there; the mixer's
  // steps, in contrast, send nothing at an end.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x107, 0}, {0x108, 0}}));
  EXPECT_EQ(tempo->GetValue(), kTempoSliderMax - 1);
  ChooseVocal(*view, 2);
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x10c, 2}}));

  // A room status refreshes the open popup and sends nothing.
  view->m_screen.settingsPopup.SetVisible(true);
  view->LinkView().tempo = -4;
  view->LinkView().vocal = 1;
  RefreshPlayerControls(*view);
  // The slider runs from 0 with its centre at 10, so a tempo of -4 stands at 6.
  EXPECT_EQ(tempo->GetValue(), 6);
  EXPECT_EQ(view->m_screen.settingsPopup.GetStatic(IDC_SETTINGS_TEMPO_LABEL)->GetText(), u"Tempo (-4)");
  EXPECT_TRUE(Commands().empty());
}

TEST_F(FeaturesViewTest, MixerListOffersByTheMixerValueOrByTheTable) {
  NineteenChannels(-10, 0);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Master|-10|0", u"Balance|12|1", u"MIC|0|3", u"Pitch|4|18"}));
  EXPECT_EQ(view->Catalogue().ActiveListState().m_pageMode, kPageMixer);
  EXPECT_EQ(view->m_screen.listPanel.GetButton(IDC_LIST_SAVE)->GetText(), u"BGM");
  // Rows' level texts and slider ranges come from the lines.
  FillMixerRows(*view, 0);
  EXPECT_EQ(view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_TITLE + 1)->GetText(), u"R 40%");
  EXPECT_EQ(view->m_screen.listPanel.GetStatic(IDC_LIST_ROW_TITLE + 3)->GetText(), u"b3");
  int lo = 0, hi = 0;
  RowSlider(2)->GetRange(&lo, &hi);
  // The range is that of channel 3, found through the line's last field and not through the row
  // number.
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(-51, 12));
  EXPECT_FALSE(RowSlider(4)->GetVisible());

  // No mixer reported: the table's offered rows at their defaults.
  link->state().mixer.Reset();
  Lines().clear();
  BuildMixerList(*view);
  ASSERT_EQ(Lines().size(), 9u);
  EXPECT_EQ(Lines()[0], u"Master|0|0");
  EXPECT_EQ(Lines()[8], u"Reverb|-15|13");
}

TEST_F(FeaturesViewTest, MuteRemembersTheLevelAndStepsStopAtTheEnds) {
  NineteenChannels(-10, 12);
  ToggleMute(*view, 0);
  // From -10 to the mute level -61 is 51 steps. Unmuting sends the same distance upwards and
  // clears the memory.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x210, 51}}));
  EXPECT_EQ(Lines()[0], u"Master|-61|0");
  EXPECT_EQ(view->m_muteMemory[0], -10);
  ToggleMute(*view, 0);
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x211, 51}}));
  EXPECT_EQ(Lines()[0], u"Master|-10|0");
  EXPECT_EQ(view->m_muteMemory[0], kMuteNothing);

  // "+" on the microphone at 12 and "-" on Master at -61 change nothing.
  FillMixerRows(*view, 0);
  StepLevel(*view, 2, +1);
  // Only the slider is moved; the line still says -10. That no command follows shows that a step
  // starts from the slider's value.
  RowSlider(0)->SetValue(-61);
  StepLevel(*view, 0, -1);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Lines()[2], u"MIC|12|3");
  StepLevel(*view, 2, -1);
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x218, 0}}));
  EXPECT_EQ(Lines()[2], u"MIC|11|3");

  // A slider: only the label while pressed; the release sends the distance.
  RowSlider(1)->SetValue(28);
  SliderReleased(*view, 1, 0);
  // The distance is measured from the level in the line: 28 - 12 = 16. The line takes the new
  // level afterwards.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x245, 16}}));
  EXPECT_EQ(Lines()[1], u"Balance|28|1");

  // A row beyond the list changes nothing.
  const std::vector<std::u16string> before = Lines();
  ToggleMute(*view, 7);
  StepLevel(*view, 7, +1);
  SliderReleased(*view, 7, 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Lines(), before);

  // Reset: every line to its default, 0x271, home; the memory stays.
  ToggleMute(*view, 0);
  // Drains the mute command, so that only what the reset sends is compared below.
  Commands();
  ResetMixer(*view);
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x271, 0}}));
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Master|0|0", u"Balance|20|1", u"MIC|-18|3", u"Pitch|7|18"}));
  EXPECT_EQ(view->Catalogue().ActiveListState().m_pageMode, kPageHome);
  EXPECT_EQ(view->m_muteMemory[0], -10);

  NextMusicSource(*view);
  NextMusicSource(*view);
  NextMusicSource(*view);
  // The sources go round in a ring, the third step returning to the lowest command number.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x248, 0}, {0x249, 0}, {0x247, 0}}));
}

TEST_F(FeaturesViewTest, ThirtyOneLevelPanelSendsLevelsAndMarksPresetsAndToggles) {
  MixerState& m = link->state().mixer;
  m.kind = 2;
  m.thirty_one_level = 1;
  m.level_count = 31;
  m.value = 0x3FFFFu;  // every row, presets, call and record
  m.levels[0] = 80;
  m.levels[kSlotLightPreset] = 0;
  m.levels[kSlotStaffCall] = 1;
  m.levels[kSlotRecording] = 0;
  BuildMixerList(*view);
  ASSERT_EQ(Lines().size(), 15u);
  CSongDXUTDialog& panel = view->m_screen.mixerPanel;
  auto colour = [&](int id) { return panel.GetButton(id)->GetElement(0)->FontColor.States[DXUT_STATE_NORMAL]; };
  // Preset 0 marks the button at offset 5, while preset 3 marks the button at its own number.
  EXPECT_EQ(colour(IDC_MIXER_ROW_BUTTON + 5), kMarkRed);  // "OFF"
  EXPECT_EQ(colour(IDC_MIXER_ROW_BUTTON + 1), kMixerTextNormal);
  EXPECT_EQ(colour(IDC_MIXER_CALL), kMarkRed);
  EXPECT_EQ(colour(IDC_MIXER_RECORD), kMarkYellow);
  m.levels[kSlotLightPreset] = 3;
  RefreshMixerPage(*view);
  EXPECT_EQ(colour(IDC_MIXER_ROW_BUTTON + 3), kMarkRed);
  EXPECT_EQ(colour(IDC_MIXER_ROW_BUTTON + 5), kMixerTextNormal);

  FillMixerRows(*view, 1);
  EXPECT_EQ(panel.GetStatic(IDC_MIXER_ROW_LEVEL + 0)->GetText(), u"80 %");
  panel.GetSlider(IDC_MIXER_ROW_SLIDER + 0)->SetValue(35);
  SliderReleased(*view, 0, 1);
  ChooseLightPreset(*view, 4);
  ToggleRecording(*view);
  ToggleStaffCall(*view);
  // The volume goes out as the level 35, not as the distance 45 from 80. The two toggles send the
  // opposite of the reported state: recording 0 becomes 1, staff call 1 becomes 0.
  EXPECT_EQ(Commands(), (std::vector<Command>{{0x280, 35}, {0x29b, 4}, {0x29c, 1}, {0x29e, 0}}));
  EXPECT_EQ(Lines()[0], u"Volume|35|0");
}

TEST_F(FeaturesViewTest, LockWithTheCodeFromThePlayer) {
  view->LinkView().lock_code = u"4321";
  OpenLockPopup(*view);
  EXPECT_EQ(shared->sent.size(), 1u) << "the status is asked for";
  EXPECT_TRUE(view->m_screen.lockPopup.GetVisible());
  EXPECT_TRUE(CodeBox()->GetVisible());
  EXPECT_EQ(view->m_focusedEditId, IDC_LOCK_PASSWORD);

  TypeAtEnd(u"12a4");
  EXPECT_EQ(CodeBox()->GetText(), u"****");
  LockScreen(*view, true);
  EXPECT_EQ(LockMessage(), kNotNumericMessage);
  // A refused code empties the entry, so the next attempt starts from nothing.
  EXPECT_EQ(CodeBox()->GetText(), u"");
  TypeAtEnd(u"432");
  LockScreen(*view, true);
  EXPECT_EQ(LockMessage(), kInvalidPasswordMessage);
  EXPECT_TRUE(view->m_screen.lockPopup.GetVisible());
  EXPECT_TRUE(Framed());

  // "431", a "2" typed before the last character, a "9" at the end and
  // Backspace: the entry is "4321" as the box stands for.
  TypeAtEnd(u"431");
  // One character follows the caret, so the "1" is kept as the tail and "2" goes in before it:
  // "43", "2", "1". The edit also clears the old refusal message.
  Edit(u"**2*", 3);
  EXPECT_EQ(LockMessage(), u"");
  EXPECT_EQ(CodeBox()->GetText(), u"****");
  EXPECT_EQ(CodeBox()->GetCaret(), 3);
  TypeAtEnd(u"9");
  Edit(u"****", 4);  // Backspace at the end takes the "9"
  LockScreen(*view, true);
  EXPECT_FALSE(view->m_screen.lockPopup.GetVisible());
  EXPECT_EQ(view->m_lock, 1);
  EXPECT_FALSE(Framed());
  // The code must not reach the log in plain text.
  EXPECT_EQ(sandbox.LogText().find("4321"), std::string::npos);

  OpenLockPopup(*view);
  TypeAtEnd(u"4321");
  LockScreen(*view, false);
  EXPECT_EQ(view->m_lock, 0);
  EXPECT_TRUE(Framed());
}

TEST_F(FeaturesViewTest, WithoutACodeLockActsAtOnceAndResetEmptiesTheQueue) {
  OpenLockPopup(*view);
  EXPECT_FALSE(CodeBox()->GetVisible());
  EXPECT_FALSE(view->m_screen.lockPopup.GetStatic(IDC_LOCK_PASSWORD_LABEL)->GetVisible());
  LockScreen(*view, true);
  EXPECT_FALSE(Framed());
  OpenLockPopup(*view);
  LockScreen(*view, false);
  EXPECT_TRUE(Framed());

  view->LinkView().queue_list = {u"000001|A|B - C|(0,0,)"};
  OpenLockPopup(*view);
  // Opening the popup has already sent the status request, which would otherwise be sent[0] below.
  shared->sent.clear();
  ResetClient(*view);
  ASSERT_FALSE(shared->sent.empty());
  EXPECT_EQ(shared->sent[0].header.code, PKT_QUEUE_EDIT);
  // Twelve 0xFF bytes are three 32-bit fields of -1.
  EXPECT_EQ(shared->sent[0].payload.substr(0, 12), std::string(12, '\xff')) << "song, position and operation -1";
  EXPECT_TRUE(view->LinkView().queue_list.empty());
  EXPECT_FALSE(view->m_screen.lockPopup.GetVisible());
  EXPECT_EQ(view->Catalogue().ActiveListState().m_pageMode, kPageHome);

  // Without a link neither the status request nor the queue edit goes out.
  link->state().link_up = 0;
  shared->sent.clear();
  OpenLockPopup(*view);
  ResetClient(*view);
  EXPECT_TRUE(shared->sent.empty());
}

}  // namespace

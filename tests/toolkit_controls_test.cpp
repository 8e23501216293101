// The dialog framework on the null device: hit testing, focus and capture,
// events reaching the one callback with their codes, and each control's
// behaviour under synthetic mouse, touch and key input.
#include <gtest/gtest.h>

#include <vector>

#include "ui/gfx/null_device.h"
#include "ui/gfx/press_hold.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/dialog.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

using gfx::InputType;
using gfx::MouseButton;

struct Event {
  unsigned code;
  int id;
  bool operator==(const Event&) const = default;
};

std::vector<Event>* g_events = nullptr;

void OnGuiEvent(unsigned nEvent, int nControlID, CDXUTControl*, void*) {
  if (g_events) g_events->push_back({nEvent, nControlID});
}

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events_;
    manager_.OnD3D9CreateDevice(&device_);
    manager_.OnD3D9ResetDevice();
    dialog_.Init(&manager_);
    dialog_.SetCallback(OnGuiEvent);
    dialog_.SetLocation(100, 50);
    dialog_.SetSize(800, 600);
    dialog_.SetFont(0, u"Arial", 20, 400, 10);  // the null font: 10 wide per character
  }
  void TearDown() override {
    CDXUTDialog::ClearFocus();
    g_events = nullptr;
  }

  // Screen coordinates: the dialog is at (100, 50).
  bool Down(int x, int y, MouseButton b = MouseButton::kLeft) {
    return dialog_.MsgProc(gfx::MouseEvent(InputType::kMouseDown, b, x + 100, y + 50));
  }
  bool Up(int x, int y, MouseButton b = MouseButton::kLeft) {
    return dialog_.MsgProc(gfx::MouseEvent(InputType::kMouseUp, b, x + 100, y + 50));
  }
  bool Move(int x, int y) {
    return dialog_.MsgProc(gfx::MouseEvent(InputType::kMouseMove, MouseButton::kNone, x + 100, y + 50));
  }
  bool Tap(int x, int y) {
    bool a = Down(x, y);
    bool b = Up(x, y);
    return a && b;
  }
  bool Key(int key, unsigned mods = 0) {
    bool a = dialog_.MsgProc(gfx::KeyEvent(key, true, mods));
    dialog_.MsgProc(gfx::KeyEvent(key, false, mods));
    return a;
  }
  bool Type(std::u16string text) { return dialog_.MsgProc(gfx::TextEvent(std::move(text))); }

  gfx::NullDevice device_{1920, 1080};
  CDXUTDialogResourceManager manager_;
  CDXUTDialog dialog_;
  std::vector<Event> events_;
};

TEST_F(ToolkitTest, ButtonsClickOnReleaseInsideOnly) {
  CDXUTButton* b = nullptr;
  dialog_.AddButton(9, u"Restart", 10, 10, 100, 40, 0, false, &b);
  EXPECT_TRUE(Down(20, 20));
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(Up(20, 20));
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_BUTTON_CLICKED, 9}}));
  // Pressed inside, released outside: captured, but no click.
  events_.clear();
  Down(20, 20);
  EXPECT_TRUE(Up(500, 500));
  EXPECT_FALSE(b->IsPressed());
  EXPECT_TRUE(events_.empty());
  // A cancelled release (press-and-hold) never clicks.
  Down(20, 20);
  auto up = gfx::MouseEvent(InputType::kMouseUp, MouseButton::kLeft, 120, 70);
  up.cancelled = true;
  dialog_.MsgProc(up);
  EXPECT_TRUE(events_.empty());
  // Right presses and disabled or hidden buttons do nothing.
  EXPECT_FALSE(Down(20, 20, MouseButton::kRight));
  b->SetEnabled(false);
  EXPECT_FALSE(Tap(20, 20));
  b->SetEnabled(true);
  b->SetVisible(false);
  EXPECT_FALSE(Tap(20, 20));
  EXPECT_TRUE(events_.empty());
  // Keys click the focused button; so does its hot key.
  b->SetVisible(true);
  dialog_.RequestFocus(b);
  Key(gfx::VK_SPACE);
  b->SetHotkey('R');
  Key('R');
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_BUTTON_CLICKED, 9}, {EVENT_BUTTON_CLICKED, 9}}));
}

// A finger that lifted is over nothing: the tapped button leaves its hover
// look; a mouse that clicked still hovers.
TEST_F(ToolkitTest, ALiftedFingerLeavesNoHover) {
  CDXUTButton* b = nullptr;
  dialog_.AddButton(9, u"Title", 10, 10, 100, 40, 0, false, &b);
  auto touch = [this](InputType type) {
    gfx::InputEvent e =
        gfx::MouseEvent(type, type == InputType::kMouseMove ? MouseButton::kNone : MouseButton::kLeft, 120, 70);
    e.from_touch = true;
    dialog_.MsgProc(e);
  };
  touch(InputType::kMouseMove);
  touch(InputType::kMouseDown);
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(b->m_bMouseOver);
  touch(InputType::kMouseUp);
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_BUTTON_CLICKED, 9}}));
  EXPECT_FALSE(b->m_bMouseOver);
  Move(20, 20);
  Tap(20, 20);
  EXPECT_TRUE(b->m_bMouseOver);
}

TEST_F(ToolkitTest, ControlsAreFoundByIdAndKindAndHitTestedInOrder) {
  dialog_.AddImageButton(100, u"selected", 0, 0, 300, 40, 32);
  dialog_.AddStatic(100, u"title", 0, 0, 300, 40);
  dialog_.AddSlider(120, 100, 0, 100, 40);
  ASSERT_NE(dialog_.GetImageButton(100), nullptr);
  ASSERT_NE(dialog_.GetStatic(100), nullptr);
  EXPECT_NE(static_cast<CDXUTControl*>(dialog_.GetImageButton(100)), dialog_.GetStatic(100));
  EXPECT_EQ(dialog_.GetButton(100), nullptr);
  EXPECT_EQ(dialog_.GetSlider(100), nullptr);
  // Statics never take the touch; the first control added wins where they overlap.
  EXPECT_EQ(dialog_.GetControlAtPoint({150, 20}), dialog_.GetImageButton(100));
  dialog_.GetImageButton(100)->SetVisible(false);
  EXPECT_EQ(dialog_.GetControlAtPoint({150, 20}), dialog_.GetSlider(120));
  EXPECT_EQ(dialog_.GetControlAtPoint({50, 20}), nullptr);
  // A hidden dialog takes nothing.
  dialog_.SetVisible(false);
  EXPECT_FALSE(Tap(150, 20));
}

TEST_F(ToolkitTest, CheckBoxesAndRadioGroups) {
  CDXUTCheckBox* check = nullptr;
  dialog_.AddCheckBox(110, u"", 0, 0, 40, 40, false, 0, false, &check);
  CDXUTRadioButton *stereo = nullptr, *left = nullptr, *right = nullptr, *other = nullptr;
  dialog_.AddRadioButton(50, 1, u"Stereo", 0, 100, 100, 30, true, 0, false, &stereo);
  dialog_.AddRadioButton(51, 1, u"Left", 200, 100, 100, 30, false, 0, false, &left);
  dialog_.AddRadioButton(52, 1, u"Right", 400, 100, 100, 30, false, 0, false, &right);
  dialog_.AddRadioButton(161, 2, u"Disable", 0, 200, 100, 30, true, 0, false, &other);
  EXPECT_TRUE(events_.empty());  // made by the program: no events

  Tap(10, 10);
  EXPECT_TRUE(check->GetChecked());
  Tap(10, 10);
  EXPECT_FALSE(check->GetChecked());

  Tap(210, 110);
  EXPECT_TRUE(left->GetChecked());
  EXPECT_FALSE(stereo->GetChecked());
  EXPECT_FALSE(right->GetChecked());
  EXPECT_TRUE(other->GetChecked());  // another group is left alone
  Tap(210, 110);                     // the checked one again: nothing
  right->SetChecked(true);           // by the program: clears the group, no event
  EXPECT_FALSE(left->GetChecked());
  EXPECT_EQ(events_,
            (std::vector<Event>{
                {EVENT_CHECKBOX_CHANGED, 110}, {EVENT_CHECKBOX_CHANGED, 110}, {EVENT_RADIOBUTTON_CHANGED, 51}}));
  dialog_.EnableNonUserEvents(true);
  stereo->SetChecked(true);
  EXPECT_EQ(events_.back(), (Event{EVENT_RADIOBUTTON_CHANGED, 50}));
}

TEST_F(ToolkitTest, SlidersFollowTheFingerWithinTheirRange) {
  CDXUTSlider* s = nullptr;
  // 0 to 12 over a 240-wide track with a 40-wide thumb: 200 pixels of travel.
  dialog_.AddSlider(31, 0, 0, 240, 40, 0, 12, 6, false, &s);
  EXPECT_EQ(s->GetValue(), 6);
  Down(20, 20);  // the track's start: the thumb centre comes under the finger
  EXPECT_TRUE(s->IsPressed());
  EXPECT_EQ(s->GetValue(), 0);
  Move(120, 25);
  EXPECT_EQ(s->GetValue(), 6);
  Move(1000, 25);  // past the end: held at the maximum
  EXPECT_EQ(s->GetValue(), 12);
  Move(1100, 25);  // no change, no event
  Up(1100, 25);
  EXPECT_FALSE(s->IsPressed());
  Move(20, 20);  // released: moves do nothing
  EXPECT_EQ(s->GetValue(), 12);
  // Three changes and the release.
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_SLIDER_VALUE_CHANGED, 31},
                                         {EVENT_SLIDER_VALUE_CHANGED, 31},
                                         {EVENT_SLIDER_VALUE_CHANGED, 31},
                                         {EVENT_SLIDER_VALUE_CHANGED, 31}}));
  // A drag released from outside (a new layout) stays released.
  Down(220, 20);
  s->ReleaseDrag();
  Move(20, 20);
  EXPECT_EQ(s->GetValue(), 12);
  // Values set by the program are kept in range, without events.
  events_.clear();
  s->SetValue(99);
  EXPECT_EQ(s->GetValue(), 12);
  s->SetValue(-3);
  EXPECT_EQ(s->GetValue(), 0);
  s->SetRange(5, 10);
  EXPECT_EQ(s->GetValue(), 5);
  EXPECT_TRUE(events_.empty());
  // Keys when focused.
  dialog_.RequestFocus(s);
  Key(gfx::VK_RIGHT);
  Key(gfx::VK_END);
  EXPECT_EQ(s->GetValue(), 10);
}

TEST_F(ToolkitTest, ScrollBarsKeepThePositionInRange) {
  CDXUTScrollBar* bar = nullptr;
  dialog_.AddScrollBar(19, 700, 0, 40, 400, &bar);
  EXPECT_EQ(bar->GetPageSize(), 1);
  bar->SetTrackRange(0, 50);
  bar->SetTrackPos(100);
  EXPECT_EQ(bar->GetTrackPos(), 49);
  bar->SetPageSize(10);
  EXPECT_EQ(bar->GetTrackPos(), 40);
  bar->SetTrackPos(-5);
  EXPECT_EQ(bar->GetTrackPos(), 0);
  Tap(710, 10);  // up arrow at the top: stays
  EXPECT_EQ(bar->GetTrackPos(), 0);
  Tap(710, 390);  // down arrow
  EXPECT_EQ(bar->GetTrackPos(), 1);
  Tap(710, bar->m_rcThumb.bottom + 5);  // the track below the thumb: a page
  EXPECT_EQ(bar->GetTrackPos(), 11);
  // Drag the thumb to the bottom.
  Down(710, bar->m_rcThumb.top + 1);
  Move(710, 399);
  Up(710, 399);
  EXPECT_EQ(bar->GetTrackPos(), 40);
  bar->ShowItem(3);
  EXPECT_EQ(bar->GetTrackPos(), 3);
  bar->ShowItem(20);
  EXPECT_EQ(bar->GetTrackPos(), 11);
  bar->SetTrackRange(0, 5);  // fewer items than a page
  EXPECT_EQ(bar->GetTrackPos(), 0);
  ASSERT_FALSE(events_.empty());
  for (const Event& e : events_) EXPECT_EQ(e, (Event{EVENT_SCROLLBAR_CHANGED, 19}));
}

TEST_F(ToolkitTest, ComboBoxesSelectItemsWithData) {
  CDXUTComboBox* combo = nullptr;
  dialog_.AddComboBox(157, 0, 0, 300, 40, 0, false, &combo);
  const char16_t* names[] = {u"ALL", u"English", u"Chinese", u"Japanese", u"Korean"};
  for (int i = 0; i < 5; ++i) combo->AddItem(names[i], i);
  EXPECT_EQ(combo->GetSelectedIndex(), 0);
  EXPECT_EQ(combo->GetSelectedData(), 0);
  EXPECT_TRUE(events_.empty());

  Tap(100, 20);  // opens
  EXPECT_TRUE(combo->IsOpened());
  combo->RenderOverlay(0.1f);  // places the items (null font: 20 high, items 30 apart)
  ASSERT_TRUE(combo->GetItem(2)->bVisible);
  gfx::Rect item = combo->GetItem(2)->rcActive;
  // The rectangle the screen dump gives for an item is the one drawn.
  gfx::Rect told;
  ASSERT_TRUE(combo->DropItemRect(2, &told));
  EXPECT_EQ(told, item);
  EXPECT_FALSE(combo->DropItemRect(5, &told));
  Down(item.left + 5, item.top + 5);
  Up(item.left + 5, item.top + 5);
  EXPECT_FALSE(combo->IsOpened());
  EXPECT_EQ(combo->GetSelectedIndex(), 2);
  EXPECT_EQ(combo->GetSelectedData(), 2);
  EXPECT_EQ(std::u16string(combo->GetSelectedItem()->strText), u"Chinese");
  // The same item again: no event.
  Tap(100, 20);
  combo->RenderOverlay(0.1f);
  Tap(item.left + 5, item.top + 5);
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_COMBOBOX_SELECTION_CHANGED, 157}}));
  // A touch outside closes an open list.
  Tap(100, 20);
  Tap(700, 500);
  EXPECT_FALSE(combo->IsOpened());
  // Keys step the selection of the focused combo box.
  dialog_.RequestFocus(combo);
  Key(gfx::VK_DOWN);
  EXPECT_EQ(combo->GetSelectedIndex(), 3);
  EXPECT_TRUE(combo->SetSelectedByData(4));
  EXPECT_EQ(combo->GetSelectedIndex(), 4);
  EXPECT_FALSE(combo->SetSelectedByData(99));
  combo->RemoveAllItems();
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(combo->GetSelectedData(), 0);
}

TEST_F(ToolkitTest, EditBoxesTypeEditAndReport) {
  CDXUTEditBox* edit = nullptr;
  dialog_.AddEditBox(165, u"", 0, 0, 400, 40, false, &edit);
  EXPECT_FALSE(CDXUTEditBox::IsTextEntryActive());
  Tap(100, 20);
  EXPECT_EQ(CDXUTDialog::GetFocusControl(), edit);
  EXPECT_TRUE(CDXUTEditBox::IsTextEntryActive());
  Type(u"192.168.1.10");
  EXPECT_EQ(edit->GetText(), u"192.168.1.10");
  Key(gfx::VK_BACK);
  Key(gfx::VK_LEFT);
  Key(gfx::VK_LEFT);
  Type(u"x");
  EXPECT_EQ(edit->GetText(), u"192.168.1x.1");
  Key(gfx::VK_DELETE);
  EXPECT_EQ(edit->GetText(), u"192.168.1x1");
  Key(gfx::VK_HOME);
  Key(gfx::VK_END, gfx::kModShift);  // select everything
  Type(u"10.0.0.2");
  EXPECT_EQ(edit->GetText(), u"10.0.0.2");
  Key(gfx::VK_RETURN);
  // Every change was reported, then Enter.
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_.front(), (Event{EVENT_EDITBOX_CHANGE, 165}));
  EXPECT_EQ(events_.back(), (Event{EVENT_EDITBOX_STRING, 165}));
  // A touch places the caret by the character under it (10 pixels each,
  // text starting 8 pixels in).
  Tap(8 + 35, 20);
  EXPECT_EQ(edit->GetCaret(), 4);
  // Losing the focus clears the text-entry flag.
  Tap(700, 500);
  EXPECT_EQ(CDXUTDialog::GetFocusControl(), nullptr);
  EXPECT_FALSE(CDXUTEditBox::IsTextEntryActive());
  // Control characters in typed text are not inserted.
  dialog_.RequestFocus(edit);
  edit->ClearText();
  Type(u"a\tb\x7F");
  EXPECT_EQ(edit->GetText(), u"ab");
  EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(ToolkitTest, TheInInterfaceKeyboardTypesIntoTheFocusedControl) {
  CDXUTEditBox* edit = nullptr;
  dialog_.AddEditBox(33, u"", 0, 0, 400, 40, false, &edit);
  EXPECT_FALSE(CDXUTDialog::SendTextToFocus(u"1"));  // nothing focused
  dialog_.RequestFocus(edit);
  EXPECT_TRUE(CDXUTDialog::SendTextToFocus(u"12"));
  EXPECT_TRUE(CDXUTDialog::SendKeyToFocus(gfx::VK_BACK));
  EXPECT_TRUE(CDXUTDialog::SendTextToFocus(u"34"));
  EXPECT_TRUE(CDXUTDialog::SendKeyToFocus(gfx::VK_RETURN));
  EXPECT_EQ(edit->GetText(), u"134");
  EXPECT_EQ(events_.back(), (Event{EVENT_EDITBOX_STRING, 33}));
}

TEST_F(ToolkitTest, ImeEditBoxesShowTheCompositionUntilCommitted) {
  CDXUTIMEEditBox* ime = nullptr;
  dialog_.AddIMEEditBox(18, u"", 0, 0, 400, 40, false, &ime);
  CDXUTIMEEditBox::Initialize();
  dialog_.RequestFocus(ime);
  Type(u"ab");
  gfx::InputEvent editing;
  editing.type = InputType::kTextEditing;
  editing.text = u"ㄓㄨ";
  editing.cursor = 2;
  EXPECT_TRUE(dialog_.MsgProc(editing));
  EXPECT_TRUE(CDXUTIMEEditBox::IsComposing());
  EXPECT_EQ(CDXUTIMEEditBox::GetCompositionString(), u"ㄓㄨ");
  EXPECT_EQ(ime->GetText(), u"ab");  // not part of the text yet
  // Keys belong to the input method while it composes.
  Key(gfx::VK_BACK);
  EXPECT_EQ(ime->GetText(), u"ab");
  // Drawing shows the composition after the text.
  device_.records().clear();
  ime->Render(0.1f);
  auto texts = device_.Texts();
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"ab", u"ㄓㄨ"}));
  Type(u"住");
  EXPECT_FALSE(CDXUTIMEEditBox::IsComposing());
  EXPECT_TRUE(CDXUTIMEEditBox::GetCompositionString().empty());
  EXPECT_EQ(ime->GetText(), u"ab住");
  // An empty composition ends it too; losing the focus clears it.
  editing.text = u"x";
  dialog_.MsgProc(editing);
  CDXUTDialog::ClearFocus();
  EXPECT_TRUE(CDXUTIMEEditBox::GetCompositionString().empty());
  EXPECT_EQ(CDXUTIMEEditBox::GetInputLanguage(), 0x0409u);
}

TEST_F(ToolkitTest, ImageButtonsDrawTheirStateImage) {
  CDXUTImageButton* img = nullptr;
  dialog_.AddImageButton(100, u"selected", 0, 0, 400, 64, 32, 0, false, &img);
  ASSERT_EQ(img->GetElementCount(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(img->GetElement(i)->rcTexture, gfx::MakeRect(int(i) * 32, 0, 32, 64));
    EXPECT_EQ(img->GetElement(i)->iTexture, 100);
    EXPECT_EQ(img->GetElement(i)->TextureColor.States[DXUT_STATE_NORMAL], kImageButtonTint);
  }
  gfx::Point shift;
  EXPECT_EQ(img->CurrentImage(&shift), 0);
  Move(10, 10);
  EXPECT_EQ(img->CurrentImage(&shift), 1);
  EXPECT_EQ(shift, (gfx::Point{-1, -2}));
  Down(10, 10);
  EXPECT_EQ(img->CurrentImage(&shift), 2);
  EXPECT_EQ(shift, (gfx::Point{1, 2}));
  // Pressed shows at once; drawn shifted.
  device_.records().clear();
  img->Render(0.0f);
  ASSERT_FALSE(device_.records().empty());
  const gfx::DrawRecord& quad = device_.records().front();
  EXPECT_EQ(quad.color, kImageButtonTint);
  EXPECT_EQ(quad.dst.left, 100 + 1);
  EXPECT_EQ(quad.dst.top, 50 + 2);
  Up(10, 10);
  img->SetEnabled(false);
  EXPECT_EQ(img->CurrentImage(&shift), 3);
  EXPECT_EQ(events_, (std::vector<Event>{{EVENT_BUTTON_CLICKED, 100}}));
}

TEST_F(ToolkitTest, ColoursBlendTowardTheStateAndJumpWhenPressed) {
  DXUTBlendColor c;
  c.Init(0xFF000000);
  c.States[DXUT_STATE_MOUSEOVER] = 0xFFFFFFFF;
  c.Current = 0xFF000000;
  c.Blend(DXUT_STATE_MOUSEOVER, 1.0f / 30, 0.8f);  // one 30th of a second: a fifth of the way
  EXPECT_NEAR(int(gfx::RedOf(c.Current)), 51, 1);
  for (int i = 0; i < 200; ++i) c.Blend(DXUT_STATE_MOUSEOVER, 1.0f / 60, 0.8f);
  EXPECT_EQ(c.Current, 0xFFFFFFFFu);
  c.Blend(DXUT_STATE_NORMAL, 0.001f, 0.0f);
  EXPECT_EQ(c.Current, 0xFF000000u);
}

TEST_F(ToolkitTest, FocusIsFrameworkWideAndTouchesOnNothingClearIt) {
  CDXUTDialog other;
  other.Init(&manager_);
  other.SetCallback(OnGuiEvent);
  other.SetSize(100, 100);
  CDXUTEditBox* a = nullptr;
  CDXUTEditBox* b = nullptr;
  dialog_.AddEditBox(18, u"", 0, 0, 200, 40, false, &a);
  other.AddEditBox(28, u"", 0, 0, 100, 40, false, &b);
  dialog_.RequestFocus(a);
  other.RequestFocus(b);
  EXPECT_FALSE(a->m_bHasFocus);
  EXPECT_TRUE(b->m_bHasFocus);
  // Keys go to the dialog that holds the focus only.
  EXPECT_FALSE(Type(u"x"));
  EXPECT_TRUE(other.MsgProc(gfx::TextEvent(u"y")));
  EXPECT_EQ(b->GetText(), u"y");
  // Removing the focused control forgets the focus.
  other.RemoveAllControls();
  EXPECT_EQ(CDXUTDialog::GetFocusControl(), nullptr);
  EXPECT_FALSE(CDXUTEditBox::IsTextEntryActive());
}

TEST_F(ToolkitTest, PressAndHoldBecomesARightPressAndDoesNotClick) {
  dialog_.AddButton(4, u"Home", 0, 0, 200, 60);
  gfx::PressHoldDetector hold;
  std::vector<gfx::InputEvent> out;
  int right_presses = 0;
  auto deliver = [&] {
    for (const auto& e : out) {
      if (e.type == InputType::kMouseDown && e.button == MouseButton::kRight) ++right_presses;
      dialog_.MsgProc(e);
    }
    out.clear();
  };
  hold.Feed(gfx::MouseEvent(InputType::kMouseDown, MouseButton::kLeft, 150, 80), 0, &out);
  deliver();
  hold.Tick(1000, &out);
  deliver();
  hold.Feed(gfx::MouseEvent(InputType::kMouseUp, MouseButton::kLeft, 150, 80), 1200, &out);
  deliver();
  EXPECT_EQ(right_presses, 1);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(dialog_.GetButton(4)->IsPressed());
}

TEST_F(ToolkitTest, DialogsDrawBackgroundThenControlsThenOverlays) {
  dialog_.SetBackgroundColors(0x50628ACE);
  dialog_.AddButton(4, u"Home", 0, 0, 200, 60);
  CDXUTComboBox* combo = nullptr;
  dialog_.AddComboBox(157, 0, 100, 300, 40, 0, false, &combo);
  combo->AddItem(u"ALL", 0);
  dialog_.AddStatic(72, u"Password", 0, 300, 200, 40);
  Tap(100, 120);  // open the list
  device_.records().clear();
  ASSERT_TRUE(dialog_.OnRender(0.0f));
  auto& rec = device_.records();
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.front().kind, gfx::DrawRecord::Kind::kGradient);
  EXPECT_EQ(rec.front().dst.left, 100);
  EXPECT_EQ(rec.front().dst.right, 900);
  EXPECT_EQ(rec.front().corners[3], 0x50628ACEu);
  // The open list is drawn after the static that comes later in the dialog.
  auto texts = device_.Texts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], u"Home");
  EXPECT_EQ(texts[2], u"Password");
  EXPECT_EQ(texts.back(), u"ALL");
  // Without a sprite (device lost) nothing is drawn.
  manager_.OnD3D9LostDevice();
  EXPECT_FALSE(dialog_.OnRender(0.0f));
}

}  // namespace

/*
 * Lays out rows of control kinds against columns of states in one dialog, then drives each listed
 * control into the state of its column. BuildGallery creates the controls and returns a list with
 * the id, rectangle and state name of those to be driven; ApplyGalleryStates finds them again from
 * that list and sends them input or sets their flags. WriteGalleryStrip paints the picture the
 * image buttons use, so it has to run before the device loads that file.
 */
#include "gallery.h"

#include <algorithm>

#include "ui/gfx/png_file.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

// The column order of the grid, and the strings ApplyGalleryStates compares with: a name changed
// only here would leave its column undriven.
const char* const kStates[] = {"normal", "mouse-over", "pressed", "focus", "disabled"};
constexpr int kStateCount = 5;
// Has to equal the state_width given to WriteGalleryStrip, or the image buttons would cut the
// strip in the wrong places.
constexpr int kStripStateWidth = 32;

}  // namespace

bool WriteGalleryStrip(const std::string& path, int state_width) {
  gfx::Picture pic;
  pic.width = state_width * 4;
  pic.height = kImageButtonStateHeight;
  pic.pixels.resize(std::size_t(pic.width) * std::size_t(pic.height));
  const gfx::Color faces[4] = {0xFF3C64B4, 0xFF5A8CE6, 0xFFF0C040, 0xFF808080};
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      // With state_width 32, x from 0 to 31 picks face 0 and 96 to 127 picks face 3. The OR below
      // leaves the alpha byte alone: 0xFF808080 becomes 0xFFB0B0B0.
      gfx::Color c = faces[x / state_width];
      // A light band across the middle, so stretching shows.
      if (y > pic.height / 3 && y < pic.height * 2 / 3) c |= 0x00303030;
      pic.pixels[std::size_t(y) * pic.width + x] = c;
    }
  }
  return gfx::WritePng(path, pic);
}

// All sizes come from width and height by integer division. 1920 × 1080 gives margin 48, bar 48,
// columns 296 wide, rows 89 high, controls 53 high and font height 26.
std::vector<GalleryItem> BuildGallery(CDXUTDialog* d, int width, int height, const std::string& strip_file) {
  std::vector<GalleryItem> items;
  const int margin = width / 40;
  const int bar_w = std::max(24, width / 40);
  // Six equal columns, the row names and five states, fill what the margins and the scroll bar
  // leave.
  const int label_w = (width - 2 * margin - bar_w) / 6;
  const int cell_w = label_w;
  const int row_h = (height - 2 * margin) / 11;
  const int ctl_h = std::min(row_h * 6 / 10, cell_w / 3);
  d->SetLocation(0, 0);
  d->SetSize(width, height);
  d->SetBackgroundColors(0x50628ACE);
  const int font_h = std::max(12, std::min(ctl_h * 5 / 10, cell_w / 9));
  d->SetFont(0, u"Arial", font_h, 400);
  d->SetFont(1, u"Arial", font_h, 700);
  d->SetFont(2, u"Noto Sans CJK SC Regular", font_h, 400);
  d->SetTexture(100, strip_file);

  // Leaves a twelfth of the cell free on either side and centres the control in its row. At 1920 ×
  // 1080, row 1, column 0 starts at 368, 155 and is 246 × 53.
  auto cell = [&](int row, int col) {
    int x = margin + label_w + col * cell_w + cell_w / 12;
    int y = margin + row * row_h + (row_h - ctl_h) / 2;
    return gfx::MakeRect(x, y, cell_w * 10 / 12, ctl_h);
  };
  int next_id = 1000;
  // Records the control and returns its id, so it can be called inside the Add call that creates
  // it. Ids count up from 1000 without repeats.
  auto add = [&](const std::string& kind, int col, gfx::Rect r) {
    items.push_back({kind, next_id, r, col < kStateCount ? kStates[col] : "normal"});
    return next_id++;
  };

  // Header: the state names, and the row names down the left.
  for (int col = 0; col < kStateCount; ++col) {
    gfx::Rect r = cell(0, col);
    std::string s = kStates[col];
    CDXUTStatic* st = nullptr;
    // Widening byte by byte works because the state names are ASCII. The labels share ids 1 and 2
    // and are not in items, so no state is ever applied to them.
    d->AddStatic(1, std::u16string(s.begin(), s.end()), r.left, r.top, r.Width(), r.Height(), false, &st);
    st->GetElement(0)->dwTextFormat = gfx::DT_CENTER | gfx::DT_VCENTER;
    st->GetElement(0)->iFont = 1;
    st->SetTextColor(0xFFFFFF00);
  }
  const char16_t* rows[] = {u"Button",   u"Check box",    u"Radio button", u"Combo box", u"Slider",
                            u"Edit box", u"IME edit box", u"Image button", u"Static",    u"中文 文字"};
  for (int row = 1; row <= 10; ++row) {
    d->AddStatic(2, rows[row - 1], margin, margin + row * row_h, label_w, row_h);
  }

  for (int col = 0; col < kStateCount; ++col) {
    gfx::Rect r = cell(1, col);
    d->AddButton(add("button", col, r), u"Restart", r.left, r.top, r.Width(), r.Height());
    r = cell(2, col);
    d->AddCheckBox(add("checkbox", col, r), u"Check", r.left, r.top, r.Width(), r.Height(), col % 2 == 0);
    r = cell(3, col);
    // A group per column (10 to 14) lets several radio buttons be checked at once; a shared group
    // would keep only one.
    d->AddRadioButton(add("radio", col, r), 10 + unsigned(col), u"Stereo", r.left, r.top, r.Width(), r.Height(),
                      col != 1);
    r = cell(4, col);
    CDXUTComboBox* combo = nullptr;
    d->AddComboBox(add("combo", col, r), r.left, r.top, r.Width(), r.Height(), 0, false, &combo);
    const char16_t* langs[] = {u"ALL", u"English", u"Chinese", u"Japanese", u"Korean", u"Philippine"};
    for (int i = 0; i < 6; ++i) combo->AddItem(langs[i], i);
    combo->SetSelectedByIndex(unsigned(col));
    combo->SetDropHeight(row_h * 2);
    r = cell(5, col);
    // The columns show 0, 3, 6, 9 and 12, so both ends of the range are seen.
    d->AddSlider(add("slider", col, r), r.left, r.top, r.Width(), r.Height(), 0, 12, col * 3);
    r = cell(6, col);
    CDXUTEditBox* edit = nullptr;
    d->AddEditBox(add("editbox", col, r), u"192.168.1.100", r.left, r.top, r.Width(), r.Height(), false, &edit);
    r = cell(7, col);
    d->AddIMEEditBox(add("imeeditbox", col, r), u"Search", r.left, r.top, r.Width(), r.Height());
    r = cell(8, col);
    CDXUTImageButton* img = nullptr;
    d->AddImageButton(100, u"selected", r.left, r.top, r.Width(), r.Height(), kStripStateWidth, 0, false, &img);
    // The five image buttons share id 100, so they bypass add and only their rectangles tell them
    // apart.
    items.push_back({"imagebutton", 100, r, kStates[col]});
    img->SetUserData(reinterpret_cast<void*>(std::intptr_t(col)));
    r = cell(9, col);
    CDXUTStatic* st = nullptr;
    d->AddStatic(add("static", col, r), u"Title / Artist (00001) wraps onto a second line", r.left, r.top, r.Width(),
                 r.Height(), false, &st);
    const unsigned formats[] = {gfx::DT_LEFT | gfx::DT_WORDBREAK, gfx::DT_CENTER | gfx::DT_VCENTER,
                                gfx::DT_RIGHT | gfx::DT_BOTTOM | gfx::DT_WORDBREAK, gfx::DT_LEFT | gfx::DT_VCENTER,
                                gfx::DT_RIGHT | gfx::DT_WORDBREAK};
    st->GetElement(0)->dwTextFormat = formats[col];
    if (col == 4) st->SetEnabled(false);
    r = cell(10, col);
    CDXUTStatic* cjk = nullptr;
    d->AddStatic(add("static", col, r), u"简体中文 繁體中文 한국어 日本語", r.left, r.top, r.Width(), r.Height(), false,
                 &cjk);
    cjk->GetElement(0)->iFont = 2;
    cjk->GetElement(0)->dwTextFormat = gfx::DT_CENTER | gfx::DT_VCENTER | gfx::DT_WORDBREAK;
  }
  // A scroll bar down the right edge, and a second one part-way.
  CDXUTScrollBar* bar = nullptr;
  gfx::Rect br{width - margin - bar_w, margin + row_h, width - margin, height - margin};
  d->AddScrollBar(add("scrollbar", 0, br), br.left, br.top, br.Width(), br.Height(), &bar);
  bar->SetTrackRange(0, 40);
  bar->SetPageSize(10);
  bar->SetTrackPos(12);
  return items;
}

void ApplyGalleryStates(CDXUTDialog* d, const std::vector<GalleryItem>& items) {
  std::vector<CDXUTControl*> focus;
  for (const GalleryItem& it : items) {
    CDXUTControl* c = nullptr;
    for (auto& ctl : d->Controls()) {
      // The id alone is not enough, as the image buttons share one. A control whose rectangle has
      // changed since the layout was made is not found and is skipped.
      if (ctl->GetID() == it.id && ctl->GetRect() == it.rect) c = ctl.get();
    }
    if (c == nullptr) continue;
    if (it.state == "mouse-over") {
      c->OnMouseEnter();
    } else if (it.state == "pressed") {
      // Aims at the centre of the control, as a real click would; no button-up follows, so it
      // stays pressed.
      gfx::InputEvent down = gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft,
                                             it.rect.left + it.rect.Width() / 2, it.rect.top + it.rect.Height() / 2);
      c->HandleMouse(down, {down.x, down.y});
    } else if (it.state == "focus") {
      // Put off until the other states are done, because the ClearFocus below would undo a focus
      // given now.
      focus.push_back(c);
    } else if (it.state == "disabled") {
      c->SetEnabled(false);
    }
  }
  // The mouse presses above may have moved the focus, so it is dropped before the focus column is
  // set up.
  CDXUTDialog::ClearFocus();
  // Only one control holds the framework's focus: the IME edit box, to show a
  // composition. The others of the focus column are drawn as focused.
  CDXUTIMEEditBox* ime = nullptr;
  for (CDXUTControl* c : focus) {
    if (c->GetType() == DXUT_CONTROL_IMEEDITBOX) {
      ime = static_cast<CDXUTIMEEditBox*>(c);
    } else {
      // Sets the flag directly, since RequestFocus would take the focus away from the control that
      // had it before.
      c->m_bHasFocus = true;
    }
  }
  if (ime) {
    d->RequestFocus(ime);
    gfx::InputEvent e;
    e.type = gfx::InputType::kTextEditing;
    e.text = u"ㄓㄨˋ";
    // The composition is three UTF-16 units long, so the cursor stands at its end.
    e.cursor = 3;
    ime->HandleKeyboard(e);
  }
  // The focused combo box shows its list open.
  for (CDXUTControl* c : focus) {
    if (c->GetType() == DXUT_CONTROL_COMBOBOX) c->HandleKeyboard(gfx::KeyEvent(gfx::VK_RETURN));
  }
}

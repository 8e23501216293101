// The frame's top-level window as the frame sees it: title, style, size and
// show state, and the screen it is on. The screen layer's window implements
// it; the headless window keeps the same state without a screen.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

// Window style bits the frame switches, numbered as the client always had them.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;  // title bar and border
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Show states.
enum class FrameShow { kNormal, kMinimized, kMaximized };

struct FrameRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class IFrameWindow {
 public:
  virtual ~IFrameWindow() = default;

  virtual void SetTitle(const std::u16string& title) = 0;
  virtual std::u16string Title() const = 0;

  virtual std::uint32_t Style() const = 0;
  virtual void SetStyle(std::uint32_t style) = 0;

  virtual FrameRect WindowRect() const = 0;
  // Resizes without moving or activating.
  virtual void SetSize(int width, int height) = 0;
  virtual void SetFocus() = 0;
  virtual void Show(FrameShow state) = 0;

  // The screen, the full-screen client area, the smallest size the window may
  // be dragged to, and the desktop work area.
  virtual void ScreenSize(int* width, int* height) const = 0;
  virtual void FullScreenSize(int* width, int* height) const = 0;
  virtual void MinTrackSize(int* width, int* height) const = 0;
  virtual void WorkArea(int* width, int* height) const = 0;
};

// A window without a screen: every call changes the state a screen's window
// would have, and the screen is the size given.
class CHeadlessWindow : public IFrameWindow {
 public:
  CHeadlessWindow(int screen_width, int screen_height);

  void SetTitle(const std::u16string& title) override { m_title = title; }
  std::u16string Title() const override { return m_title; }
  std::uint32_t Style() const override { return m_style; }
  void SetStyle(std::uint32_t style) override { m_style = style; }
  FrameRect WindowRect() const override { return m_rect; }
  void SetSize(int width, int height) override;
  void SetFocus() override {}
  void Show(FrameShow state) override { m_show = state; }
  void ScreenSize(int* width, int* height) const override;
  void FullScreenSize(int* width, int* height) const override;
  void MinTrackSize(int* width, int* height) const override;
  void WorkArea(int* width, int* height) const override;

  FrameShow show() const { return m_show; }

 private:
  int m_screenWidth, m_screenHeight;
  std::u16string m_title;
  std::uint32_t m_style = WS_OVERLAPPEDWINDOW;
  FrameRect m_rect;
  FrameShow m_show = FrameShow::kNormal;
};

/*
 * Tracks the headless window's rectangle and answers size queries from the constructor's screen
 * size or the fixed minimum. The full-screen area and the work area both equal the whole screen.
 */
#include "shell/frame_window.h"

namespace {
// The smallest frame a person can drag the window to.
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;
}  // namespace

CHeadlessWindow::CHeadlessWindow(int screen_width, int screen_height)
    : m_screenWidth(screen_width), m_screenHeight(screen_height) {
  m_rect = FrameRect{0, 0, screen_width, screen_height};
}

void CHeadlessWindow::SetSize(int width, int height) {
  // The top-left corner stays put, so WindowRect() then reports exactly the width and height
  // given.
  m_rect.right = m_rect.left + width;
  m_rect.bottom = m_rect.top + height;
}

void CHeadlessWindow::ScreenSize(int* width, int* height) const {
  *width = m_screenWidth;
  *height = m_screenHeight;
}

void CHeadlessWindow::FullScreenSize(int* width, int* height) const { ScreenSize(width, height); }

void CHeadlessWindow::MinTrackSize(int* width, int* height) const {
  *width = kMinTrackWidth;
  *height = kMinTrackHeight;
}

void CHeadlessWindow::WorkArea(int* width, int* height) const { ScreenSize(width, height); }

// The grid of the list and mixer panels: 50 columns and 24 rows of the
// dialog's own size. Column k starts at floor(k * 0.02 * width), row k at
// floor(k * height / 24); c columns by r rows measure the same way. Worked out
// in whole numbers, so that no column is lost to rounding.
#pragma once

#include "ui/gfx/types.h"

inline constexpr int kGridColumns = 50;
inline constexpr int kGridRows = 24;

class ScreenGrid {
 public:
  ScreenGrid(int width, int height) : m_width(width), m_height(height) {}

  int Column(int k) const { return Floor(k * 2 * m_width, 100); }
  int Row(int k) const { return Floor(k * m_height, kGridRows); }
  int Columns(int c) const { return Column(c); }
  int Rows(int r) const { return Row(r); }
  // The cell (column, row, columns wide, rows high) as a rectangle of the dialog.
  gfx::Rect Cell(int column, int row, int columns, int rows) const {
    return gfx::MakeRect(Column(column), Row(row), Columns(columns), Rows(rows));
  }

 private:
  static int Floor(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  int m_width, m_height;
};

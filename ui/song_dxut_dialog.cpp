/*
 * Draws the outline and row separators in one Begin/End batch, then the row faces as sprites, and
 * leaves the toolkit's own render for last so that controls land on top. The points are worked out
 * from the dialog's current position and size at each draw, so a move or resize needs no extra
 * call here.
 */
#include "ui/song_dxut_dialog.h"

#include "ui/screen_grid.h"
#include "ui/toolkit/image_button.h"

std::vector<gfx::PointF> CSongDXUTDialog::BorderPoints() const {
  const float x = float(m_x), y = float(m_y), w = float(m_width), h = float(m_height);
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

std::vector<gfx::PointF> CSongDXUTDialog::RowLinePoints() const {
  const ScreenGrid grid(m_width, m_height);
  const float left = float(m_x + grid.Column(1));
  const float right = float(m_x + grid.Column(46));
  std::vector<gfx::PointF> points;
  points.reserve(kRowLinePoints);
  // Rows 3, 5, ..., 23: left to right, down, right to left, down, ...
  bool forward = true;
  // Eleven rows at two points each make 22; the repeat after the loop brings the count to
  // kRowLinePoints.
  for (int row = 3; row <= 23; row += 2) {
    const float y = float(m_y + grid.Row(row));
    points.push_back({forward ? left : right, y});
    points.push_back({forward ? right : left, y});
    // Without the flip, each join to the next row would cut diagonally across the list.
    forward = !forward;
  }
  // The path ends where it stands: the last point repeats the end.
  points.push_back(points.back());
  return points;
}

gfx::Line* CSongDXUTDialog::Line() const {
  if (m_pLine) return m_pLine;
  // May be null; OnRender then skips the lines but still draws faces and controls.
  return m_pManager ? m_pManager->m_pLine : nullptr;
}

bool CSongDXUTDialog::OnRender(float fElapsedTime) {
  if (!m_bVisible) return false;
  gfx::Line* line = Line();
  if (line && (m_bDrawBorder || m_bDrawRowLines)) {
    line->Begin();
    if (m_bDrawBorder) {
      const auto pts = BorderPoints();
      line->Draw(pts.data(), pts.size(), m_borderColor);
    }
    if (m_bDrawRowLines) {
      const auto pts = RowLinePoints();
      line->Draw(pts.data(), pts.size(), m_rowLineColor);
    }
    line->End();
  }
  DrawRowFaces();
  return CDXUTDialog::OnRender(fElapsedTime);
}

void CSongDXUTDialog::DrawRowFaces() {
  for (const RowFace& f : m_rowFaces) {
    CDXUTImageButton* b = GetImageButton(f.id);
    CDXUTElement* face = b != nullptr ? b->GetElement(0) : nullptr;
    if (face == nullptr) continue;
    // The face as the button shows it at rest, whatever its blend last was.
    CDXUTElement e = *face;
    // Only the copy changes, so the button's own blend is left as it was.
    e.TextureColor.Current = e.TextureColor.States[DXUT_STATE_NORMAL];
    DrawSprite(&e, &f.rect);
  }
}

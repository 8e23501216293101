// CSongDXUTDialog: the dialog of the touch screen. A toolkit dialog that can
// also draw a one-pixel outline along its edge and the separators of the list
// rows: one polyline of 23 points that snakes over the grid rows 3, 5, ..., 23
// between grid columns 1 and 46, so that the ten list rows are ruled off.
// It can also lay faces under the rows: the normal face of a row's image
// button drawn at a rectangle while the button itself is hidden, so the
// rows of a page that takes no taps on them still read over the room.
// The visible flag is the toolkit dialog's own: a hidden dialog is neither
// drawn nor given input.
#pragma once

#include <utility>
#include <vector>

#include "ui/gfx/line.h"
#include "ui/gfx/types.h"
#include "ui/toolkit/dialog.h"

inline constexpr gfx::Color kDialogLineColor = 0xFF628ACE;
inline constexpr int kRowLinePoints = 23;

class CSongDXUTDialog : public CDXUTDialog {
 public:
  CSongDXUTDialog() = default;

  bool DrawsBorder() const { return m_bDrawBorder; }
  void SetDrawBorder(bool on) { m_bDrawBorder = on; }
  bool DrawsRowLines() const { return m_bDrawRowLines; }
  void SetDrawRowLines(bool on) { m_bDrawRowLines = on; }
  gfx::Color BorderColor() const { return m_borderColor; }
  void SetBorderColor(gfx::Color c) { m_borderColor = c; }
  gfx::Color RowLineColor() const { return m_rowLineColor; }
  void SetRowLineColor(gfx::Color c) { m_rowLineColor = c; }

  // A face under the controls: the normal-state face of image button id,
  // drawn at rect (relative to the dialog). A face takes no input.
  struct RowFace {
    int id = 0;
    gfx::Rect rect;
    bool operator==(const RowFace&) const = default;
  };
  const std::vector<RowFace>& RowFaces() const { return m_rowFaces; }
  void SetRowFaces(std::vector<RowFace> faces) { m_rowFaces = std::move(faces); }

  // The line object that draws the outline and separators; without one the
  // resource manager's line is used.
  void SetLineDrawer(gfx::Line* line) { m_pLine = line; }

  // The outline through the four corners and back to the first, in screen pixels.
  std::vector<gfx::PointF> BorderPoints() const;
  // The 23 points of the row separators, in screen pixels.
  std::vector<gfx::PointF> RowLinePoints() const;

  // Outline (when on), separators (when on), the row faces, then the controls.
  bool OnRender(float fElapsedTime) override;

 private:
  gfx::Line* Line() const;
  void DrawRowFaces();

  bool m_bDrawBorder = true;
  bool m_bDrawRowLines = false;
  gfx::Color m_borderColor = kDialogLineColor;
  gfx::Color m_rowLineColor = kDialogLineColor;
  gfx::Line* m_pLine = nullptr;
  std::vector<RowFace> m_rowFaces;
};

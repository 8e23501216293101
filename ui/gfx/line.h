// Polylines in screen pixels, in the manner of the D3DX line: one pixel wide by
// default, drawn between Begin and End or on their own.
#pragma once

#include <cstddef>

#include "ui/gfx/types.h"

namespace gfx {

class Line {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  virtual ~Line() = default;

  virtual void SetWidth(float width) = 0;
  virtual float Width() const = 0;
  virtual void Begin() = 0;
  // Draws a polyline through count points (two or more) in color.
  virtual void Draw(const PointF* points, std::size_t count, Color color) = 0;
  virtual void End() = 0;

  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
};

}  // namespace gfx

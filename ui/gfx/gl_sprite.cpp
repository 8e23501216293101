/*
 * Turns rectangles and polylines into triangle lists for the context. A sprite rectangle is passed
 * through the current transform and queued as six vertices, and Flush then joins neighbouring
 * quads of the same texture and blend choice into one DrawTriangles call. Between Begin and End
 * the quads wait for Flush, End or another Begin; outside them each goes out at once. Lines have
 * no queue, so one drawn while a sprite batch is open reaches the context before the sprites still
 * waiting.
 */
#include <algorithm>
#include <cmath>

#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

// Two triangles: top left, top right, bottom left, then top right, bottom right, bottom left. The
// texture is borrowed and is used again at Flush, so it has to live until then.
struct Quad {
  Texture* texture;
  Vertex2D v[6];
};

class GlSprite : public Sprite {
 public:
  explicit GlSprite(Context* context) : context_(context) {}

  void Begin(unsigned flags) override {
    // A Begin without an End first sends the waiting quads, while their own flags are still in
    // place.
    if (in_batch_) Flush();
    flags_ = flags;
    in_batch_ = true;
    // A transform set before Begin is dropped here. End leaves the last one standing, so it still
    // applies to draws made outside a batch.
    transform_ = Transform2D{};
  }
  void End() override {
    Flush();
    in_batch_ = false;
  }
  void Flush() override {
    if (quads_.empty()) return;
    if (flags_ & SPRITE_SORT_TEXTURE) {
      // Stable, so quads of one texture keep their drawing order. Between textures the order
      // follows their addresses, so callers that overlap different textures can't count on drawing
      // order with this flag.
      std::stable_sort(quads_.begin(), quads_.end(),
                       [](const Quad& a, const Quad& b) { return a.texture < b.texture; });
    }
    const bool blend = (flags_ & SPRITE_ALPHABLEND) != 0;
    std::size_t i = 0;
    // A plain fill that is opaque at every corner blends to its own colour
    // (source times 1, destination times 0): it is drawn without the blend,
    // which spares the rasteriser reading the pixels under it.
    auto run_blend = [&](const Quad& q) { return blend && !(q.texture == nullptr && Opaque(q)); };
    while (i < quads_.size()) {
      std::size_t j = i;
      vertices_.clear();
      const bool b = run_blend(quads_[i]);
      // Only neighbours are joined: textures A, A, B, A make three calls unsorted and two sorted.
      // An opaque plain fill next to a translucent one also splits, since the blend differs.
      while (j < quads_.size() && quads_[j].texture == quads_[i].texture && run_blend(quads_[j]) == b) {
        vertices_.insert(vertices_.end(), quads_[j].v, quads_[j].v + 6);
        ++j;
      }
      // TextureName also uploads pending pixel changes, so a quad shows its texture as it stands
      // at Flush, not as it was when queued.
      context_->DrawTriangles(vertices_.data(), vertices_.size(), TextureName(quads_[i].texture), b);
      i = j;
    }
    quads_.clear();
  }
  void SetTransform(const Transform2D& t) override { transform_ = t; }
  Transform2D GetTransform() const override { return transform_; }

  void DrawStretched(Texture* texture, const Rect* src, const RectF& dst, Color color, const Rect* clip) override {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Texels become fractions of the texture: a left edge of 32 in a width of 128 gives u0 = 0.25.
    // With no source rectangle the whole texture is used.
    if (texture && src) {
      u0 = float(src->left) / float(texture->Width());
      v0 = float(src->top) / float(texture->Height());
      u1 = float(src->right) / float(texture->Width());
      v1 = float(src->bottom) / float(texture->Height());
    }
    RectF d = dst;
    if (clip) {
      const float w = d.right - d.left, h = d.bottom - d.top;
      // The width and height are divisors below, so an empty or flipped rectangle is dropped here.
      // Without a clip it is queued as given.
      if (w <= 0 || h <= 0) return;
      // The clip is compared with dst before the transform, so both are in the same untransformed
      // coordinates.
      RectF c{std::max(d.left, float(clip->left)), std::max(d.top, float(clip->top)),
              std::min(d.right, float(clip->right)), std::min(d.bottom, float(clip->bottom))};
      if (c.right <= c.left || c.bottom <= c.top) return;
      const float du = u1 - u0, dv = v1 - v0;
      // The far edge is worked out before the near one because both formulas need the old u0. For
      // dst 0 to 100 cut to 25 to 75, u1 becomes 0.75 and then u0 0.25, so the picture is cropped
      // rather than squeezed.
      u1 = u0 + du * (c.right - d.left) / w;
      u0 = u0 + du * (c.left - d.left) / w;
      v1 = v0 + dv * (c.bottom - d.top) / h;
      v0 = v0 + dv * (c.top - d.top) / h;
      d = c;
    }
    Color cs[4] = {color, color, color, color};
    Push(texture, d, u0, v0, u1, v1, cs);
  }

  void FillGradient(const RectF& dst, Color tl, Color tr, Color bl, Color br) override {
    Color cs[4] = {tl, tr, bl, br};
    Push(nullptr, dst, 0, 0, 1, 1, cs);
  }

 private:
  static bool Opaque(const Quad& q) {
    for (const Vertex2D& v : q.v) {
      if (v.rgba[3] != 255) return false;
    }
    return true;
  }
  void Push(Texture* texture, const RectF& d, float u0, float v0, float u1, float v1, const Color cs[4]) {
    Quad q;
    q.texture = texture;
    auto corner = [&](Vertex2D* out, float x, float y, float u, float v, Color c) {
      // Positions are transformed when queued, so a later SetTransform doesn't move quads already
      // waiting.
      PointF p = transform_.Apply({x, y});
      out->x = p.x;
      out->y = p.y;
      out->u = u;
      out->v = v;
      PackColor(c, out->rgba);
    };
    corner(&q.v[0], d.left, d.top, u0, v0, cs[0]);
    corner(&q.v[1], d.right, d.top, u1, v0, cs[1]);
    corner(&q.v[2], d.left, d.bottom, u0, v1, cs[2]);
    q.v[3] = q.v[1];
    corner(&q.v[4], d.right, d.bottom, u1, v1, cs[3]);
    q.v[5] = q.v[2];
    quads_.push_back(q);
    if (!in_batch_) {
      // Outside Begin/End each draw is a batch of its own.
      unsigned saved = flags_;
      // After End, flags_ still holds the last batch's flags. Without this swap, a lone draw
      // following Begin(0) would lose its blending.
      flags_ = SPRITE_ALPHABLEND;
      Flush();
      flags_ = saved;
    }
  }

  Context* context_;
  unsigned flags_ = SPRITE_ALPHABLEND;
  bool in_batch_ = false;
  Transform2D transform_;
  std::vector<Quad> quads_;
  std::vector<Vertex2D> vertices_;
};

class GlLine : public Line {
 public:
  explicit GlLine(Context* context) : context_(context) {}
  // Zero and negative widths fall back to one pixel.
  void SetWidth(float w) override { width_ = w > 0 ? w : 1; }
  float Width() const override { return width_; }
  void Begin() override {}
  void End() override {}

  // Each segment is a quad centred on the pixel centres it joins, with square
  // ends, so a one-pixel polyline through integer points covers exactly the
  // pixels on it (corners included).
  void Draw(const PointF* points, std::size_t count, Color color) override {
    if (count < 2) return;
    vertices_.clear();
    const float half = width_ / 2;
    for (std::size_t i = 0; i + 1 < count; ++i) {
      float ax = points[i].x + 0.5f, ay = points[i].y + 0.5f;
      float bx = points[i + 1].x + 0.5f, by = points[i + 1].y + 0.5f;
      float dx = bx - ax, dy = by - ay;
      float len = std::sqrt(dx * dx + dy * dy);
      // Repeated points have no direction, and dividing by their length would give invalid
      // coordinates.
      if (len <= 0) continue;
      dx /= len;
      dy /= len;
      // Both ends move out by half the width. From (2,5) to (4,5) at width 1, the centres 2.5 and
      // 4.5 become 2 and 5, with y from 5 to 6: pixels 2, 3 and 4 of row 5.
      ax -= dx * half;
      ay -= dy * half;
      bx += dx * half;
      by += dy * half;
      // The direction turned a quarter and scaled to half the width, giving the offset to each
      // long side.
      float nx = -dy * half, ny = dx * half;
      Vertex2D v[4];
      float xs[4] = {ax + nx, bx + nx, ax - nx, bx - nx};
      float ys[4] = {ay + ny, by + ny, ay - ny, by - ny};
      for (int k = 0; k < 4; ++k) {
        v[k] = Vertex2D{xs[k], ys[k], 0, 0, {0, 0, 0, 0}};
        PackColor(color, v[k].rgba);
      }
      vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[1], v[3], v[2]});
    }
    context_->DrawTriangles(vertices_.data(), vertices_.size(), 0, true);
  }

 private:
  Context* context_;
  float width_ = 1;
  std::vector<Vertex2D> vertices_;
};

}  // namespace

std::unique_ptr<Sprite> MakeSprite(Context* context) { return std::make_unique<GlSprite>(context); }
std::unique_ptr<Line> MakeLine(Context* context) { return std::make_unique<GlLine>(context); }

}  // namespace gfx::gl

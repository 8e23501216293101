/*
 * Records drawing instead of showing it, so tests can inspect what would have been drawn. The
 * sprites, lines and fonts that the device makes hold a pointer to its one record list and append
 * to it, so draws from different objects stay in call order, and the device must outlive those
 * objects. Clear appends to the same list, and Present compares the newest stretch of it with the
 * stretch before. Textures are plain memory, and effects know only the technique names found in
 * their source text.
 */
#include "ui/gfx/null_device.h"

#include <algorithm>
#include <sstream>

#include "platform/env.h"
#include "ui/gfx/png_file.h"

namespace gfx {
namespace {

class NullSprite : public Sprite {
 public:
  explicit NullSprite(std::vector<DrawRecord>* log) : log_(log) {}
  // Each batch starts from the identity transform, so a transform set before Begin has no effect
  // on the draws after it.
  void Begin(unsigned) override { transform_ = Transform2D{}; }
  void End() override {}
  void Flush() override {}
  void SetTransform(const Transform2D& t) override { transform_ = t; }
  Transform2D GetTransform() const override { return transform_; }
  void DrawStretched(Texture* texture, const Rect* src, const RectF& dst, Color color, const Rect* clip) override {
    // The clip is applied before the transform, in the caller's coordinates: a dst spanning 0 to
    // 100 across with a clip of 20 to 60 becomes 20 to 60, and only then is it scaled or moved. A
    // quad with no area left leaves no record.
    RectF d = dst;
    if (clip) {
      d.left = std::max(d.left, float(clip->left));
      d.top = std::max(d.top, float(clip->top));
      d.right = std::min(d.right, float(clip->right));
      d.bottom = std::min(d.bottom, float(clip->bottom));
      if (d.right <= d.left || d.bottom <= d.top) return;
    }
    // Only two opposite corners are transformed. With a scale of 2 and dx of 10, a left edge at 5
    // is recorded at 20.
    PointF a = transform_.Apply({d.left, d.top}), b = transform_.Apply({d.right, d.bottom});
    DrawRecord r;
    r.kind = DrawRecord::Kind::kQuad;
    r.texture = texture;
    if (src) r.src = *src;
    r.dst = RectF{a.x, a.y, b.x, b.y};
    r.color = color;
    log_->push_back(std::move(r));
  }
  void FillGradient(const RectF& dst, Color tl, Color tr, Color bl, Color br) override {
    PointF a = transform_.Apply({dst.left, dst.top}), b = transform_.Apply({dst.right, dst.bottom});
    DrawRecord r;
    r.kind = DrawRecord::Kind::kGradient;
    r.dst = RectF{a.x, a.y, b.x, b.y};
    r.corners[0] = tl;
    r.corners[1] = tr;
    r.corners[2] = bl;
    r.corners[3] = br;
    log_->push_back(std::move(r));
  }

 private:
  std::vector<DrawRecord>* log_;
  Transform2D transform_;
};

class NullLine : public Line {
 public:
  explicit NullLine(std::vector<DrawRecord>* log) : log_(log) {}
  void SetWidth(float w) override { width_ = w; }
  float Width() const override { return width_; }
  void Begin() override {}
  void End() override {}
  void Draw(const PointF* points, std::size_t count, Color color) override {
    DrawRecord r;
    r.kind = DrawRecord::Kind::kLine;
    // The points are copied, so the caller may reuse its array after the call.
    r.points.assign(points, points + count);
    r.color = color;
    log_->push_back(std::move(r));
  }

 private:
  std::vector<DrawRecord>* log_;
  float width_ = 1;
};

// East Asian wide characters (Hangul, CJK, kana, full-width forms) take two
// cells, as in the faces that draw them.
bool IsWide(char32_t c) {
  // The last full-width range but one stops at 0xFF60, so the half-width katakana that start at
  // 0xFF61 take one cell.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

class NullFont : public Font {
 public:
  NullFont(const FontDesc& desc, std::vector<DrawRecord>* log) : Font(desc), log_(log) {}
  int Advance(char32_t c) const override {
    if (c == U'\n' || c == U'\r') return 0;
    // With width 0 and height 15 a narrow character advances 7 and a wide one 14. The floor of 1
    // below keeps characters from having no width when the height is 1 or less.
    int w = Desc().width > 0 ? Desc().width : Desc().height / 2;
    if (w <= 0) w = 1;
    return IsWide(c) ? 2 * w : w;
  }
  int LineHeight() const override { return Desc().height > 0 ? Desc().height : 1; }

 protected:
  void DrawRun(Sprite*, std::u16string_view text, std::size_t begin, std::size_t end, int x, int y, Color color,
               const Rect*) override {
    // The sprite and the clip are ignored: x and y are recorded without the sprite's transform,
    // and a run outside the clip is still recorded.
    DrawRecord r;
    r.kind = DrawRecord::Kind::kText;
    r.text = std::u16string(text.substr(begin, end - begin));
    r.font = this;
    r.x = x;
    r.y = y;
    r.color = color;
    log_->push_back(std::move(r));
  }

 private:
  std::vector<DrawRecord>* log_;
};

// The techniques of an effect file ("#technique NAME" lines); parameters are
// taken as given.
class NullEffect : public Effect {
 public:
  explicit NullEffect(std::vector<std::string> techniques) : techniques_(std::move(techniques)) {}
  std::vector<std::string> Techniques() const override { return techniques_; }
  bool SetTechnique(const std::string& name) override {
    // Nothing is selected; the result only tells whether the source named this technique.
    return std::find(techniques_.begin(), techniques_.end(), name) != techniques_.end();
  }
  bool SetMatrix(const std::string&, const glm::mat4&) override { return true; }
  bool SetFloat(const std::string&, float) override { return true; }
  bool SetVector(const std::string&, const glm::vec4&) override { return true; }
  bool SetTexture(const std::string&, Texture*) override { return true; }
  bool Begin() override { return true; }
  void End() override {}

 private:
  std::vector<std::string> techniques_;
};

}  // namespace

MemoryTexture::MemoryTexture(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format), pixels_(std::size_t(width) * std::size_t(height), 0) {}

// One lock at a time: a second call fails until Unlock, and a refused call leaves out untouched.
// The pitch is that of the whole texture, even for a partial rect.
bool MemoryTexture::Lock(LockedRect* out, const Rect* rect) {
  if (locked_ || out == nullptr) return false;
  Rect r = rect ? *rect : Rect{0, 0, width_, height_};
  if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.Empty()) return false;
  locked_ = true;
  if (format_ == TextureFormat::kA8) {
    // Alpha bytes, packed, over the start of the same store.
    out->pitch = width_;
    // In a texture 8 wide, a rect at left 3, top 2 starts at byte 2 * 8 + 3 = 19. In the four-byte
    // formats below, the same rect starts at pixel 19, which is byte 76.
    out->bits = reinterpret_cast<std::uint8_t*>(pixels_.data()) + std::size_t(r.top) * width_ + r.left;
    return true;
  }
  out->pitch = width_ * 4;
  out->bits = reinterpret_cast<std::uint8_t*>(pixels_.data() + std::size_t(r.top) * width_ + r.left);
  return true;
}

void NullDevice::Clear(Color color, float) {
  DrawRecord r;
  r.kind = DrawRecord::Kind::kClear;
  r.color = color;
  records_.push_back(std::move(r));
}

std::unique_ptr<Texture> NullDevice::CreateTexture(int width, int height, TextureFormat format) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_unique<MemoryTexture>(width, height, format);
}

std::unique_ptr<Texture> NullDevice::LoadTexture(const std::string& path, bool use_key, Color color_key) {
  Picture pic;
  if (!ReadPicture(path, &pic)) return nullptr;
  auto tex = std::make_unique<MemoryTexture>(pic.width, pic.height, TextureFormat::kA8R8G8B8);
  for (Color& c : pic.pixels) {
    // The whole ARGB value must match, alpha included; matching pixels become fully transparent.
    if (use_key && c == color_key) c = 0;
  }
  tex->MutablePixels() = std::move(pic.pixels);
  return tex;
}

std::unique_ptr<Sprite> NullDevice::CreateSprite() { return std::make_unique<NullSprite>(&records_); }
std::unique_ptr<Line> NullDevice::CreateLine() { return std::make_unique<NullLine>(&records_); }
std::unique_ptr<Font> NullDevice::CreateFont(const FontDesc& desc) {
  return std::make_unique<NullFont>(desc, &records_);
}

std::unique_ptr<Effect> NullDevice::CreateEffect(const std::string& path, std::string* errors) {
  std::string source;
  if (!platform::CurrentEnv()->ReadFile(path, &source)) {
    if (errors) *errors = "cannot read " + path;
    return nullptr;
  }
  std::vector<std::string> techniques;
  std::istringstream in(source);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#technique", 0) != 0) continue;
    // 10 is the length of "#technique". A line "#technique  Glow" followed by a carriage return
    // yields "Glow"; a bare "#technique" yields an empty name, which still counts as a technique.
    const std::size_t p = line.find_first_not_of(" \t", 10);
    std::string name = p == std::string::npos ? "" : line.substr(p);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    techniques.push_back(std::move(name));
  }
  if (techniques.empty()) {
    if (errors) *errors = "no technique in the effect";
    return nullptr;
  }
  return std::make_unique<NullEffect>(std::move(techniques));
}

std::vector<std::u16string> NullDevice::Texts() const {
  std::vector<std::u16string> out;
  for (const DrawRecord& r : records_) {
    if (r.kind == DrawRecord::Kind::kText) out.push_back(r.text);
  }
  return out;
}

void NullDevice::Present() {
  ++presents_;
  // A test may have cleared the records since.
  if (frame_start_ > records_.size()) frame_start_ = 0;
  // Present does not empty the list, so the frame is its tail: with 5 records and a start of 3,
  // the last two are compared.
  std::vector<DrawRecord> frame(records_.begin() + static_cast<std::ptrdiff_t>(frame_start_), records_.end());
  // Without a valid earlier frame, as at the first present or after a resize, the present is not
  // counted as unchanged, even if the records match.
  if (last_frame_valid_ && frame == last_frame_) ++unchanged_presents_;
  last_frame_ = std::move(frame);
  last_frame_valid_ = true;
  frame_start_ = records_.size();
}

}  // namespace gfx

// The null device: a Device with no screen, for tests of everything that draws.
// Textures keep their pixels in memory; sprites, fonts and lines append what
// they would draw to the device's record, in order; fonts have fixed metrics
// (each character `width` wide, or height/2 when width is 0; lines `height`
// apart), so text layout is predictable. Effects are read and their
// techniques found, but nothing is compiled and their draws do nothing;
// meshes cannot be made and the back buffer cannot be read.
#pragma once

#include <string>
#include <vector>

#include "ui/gfx/device.h"

namespace gfx {

struct DrawRecord {
  enum class Kind { kQuad, kGradient, kText, kLine, kClear };
  Kind kind = Kind::kQuad;
  const Texture* texture = nullptr;
  Rect src;
  RectF dst;
  Color color = 0;
  Color corners[4] = {0, 0, 0, 0};
  std::u16string text;  // kText
  const Font* font = nullptr;
  int x = 0, y = 0;            // kText: top-left of the run
  std::vector<PointF> points;  // kLine
  bool operator==(const DrawRecord&) const = default;
};

class NullDevice : public Device {
 public:
  NullDevice(int width = 1920, int height = 1080) : width_(width), height_(height) {}

  int BackBufferWidth() const override { return width_; }
  int BackBufferHeight() const override { return height_; }
  void Clear(Color color, float depth) override;
  // Counts every present; one whose records since the last present are those
  // of the frame before (texture contents are not compared) also counts as
  // unchanged.
  void Present() override;
  std::uint64_t UnchangedPresents() const override { return unchanged_presents_; }
  void RepaintNextPresent() override { last_frame_valid_ = false; }
  void SetDepthTest(bool) override {}

  std::unique_ptr<Texture> CreateTexture(int width, int height, TextureFormat format) override;
  std::unique_ptr<Texture> LoadTexture(const std::string& path, bool use_key, Color color_key) override;
  std::unique_ptr<Sprite> CreateSprite() override;
  std::unique_ptr<Line> CreateLine() override;
  std::unique_ptr<Font> CreateFont(const FontDesc& desc) override;
  std::unique_ptr<Effect> CreateEffect(const std::string& path, std::string* errors) override;
  std::unique_ptr<Mesh> LoadMesh(const std::string&, std::string* error) override {
    if (error) *error = "the null device loads no meshes";
    return nullptr;
  }
  bool ReadBackBuffer(std::vector<Color>*, int*, int*) override { return false; }

  std::vector<DrawRecord>& records() { return records_; }
  int presents() const { return presents_; }
  // The texts drawn so far, in order.
  std::vector<std::u16string> Texts() const;

 protected:
  void ResizeBackBuffer(int width, int height) override {
    width_ = width;
    height_ = height;
    last_frame_valid_ = false;
  }

 private:
  int width_, height_;
  int presents_ = 0;
  std::uint64_t unchanged_presents_ = 0;
  std::vector<DrawRecord> records_;
  std::size_t frame_start_ = 0;  // records_ of the frame being drawn start here
  std::vector<DrawRecord> last_frame_;
  bool last_frame_valid_ = false;
};

// A texture whose pixels live only in memory (also used by the null device).
class MemoryTexture : public Texture {
 public:
  MemoryTexture(int width, int height, TextureFormat format);
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  TextureFormat Format() const override { return format_; }
  bool Lock(LockedRect* out, const Rect* rect) override;
  void Unlock() override { locked_ = false; }
  void SetFilter(TextureFilter f) override { filter_ = f; }
  TextureFilter Filter() const override { return filter_; }
  const std::vector<Color>& Pixels() const { return pixels_; }
  std::vector<Color>& MutablePixels() { return pixels_; }

 private:
  int width_, height_;
  TextureFormat format_;
  TextureFilter filter_ = TextureFilter::kLinear;
  bool locked_ = false;
  std::vector<Color> pixels_;
};

}  // namespace gfx

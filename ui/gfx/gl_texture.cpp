#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

class GlTexture : public Texture {
 public:
  GlTexture(int width, int height, TextureFormat format)
      : width_(width), height_(height), format_(format), bpp_(BytesPerPixel(format)) {
    // The driver's copy starts cleared; the one Lock hands out is made at the
    // first Lock, so a texture nobody writes to costs no pixels of its own.
    // (calloc's large blocks are fresh pages: reading them touches nothing.)
    std::unique_ptr<void, decltype(&std::free)> zeros(std::calloc(std::max<std::size_t>(1, Bytes()), 1), &std::free);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    if (format == TextureFormat::kA8) {
      // White of the byte's alpha, as the glyphs' ARGB pictures were.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.get());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.get());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == TextureFormat::kX8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    ApplyFilter();
    NoteTextureChange();
  }
  ~GlTexture() override {
    // Queued draws of this texture go before it does.
    if (Context* c = ActiveContext()) c->SubmitIfUsing(name_);
    glDeleteTextures(1, &name_);
    NoteTextureChange();
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  TextureFormat Format() const override { return format_; }

  bool Lock(LockedRect* out, const Rect* rect) override {
    if (locked_ || out == nullptr) return false;
    Rect r = rect ? *rect : Rect{0, 0, width_, height_};
    if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.Empty()) return false;
    if (pixels_.empty()) RestoreCopy();
    locked_ = true;
    lock_rect_ = r;
    out->pitch = width_ * bpp_;
    out->bits = pixels_.data() + (std::size_t(r.top) * width_ + r.left) * std::size_t(bpp_);
    return true;
  }

  void Unlock() override {
    if (!locked_) return;
    locked_ = false;
    if (dirty_.Empty()) {
      dirty_ = lock_rect_;
    } else {
      dirty_ = Rect{std::min(dirty_.left, lock_rect_.left), std::min(dirty_.top, lock_rect_.top),
                    std::max(dirty_.right, lock_rect_.right), std::max(dirty_.bottom, lock_rect_.bottom)};
    }
  }

  void SetFilter(TextureFilter f) override {
    if (f == filter_) return;
    if (Context* c = ActiveContext()) c->SubmitIfUsing(name_);
    NoteTextureChange();
    filter_ = f;
    glBindTexture(GL_TEXTURE_2D, name_);
    ApplyFilter();
  }
  TextureFilter Filter() const override { return filter_; }

  // Sends the rows changed since the last draw.
  unsigned Upload() {
    if (!dirty_.Empty()) {
      // Draws queued before the change see the texture as it was.
      if (Context* c = ActiveContext()) c->SubmitIfUsing(name_);
      NoteTextureChange();
      glBindTexture(GL_TEXTURE_2D, name_);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
      const std::uint8_t* first = pixels_.data() + (std::size_t(dirty_.top) * width_ + dirty_.left) * std::size_t(bpp_);
      if (format_ == TextureFormat::kA8) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirty_.left, dirty_.top, dirty_.Width(), dirty_.Height(), GL_RED,
                        GL_UNSIGNED_BYTE, first);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirty_.left, dirty_.top, dirty_.Width(), dirty_.Height(), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, first);
      }
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      if (filter_ == TextureFilter::kAnisotropic) glGenerateMipmap(GL_TEXTURE_2D);
      dirty_ = Rect{};
      blank_ = false;
      // A picture (files, the shared stills) is written once and then only
      // drawn: the driver's copy is enough until the next Lock reads it back.
      // Glyph pages take a glyph at a time and keep theirs.
      if (format_ != TextureFormat::kA8) std::vector<std::uint8_t>().swap(pixels_);
    }
    return name_;
  }

 private:
  std::size_t Bytes() const { return std::size_t(width_) * std::size_t(height_) * std::size_t(bpp_); }

  // The copy Lock hands out: cleared while nothing was sent, else read back
  // from the driver's.
  void RestoreCopy() {
    if (blank_) {
      pixels_.assign(Bytes(), 0);
      return;
    }
    pixels_.resize(Bytes());
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (format_ == TextureFormat::kA8) {
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
    } else {
      glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
  }

  void ApplyFilter() {
    GLint mag = filter_ == TextureFilter::kPoint ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    if (filter_ == TextureFilter::kAnisotropic) {
      min = GL_LINEAR_MIPMAP_LINEAR;
      glGenerateMipmap(GL_TEXTURE_2D);
      if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(most, 8.0f));
      }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  }

  int width_, height_;
  TextureFormat format_;
  int bpp_;
  TextureFilter filter_ = TextureFilter::kLinear;
  GLuint name_ = 0;
  bool locked_ = false;
  bool blank_ = true;  // nothing sent to the driver since it was made
  Rect lock_rect_, dirty_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<Texture> MakeTexture(int width, int height, TextureFormat format) {
  if (width <= 0 || height <= 0) return nullptr;
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  if (width > most || height > most) return nullptr;
  return std::make_unique<GlTexture>(width, height, format);
}

unsigned TextureName(Texture* texture) {
  auto* t = dynamic_cast<GlTexture*>(texture);
  return t ? t->Upload() : 0;
}

}  // namespace gfx::gl

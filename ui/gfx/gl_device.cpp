#include <epoxy/gl.h>

#include <cstring>

#include "platform/env.h"
#include "ui/gfx/gl_internal.h"
#include "ui/gfx/png_file.h"

namespace gfx::gl {
namespace {

class GlDevice;

// The layer's colour is a texture of the back buffer's size, sampled texel
// for pixel; its depth buffer is its own, so the frame it is shown in needs
// none.
class GlLayer : public Layer {
 public:
  GlLayer(GlDevice* device, Context* context) : device_(device), context_(context) {}
  ~GlLayer() override;
  bool Make(int width, int height);
  bool Begin() override;
  void End() override;
  void Draw() override;
  unsigned fbo() const { return fbo_; }

 private:
  GlDevice* device_;
  Context* context_;
  int width_ = 0, height_ = 0;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

class GlDevice : public Device {
 public:
  GlDevice(std::function<void()> swap, int width, int height) : swap_(std::move(swap)) {
    context_.width = width;
    context_.height = height;
  }

  ~GlDevice() override { ReleaseTargets(); }

  // A frame draws straight into the window's back buffer when nothing needs
  // another: the window's drawable has the device's size and the frame before
  // did not test depth (the window has no depth buffer). Otherwise it draws into
  // an off-screen back buffer of the device's own size, which Present copies
  // to the window: the size then does not depend on what the window manager
  // grants. The copy of a whole screen per frame is what the software
  // rasteriser pays most for, so it is made only when needed.
  bool Init(unsigned window_fbo) {
    window_fbo_ = window_fbo;
    if (epoxy_gl_version() < 33 || !context_.Init()) return false;
    context_.bind_target = [this] { BindFrameTarget(); };
    // Made current, GL took the window's size.
    DrawableSize(&gl_width_, &gl_height_);
    offscreen_ = !DrawsDirect(gl_width_, gl_height_);
    return !offscreen_ || MakeTargets();
  }

  int BackBufferWidth() const override { return context_.width; }
  int BackBufferHeight() const override { return context_.height; }

  void Clear(Color color, float depth) override { context_.Clear(color, depth); }

  // A frame that draws what the screen already shows is neither sent nor
  // shown again.
  void Present() override {
    depth_last_ = depth_frame_;
    depth_frame_ = false;
    if (context_.FrameUnchanged()) {
      context_.DropFrame();
      ++unchanged_presents_;
      return;
    }
    context_.EndFrame();
    if (swap_) {
      if (offscreen_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window_fbo_);
        GLint vp[4] = {0, 0, context_.width, context_.height};
        if (window_size_) window_size_(&vp[2], &vp[3]);
        glBlitFramebuffer(0, 0, context_.width, context_.height, 0, 0, vp[2], vp[3], GL_COLOR_BUFFER_BIT, GL_LINEAR);
      }
      swap_();
      swapped_ = true;
    }
  }

  void SetWindowSize(std::function<void(int*, int*)> f) { window_size_ = std::move(f); }

  void RepaintNextPresent() override { context_.Repaint(); }
  std::uint64_t UnchangedPresents() const override { return unchanged_presents_; }

  void SetDepthTest(bool on) override {
    context_.DrawDirect();
    if (layer_ != nullptr) {
      glBindFramebuffer(GL_FRAMEBUFFER, layer_->fbo());
      if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
      return;
    }
    if (on) {
      // The frame goes on off-screen, where the depth buffer is, with what
      // it drew so far; so do the frames after it until one draws without
      // the depth test.
      depth_frame_ = true;
      if (!offscreen_) {
        SwitchTarget(true);
      } else if (depth_ == 0) {
        MakeDepth();
      }
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
  }

  std::unique_ptr<Texture> CreateTexture(int width, int height, TextureFormat format) override {
    return MakeTexture(width, height, format);
  }

  std::unique_ptr<Texture> LoadTexture(const std::string& path, bool use_key, Color color_key) override {
    Picture pic;
    if (!ReadPicture(path, &pic)) return nullptr;
    auto tex = MakeTexture(pic.width, pic.height, TextureFormat::kA8R8G8B8);
    if (!tex) return nullptr;
    LockedRect lr;
    if (!tex->Lock(&lr)) return nullptr;
    for (int y = 0; y < pic.height; ++y) {
      Color* row = reinterpret_cast<Color*>(lr.bits + y * lr.pitch);
      const Color* in = pic.pixels.data() + std::size_t(y) * pic.width;
      for (int x = 0; x < pic.width; ++x) row[x] = (use_key && in[x] == color_key) ? 0 : in[x];
    }
    tex->Unlock();
    return tex;
  }

  std::unique_ptr<Sprite> CreateSprite() override { return MakeSprite(&context_); }
  std::unique_ptr<Line> CreateLine() override { return MakeLine(&context_); }
  std::unique_ptr<Font> CreateFont(const FontDesc& desc) override { return MakeFont(this, desc); }

  std::unique_ptr<Effect> CreateEffect(const std::string& path, std::string* errors) override {
    std::string source;
    if (!platform::CurrentEnv()->ReadFile(path, &source)) {
      if (errors) *errors = "cannot read " + path;
      return nullptr;
    }
    return MakeEffect(source, errors);
  }

  std::unique_ptr<Mesh> LoadMesh(const std::string& path, std::string* error) override {
    return MakeMesh(this, path, error);
  }

  std::unique_ptr<Layer> CreateLayer() override {
    auto layer = std::make_unique<GlLayer>(this, &context_);
    if (!layer->Make(context_.width, context_.height)) return nullptr;
    return layer;
  }

  // While a layer is drawn, the frame's target is the layer's.
  void SetLayer(GlLayer* layer) { layer_ = layer; }
  GlLayer* layer() const { return layer_; }

  bool ReadBackBuffer(std::vector<Color>* pixels, int* width, int* height) override {
    const int w = context_.width, h = context_.height;
    if (w <= 0 || h <= 0) return false;
    context_.Submit();
    glFinish();
    // Read in the back buffer's own byte order (no conversion in the driver),
    // into a buffer kept from the last read.
    read_.resize(std::size_t(w) * std::size_t(h));
    // After a present the window's back buffer still holds the frame: the
    // software rasteriser's swap copies it to the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_ ? fbo_ : window_fbo_);
    glReadBuffer(offscreen_ || window_fbo_ != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read_.data());
    pixels->resize(read_.size());
    // GL rows run bottom to top and hold R, G, B, A bytes; the screen's alpha
    // means nothing, so opaque ARGB words.
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* in = read_.data() + std::size_t(h - 1 - y) * w;
      Color* out = pixels->data() + std::size_t(y) * w;
      for (int x = 0; x < w; ++x) {
        std::uint8_t b[4];
        std::memcpy(b, &in[x], 4);
        out[x] = 0xFF000000u | (Color(b[0]) << 16) | (Color(b[1]) << 8) | Color(b[2]);
      }
    }
    *width = w;
    *height = h;
    return glGetError() == GL_NO_ERROR;
  }

 protected:
  void ResizeBackBuffer(int width, int height) override {
    context_.Submit();
    context_.Repaint();
    context_.width = width;
    context_.height = height;
    ReleaseTargets();
    if (offscreen_) MakeTargets();
    context_.Rebind();  // the next frame chooses its target again
  }

 private:
  void DrawableSize(int* w, int* h) const {
    *w = *h = 0;
    if (window_size_) window_size_(w, h);
  }

  // GL gives the window's back buffer the window's size when it first draws
  // into it after a swap, not when the window is resized: until a swap, a
  // resized window's back buffer keeps its old size. Told the window's size
  // at each frame's start, this keeps what GL has.
  void TrackDrawable(int w, int h) {
    if (swapped_) {
      gl_width_ = w;
      gl_height_ = h;
      gl_size_known_ = true;
      swapped_ = false;
    } else if (w != gl_width_ || h != gl_height_) {
      gl_size_known_ = false;
    }
  }

  // The window's back buffer is the device's: of its size for sure, and no
  // depth test wanted.
  bool WindowHoldsFrame() const {
    return gl_size_known_ && gl_width_ == context_.width && gl_height_ == context_.height;
  }
  bool DrawsDirect(int w, int h) const {
    return swap_ && !depth_last_ && WindowHoldsFrame() && w == context_.width && h == context_.height;
  }

  // Before a frame's first drawing: the window's back buffer or the
  // off-screen one, whichever the frame needs.
  void BindFrameTarget() {
    if (layer_ != nullptr) {
      glBindFramebuffer(GL_FRAMEBUFFER, layer_->fbo());
      glViewport(0, 0, context_.width, context_.height);
      return;
    }
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    TrackDrawable(w, h);
    const bool offscreen = !DrawsDirect(w, h);
    if (offscreen != offscreen_) SwitchTarget(offscreen);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? fbo_ : window_fbo_);
    glViewport(0, 0, context_.width, context_.height);
  }

  // Moves drawing to the other target, with what the current one holds when
  // both have the device's size (a frame that does not clear first goes on
  // from the last one; a frame half drawn goes on where it is).
  void SwitchTarget(bool offscreen) {
    if (offscreen) {
      if (fbo_ == 0) MakeTargets();
      if (WindowHoldsFrame()) Copy(window_fbo_, fbo_);
    } else {
      Copy(fbo_, window_fbo_);
      ReleaseTargets();
    }
    offscreen_ = offscreen;
  }

  void Copy(unsigned from, unsigned to) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, context_.width, context_.height, 0, 0, context_.width, context_.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }

  // The depth buffer comes with a depth test (the room's) and goes with the
  // off-screen buffer: a screen of dialogs alone does without their
  // back-buffer-sized memory.
  bool MakeTargets() {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, context_.width, context_.height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glViewport(0, 0, context_.width, context_.height);
    if (depth_frame_ || depth_last_) MakeDepth();
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  // Made in the middle of a frame, it starts cleared as the frame's clear
  // left it.
  void MakeDepth() {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, context_.width, context_.height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glClearDepth(context_.LastClearDepth());
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  void ReleaseTargets() {
    glBindFramebuffer(GL_FRAMEBUFFER, window_fbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
  }

  GLuint window_fbo_ = 0, fbo_ = 0, color_ = 0, depth_ = 0;
  GlLayer* layer_ = nullptr;          // being drawn into
  bool depth_frame_ = false;          // this frame tests depth
  bool depth_last_ = false;           // the last presented frame did
  bool offscreen_ = true;             // frames draw into fbo_, not the window
  int gl_width_ = 0, gl_height_ = 0;  // the window's back buffer as GL has it
  bool gl_size_known_ = true;
  bool swapped_ = false;  // a swap since the last frame's start
  std::function<void(int*, int*)> window_size_;
  std::function<void()> swap_;
  std::uint64_t unchanged_presents_ = 0;
  std::vector<std::uint32_t> read_;
  Context context_;
};

GlLayer::~GlLayer() {
  if (device_->layer() == this) End();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  NoteTextureChange();
}

bool GlLayer::Make(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  context_->Submit();
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  context_->Rebind();
  NoteTextureChange();
  return complete;
}

bool GlLayer::Begin() {
  if (device_->layer() != nullptr || width_ != context_->width || height_ != context_->height) return false;
  context_->BeginAside();
  device_->SetLayer(this);
  return true;
}

void GlLayer::End() {
  if (device_->layer() != this) return;
  context_->EndAside();
  glDisable(GL_DEPTH_TEST);
  device_->SetLayer(nullptr);
}

void GlLayer::Draw() {
  if (width_ != context_->width || height_ != context_->height) return;
  // GL keeps the layer's rows bottom first: the screen's top row is the
  // texture's last.
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  const Vertex2D quad[6] = {
      {0, 0, 0, 1, {255, 255, 255, 255}}, {w, 0, 1, 1, {255, 255, 255, 255}}, {w, h, 1, 0, {255, 255, 255, 255}},
      {0, 0, 0, 1, {255, 255, 255, 255}}, {w, h, 1, 0, {255, 255, 255, 255}}, {0, h, 0, 0, {255, 255, 255, 255}},
  };
  context_->DrawTriangles(quad, 6, color_, false);
}

}  // namespace

std::unique_ptr<Device> MakeDevice(std::function<void()> swap, std::function<void(int*, int*)> window_size, int width,
                                   int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto device = std::make_unique<GlDevice>(std::move(swap), width, height);
  device->SetWindowSize(std::move(window_size));
  GLint window_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_fbo);
  if (!device->Init(static_cast<unsigned>(window_fbo))) return nullptr;
  return device;
}

}  // namespace gfx::gl

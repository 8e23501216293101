// Internal to the OpenGL device (ui/gfx/gl_*.cpp): the shared state of one GL
// context and the makers of its objects. GL names are plain unsigned numbers
// here so that this header needs no GL include.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/gfx/device.h"

namespace gfx::gl {

// One vertex of the 2D batch: screen position, texture coordinate, RGBA bytes.
struct Vertex2D {
  float x, y, u, v;
  unsigned char rgba[4];
};
static_assert(sizeof(Vertex2D) == 20, "vertices are compared as bytes");

// What every 2D object of a context shares: the programs, the white texture,
// the buffers, and the back-buffer size.
//
// 2D drawing is queued, not sent at once: a frame's clears and triangles go
// to GL together when the frame is presented or read back (or before anything
// draws with GL directly), with one vertex upload, the draws of one texture
// and blend that follow each other joined, and only the state that changes
// set. The order of the draws is kept, so the pixels are the same as sending
// each draw at once. A frame that queued exactly what the last presented one
// drew, with no texture changed and nothing drawn directly, need not be sent
// or shown again (FrameUnchanged).
class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  bool Init();
  int width = 0, height = 0;
  // Called before a frame's first GL drawing (queued or direct): binds the
  // framebuffer the frame draws into.
  std::function<void()> bind_target;
  // The next GL drawing binds the target again (the targets were made anew).
  void Rebind() { bound_ = false; }

  // Queues a clear of the whole back buffer.
  void Clear(Color color, float depth);
  // Queues triangles of vertices with texture (0: a plain fill) and the
  // blend on or off.
  void DrawTriangles(const Vertex2D* vertices, std::size_t count, unsigned texture, bool blend);
  // Sends what is queued. Before GL is used directly, call DrawDirect instead.
  void Submit();
  // Sends what is queued when a queued draw samples texture (about to change).
  void SubmitIfUsing(unsigned texture);
  // Sends what is queued and notes that the frame draws outside the queue.
  void DrawDirect();
  // True when the frame queued since the last EndFrame draws what the last
  // presented frame drew: nothing of it was sent, nothing drawn directly, no
  // texture changed, the same clears and triangles.
  bool FrameUnchanged() const;
  // Presenting: sends the frame and keeps it to compare the next one with.
  void EndFrame();
  // Presenting an unchanged frame: drops it unsent.
  void DropFrame();
  // The screen must be drawn again in full (new back buffer, window exposed).
  void Repaint() { last_valid_ = false; }
  // Drawing into a layer: the frame's queue and what it noted (sent, drawn
  // directly, bound) are put aside, the layer's drawing is queued and sent
  // on its own (bind_target then binds the layer), and at EndAside the
  // frame comes back as it was, to be bound again at its next drawing. The
  // layer's new contents count as a texture change.
  void BeginAside();
  void EndAside();
  // The depth the last clear sent cleared to.
  float LastClearDepth() const { return last_clear_depth_; }

 private:
  struct Op {
    std::uint32_t first = 0, count = 0;  // vertices; count 0: a clear
    unsigned texture = 0;
    bool blend = false;
    Color clear_color = 0;
    float clear_depth = 0;
    bool operator==(const Op&) const = default;
  };
  void Send();
  unsigned program_ = 0, fill_program_ = 0, vao_ = 0, vbo_ = 0;
  int screen_uniform_ = -1, texture_uniform_ = -1, fill_screen_uniform_ = -1;
  std::vector<Op> ops_, last_ops_;
  std::vector<Vertex2D> vertices_, last_vertices_;
  void BindTarget();
  bool sent_ = false;    // part of this frame went to GL already
  bool bound_ = false;   // this frame's target is bound
  bool direct_ = false;  // this frame drew outside the queue
  bool last_valid_ = false;
  struct Aside {
    std::vector<Op> ops;
    std::vector<Vertex2D> vertices;
    bool sent = false, direct = false;
  } aside_;
  unsigned last_texture_changes_ = 0;
  float last_clear_depth_ = 1.0f;
};

// Counts every change of a texture's contents (made, uploaded, deleted):
// a frame with the same triangles over changed textures looks different.
unsigned TextureChanges();
void NoteTextureChange();

// The context that drew last; direct GL drawing (meshes, effects) tells it
// first, so that the queue goes before.
Context* ActiveContext();

// Compiles a vertex and fragment shader pair into a program; 0 and *errors on
// failure.
unsigned BuildProgram(const std::string& vertex, const std::string& fragment, std::string* errors);

// The GL name of a texture made by this device (0 for null or foreign ones).
// Uploads pending changes first.
unsigned TextureName(Texture* texture);

std::unique_ptr<Texture> MakeTexture(int width, int height, TextureFormat format);
std::unique_ptr<Sprite> MakeSprite(Context* context);
std::unique_ptr<Line> MakeLine(Context* context);
std::unique_ptr<Font> MakeFont(Device* device, const FontDesc& desc);
std::unique_ptr<Effect> MakeEffect(const std::string& source, std::string* errors);
std::unique_ptr<Mesh> MakeMesh(Device* device, const std::string& path, std::string* error);

// The device over the current GL context with a back buffer of width × height;
// swap shows the window, window_size tells the window's drawable size. Null
// when the context lacks what the device needs (OpenGL 3.3).
std::unique_ptr<Device> MakeDevice(std::function<void()> swap, std::function<void(int*, int*)> window_size, int width,
                                   int height);

// Packs an ARGB word as RGBA bytes.
inline void PackColor(Color c, unsigned char out[4]) {
  out[0] = static_cast<unsigned char>(RedOf(c));
  out[1] = static_cast<unsigned char>(GreenOf(c));
  out[2] = static_cast<unsigned char>(BlueOf(c));
  out[3] = static_cast<unsigned char>(AlphaOf(c));
}

}  // namespace gfx::gl

// Internal to the OpenGL device (ui/gfx/gl_*.cpp): the shared state of one GL
// context and the makers of its objects. GL names are plain unsigned numbers
// here so that this header needs no GL include.
#pragma once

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

// What every 2D object of a context shares: the program, the white texture for
// plain fills, the buffers, and the back-buffer size.
class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  bool Init();
  int width = 0, height = 0;

  // Draws triangles of vertices with texture (0: the white texture) and the
  // blend on or off.
  void DrawTriangles(const Vertex2D* vertices, std::size_t count, unsigned texture, bool blend);

 private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
  int screen_uniform_ = -1, texture_uniform_ = -1;
};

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
std::unique_ptr<Mesh> MakeMesh(Device* device, const std::string& path);

// The device over the current GL context with a back buffer of width × height;
// swap shows the window, window_size tells the window's drawable size. Null
// when the context lacks what the device needs (OpenGL 3.3).
std::unique_ptr<Device> MakeDevice(std::function<void()> swap, std::function<void(int*, int*)> window_size,
                                   int width, int height);

// Packs an ARGB word as RGBA bytes.
inline void PackColor(Color c, unsigned char out[4]) {
  out[0] = static_cast<unsigned char>(RedOf(c));
  out[1] = static_cast<unsigned char>(GreenOf(c));
  out[2] = static_cast<unsigned char>(BlueOf(c));
  out[3] = static_cast<unsigned char>(AlphaOf(c));
}

}  // namespace gfx::gl

// The device: what the system draws with. It stands where the Direct3D 9
// device and D3DX stood: back buffer, clear and present, and the factory of
// textures, sprites, lines, fonts, effects and meshes.
//
// Life cycle, as the view expects it: Start runs "created" then "reset";
// a back-buffer resize runs "lost" then "reset"; a lost context runs "lost",
// "destroyed", "created", "reset"; Shutdown runs "lost" then "destroyed".
// Objects made in "created" are released in "destroyed", objects made in
// "reset" in "lost". Rendering is allowed only while the device is ready
// (between a successful "reset" and the next "lost").
//
// Implementations: the OpenGL 3.3 device (gl_device.cpp, made by Window) and
// the null device (null_device.h) for tests. All calls are on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/gfx/effect.h"
#include "ui/gfx/font.h"
#include "ui/gfx/line.h"
#include "ui/gfx/mesh.h"
#include "ui/gfx/sprite.h"
#include "ui/gfx/texture.h"
#include "ui/gfx/types.h"

namespace gfx {

class Device;

// A picture of the back buffer's size that the device keeps between frames:
// drawn seldom (between Begin and End, as a frame is: clears, meshes with the
// depth test, 2D drawing) and put on the back buffer in any number of frames
// (Draw), pixel for pixel as it was drawn. What is costly to draw and changes
// seldom (the turning room) is drawn once and shown many times. Made by
// Device::CreateLayer; lives while the device is reset (release it in "lost").
class Layer {
 public:
  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  virtual ~Layer() = default;

  // What is drawn from now on goes into the layer, not the frame; the frame
  // goes on after End as if nothing had been drawn meanwhile. False when the
  // layer cannot be drawn into (nothing is then redirected).
  virtual bool Begin() = 0;
  virtual void End() = 0;
  // Queues the layer's pixels, opaque, over the whole back buffer.
  virtual void Draw() = 0;
};

struct DeviceCallbacks {
  std::function<bool(Device*)> created;  // false fails Start / Recreate
  std::function<bool(Device*)> reset;    // false fails Start / Resize / Recreate
  std::function<void()> lost;
  std::function<void()> destroyed;
};

class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  virtual ~Device() = default;

  void SetCallbacks(DeviceCallbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Runs "created" and "reset". On failure what ran is undone and false returned.
  bool Start();
  // The back buffer takes the new size: "lost", then "reset".
  bool Resize(int width, int height);
  // The device's objects are gone (a lost context): everything is made again.
  bool Recreate();
  // "lost" and "destroyed", as far as they are due.
  void Shutdown();
  bool IsReady() const { return state_ == State::kReady; }

  virtual int BackBufferWidth() const = 0;
  virtual int BackBufferHeight() const = 0;

  // Clears the whole back buffer to color and the depth buffer to depth.
  virtual void Clear(Color color, float depth) = 0;
  // Shows the back buffer. A device may skip a frame that draws exactly what
  // the last presented one drew (the screen already shows it).
  virtual void Present() = 0;
  // The next Present shows the frame even when it is unchanged (the window's
  // contents were lost: exposed, resized).
  virtual void RepaintNextPresent() {}
  // Presents skipped as unchanged so far.
  virtual std::uint64_t UnchangedPresents() const { return 0; }
  virtual void SetDepthTest(bool on) = 0;

  // Null on failure throughout.
  virtual std::unique_ptr<Texture> CreateTexture(int width, int height, TextureFormat format) = 0;
  // Loads a PNG or JPEG through platform::CurrentEnv(). With use_key, pixels
  // whose ARGB word equals color_key become fully transparent (0).
  virtual std::unique_ptr<Texture> LoadTexture(const std::string& path, bool use_key = false, Color color_key = 0) = 0;
  virtual std::unique_ptr<Sprite> CreateSprite() = 0;
  virtual std::unique_ptr<Line> CreateLine() = 0;
  virtual std::unique_ptr<Font> CreateFont(const FontDesc& desc) = 0;
  // Reads and compiles an effect file (effect.h); *errors gets the compiler's
  // messages on failure.
  virtual std::unique_ptr<Effect> CreateEffect(const std::string& path, std::string* errors) = 0;
  // Loads an X-file mesh (mesh.h); *error, when given, says why it failed
  // (the file cannot be read, the importer's message, no mesh in it).
  virtual std::unique_ptr<Mesh> LoadMesh(const std::string& path, std::string* error) = 0;
  // A layer of the back buffer's size; null when the device keeps none (the
  // caller then draws straight into the frame).
  virtual std::unique_ptr<Layer> CreateLayer() { return nullptr; }

  // Copies the back buffer as ARGB words, top row first. False when the device
  // cannot read back.
  virtual bool ReadBackBuffer(std::vector<Color>* pixels, int* width, int* height) = 0;
  // The back buffer as a PNG file, written through platform::CurrentEnv().
  bool SaveBackBufferPng(const std::string& path);

 protected:
  // Makes the back buffer width × height (before "reset" runs).
  virtual void ResizeBackBuffer(int width, int height) = 0;
  // Makes the device's own objects again after a lost context.
  virtual bool RecreateContext() { return true; }
  // Drops the device's own objects (after "destroyed" ran).
  virtual void ReleaseContext() {}

 private:
  enum class State { kNone, kCreated, kReady };
  bool RunCreated();
  bool RunReset();
  void RunLost();
  void RunDestroyed();

  DeviceCallbacks callbacks_;
  State state_ = State::kNone;
};

}  // namespace gfx

// A managed texture: a CPU copy that Lock hands out and Unlock sends to the
// device, so its contents survive a device reset. Pixels are 32-bit ARGB words
// (one alpha byte for kA8), rows top first, `pitch` bytes apart.
#pragma once

#include <cstdint>

#include "ui/gfx/types.h"

namespace gfx {

struct LockedRect {
  std::uint8_t* bits = nullptr;  // first pixel of the locked rectangle
  int pitch = 0;                 // bytes from one row to the next
};

class Texture {
 public:
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  virtual ~Texture() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual TextureFormat Format() const = 0;

  // Locks the whole texture, or *rect within it, for writing. Returns false when
  // already locked or the rectangle is outside. Only one lock at a time.
  virtual bool Lock(LockedRect* out, const Rect* rect = nullptr) = 0;
  // Sends the changed pixels to the device.
  virtual void Unlock() = 0;

  // How the texture is sampled when drawn smaller or larger than it is.
  virtual void SetFilter(TextureFilter filter) = 0;
  virtual TextureFilter Filter() const = 0;
};

}  // namespace gfx

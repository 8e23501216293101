/*
 * Converts between encoded picture bytes and tightly packed ARGB rows, with SDL_image doing the
 * coding. Reading takes the file's bytes through the Env, decodes them from memory and converts
 * the resulting surface to ARGB8888. Writing lets SDL_image encode into a string through stream
 * callbacks, and the string goes to the Env only after the encoder has reported success.
 */
#include "ui/gfx/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/env.h"

namespace gfx {
namespace {

// An SDL stream that appends to a std::string, so the PNG is written through
// the Env in one step.
struct StringSink {
  // Borrowed: the string must outlive the stream, whose callbacks reach it through
  // hidden.unknown.data1.
  std::string* bytes;
  Sint64 pos = 0;
};

Sint64 SinkSize(SDL_RWops* rw) { return Sint64(static_cast<StringSink*>(rw->hidden.unknown.data1)->bytes->size()); }
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<StringSink*>(rw->hidden.unknown.data1);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : Sint64(s->bytes->size());
  if (base + offset < 0) return -1;
  s->pos = base + offset;
  return s->pos;
}
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t SinkWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
  auto* s = static_cast<StringSink*>(rw->hidden.unknown.data1);
  size_t n = size * num;
  // Grows only when the write passes the end, so a write after seeking back overwrites in place:
  // with 100 bytes held, 8 bytes written at 96 make it 104.
  if (std::size_t(s->pos) + n > s->bytes->size()) s->bytes->resize(std::size_t(s->pos) + n);
  std::memcpy(s->bytes->data() + s->pos, ptr, n);
  s->pos += Sint64(n);
  return num;
}
// Frees the stream alone; the sink and its string are locals of WritePng.
int SinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool DecodePicture(const std::string& bytes, Picture* out) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return false;
  // The 1 makes SDL_image close rw, on failure too, so it must not be freed here.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (loaded == nullptr) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr) return false;
  out->width = argb->w;
  out->height = argb->h;
  out->pixels.resize(std::size_t(argb->w) * std::size_t(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // Copied row by row because SDL may pad its rows: pitch can exceed width * 4, while
    // out->pixels has no gaps.
    std::memcpy(out->pixels.data() + std::size_t(y) * argb->w,
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch, std::size_t(argb->w) * 4);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}

bool ReadPicture(const std::string& path, Picture* out) {
  std::string bytes;
  if (!platform::CurrentEnv()->ReadFile(path, &bytes)) return false;
  return DecodePicture(bytes, out);
}

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) {
    return false;
  }
  // The surface uses the picture's pixels in place, so the size check above keeps the encoder from
  // reading past them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color*>(picture.pixels.data()), picture.width, picture.height, 32,
                                         picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return false;
  std::string bytes;
  StringSink sink{&bytes};
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) {
    SDL_FreeSurface(surface);
    return false;
  }
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  int rc = IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0 || bytes.empty()) return false;
  return platform::CurrentEnv()->WriteFileAtomic(path, bytes);
}

}  // namespace gfx

/*
 * Lets minizip read and write archives through platform::File. EnvZipFileFuncs fills minizip's
 * table with the functions here; minizip then calls OpenStream, passes the returned ZipStream to
 * every later call, and ends with CloseStream, which deletes it. A failed read or write is
 * remembered in the stream and reported again by ErrorStream and at the close.
 */
#include "catalogue/zip_env_streams.h"

#include <memory>
#include <string_view>

#include "platform/env.h"

namespace {

// minizip's file calls over platform::File.
struct ZipStream {
  std::unique_ptr<platform::File> file;
  // Once set it is not cleared, so an early failure still shows at the close.
  bool error = false;
};

voidpf ZCALLBACK OpenStream(voidpf, const void* filename, int mode) {
  const platform::OpenMode open_mode =
      (mode & ZLIB_FILEFUNC_MODE_CREATE) ? platform::OpenMode::kWrite : platform::OpenMode::kRead;
  auto stream = std::make_unique<ZipStream>();
  stream->file = platform::CurrentEnv()->OpenFile(static_cast<const char*>(filename), open_mode);
  if (!stream->file) return nullptr;
  // minizip holds the stream from here until CloseStream.
  return stream.release();
}

uLong ZCALLBACK ReadStream(voidpf, voidpf s, void* buf, uLong size) {
  auto* stream = static_cast<ZipStream*>(s);
  const std::int64_t n = stream->file->Read(buf, size);
  if (n < 0) {
    // A return of 0 alone would look like the end of the file; the flag tells the two apart.
    stream->error = true;
    return 0;
  }
  return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf s, const void* buf, uLong size) {
  auto* stream = static_cast<ZipStream*>(s);
  if (!stream->file->Write(std::string_view(static_cast<const char*>(buf), size))) {
    stream->error = true;
    return 0;
  }
  return size;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf s) {
  const std::int64_t at = static_cast<ZipStream*>(s)->file->Tell();
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long ZCALLBACK SeekStream(voidpf, voidpf s, ZPOS64_T offset, int origin) {
  platform::SeekOrigin o = platform::SeekOrigin::kBegin;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) o = platform::SeekOrigin::kCurrent;
  if (origin == ZLIB_FILEFUNC_SEEK_END) o = platform::SeekOrigin::kEnd;
  // The cast back to signed restores a negative offset. minizip wants 0 for success, not the new
  // position.
  return static_cast<ZipStream*>(s)->file->Seek(static_cast<std::int64_t>(offset), o) < 0 ? -1 : 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf s) {
  auto* stream = static_cast<ZipStream*>(s);
  // After an error the flush is skipped, but the stream is deleted either way.
  const bool ok = !stream->error && stream->file->Flush();
  delete stream;
  return ok ? 0 : -1;
}

int ZCALLBACK ErrorStream(voidpf, voidpf s) { return static_cast<ZipStream*>(s)->error ? 1 : 0; }

}  // namespace

zlib_filefunc64_def EnvZipFileFuncs() {
  zlib_filefunc64_def funcs{};
  funcs.zopen64_file = OpenStream;
  funcs.zread_file = ReadStream;
  funcs.zwrite_file = WriteStream;
  funcs.ztell64_file = TellStream;
  funcs.zseek64_file = SeekStream;
  funcs.zclose_file = CloseStream;
  funcs.zerror_file = ErrorStream;
  return funcs;
}

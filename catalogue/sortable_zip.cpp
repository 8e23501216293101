#include "catalogue/sortable_zip.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/code_page.h"
#include "platform/env.h"
#include "shell/folders.h"

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;
constexpr std::string_view kSortableZipName = "sortable.zip";
constexpr std::string_view kLanguageWord = "language";
constexpr std::string_view kLangWord = "lang";

// minizip's file calls over platform::File.
struct ZipStream {
  std::unique_ptr<platform::File> file;
  bool error = false;
};

voidpf ZCALLBACK OpenStream(voidpf, const void* filename, int mode) {
  const platform::OpenMode open_mode = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? platform::OpenMode::kWrite
                                                                         : platform::OpenMode::kRead;
  auto stream = std::make_unique<ZipStream>();
  stream->file = platform::CurrentEnv()->OpenFile(static_cast<const char*>(filename), open_mode);
  if (!stream->file) return nullptr;
  return stream.release();
}

uLong ZCALLBACK ReadStream(voidpf, voidpf s, void* buf, uLong size) {
  auto* stream = static_cast<ZipStream*>(s);
  const std::int64_t n = stream->file->Read(buf, size);
  if (n < 0) {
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
  return static_cast<ZipStream*>(s)->file->Seek(static_cast<std::int64_t>(offset), o) < 0 ? -1 : 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf s) {
  auto* stream = static_cast<ZipStream*>(s);
  const bool ok = !stream->error && stream->file->Flush();
  delete stream;
  return ok ? 0 : -1;
}

int ZCALLBACK ErrorStream(voidpf, voidpf s) { return static_cast<ZipStream*>(s)->error ? 1 : 0; }

zlib_filefunc64_def EnvFileFuncs() {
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

}  // namespace

bool ZipFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& archive) {
  zlib_filefunc64_def funcs = EnvFileFuncs();
  zipFile zip = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &funcs);
  if (!zip) return false;
  bool ok = true;
  for (const std::string& name : names) {
    std::string bytes;
    if (!platform::CurrentEnv()->ReadFile(JoinPath(folder, name), &bytes)) {
      ok = false;
      continue;
    }
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() >= 0xFFFFFFFFull ? 1 : 0) != ZIP_OK) {
      ok = false;
      continue;
    }
    for (std::size_t at = 0; at < bytes.size(); at += kCopyBlock) {
      const std::size_t n = std::min(kCopyBlock, bytes.size() - at);
      if (zipWriteInFileInZip(zip, bytes.data() + at, static_cast<unsigned>(n)) != ZIP_OK) ok = false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

std::string FormatSortableZipLine(std::int64_t size, const std::string& language_list_name, std::uint32_t crc) {
  std::string name = language_list_name;
  if (name.compare(0, kLangWord.size(), kLangWord) == 0) name.replace(0, kLangWord.size(), kLanguageWord);
  char crc_text[16];
  std::snprintf(crc_text, sizeof crc_text, "0x%08x", static_cast<unsigned>(crc));
  return std::string(kSortableZipName) + " " + std::to_string(size) + " " + name + " " + crc_text;
}

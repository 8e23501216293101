#include "catalogue/unzip_folder.h"

#include <minizip/unzip.h>

#include <algorithm>

#include "catalogue/zip_env_streams.h"
#include "platform/env.h"
#include "base/folders.h"
#include "base/log.h"

namespace {

constexpr std::size_t kEntryNameMax = 4096;
constexpr std::size_t kReadPiece = 64 * 1024;

}  // namespace

bool SafeEntryName(const std::string& name, std::string* relative) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  if (n.empty() || n[0] == '/') return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // a drive letter
  if (n.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  std::string out;
  while (start <= n.size()) {
    const std::size_t slash = n.find('/', start);
    const std::string part = n.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (out.empty()) return false;
  *relative = out;
  return true;
}

UnzipResult Unzip2Folder(const std::string& archive_path, const std::string& folder) {
  UnzipResult result;
  platform::Env* env = platform::CurrentEnv();
  zlib_filefunc64_def funcs = EnvZipFileFuncs();
  unzFile zip = unzOpen2_64(archive_path.c_str(), &funcs);
  if (zip == nullptr) return result;
  result.opened = true;
  env->CreateFolder(folder);

  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info info{};
    std::string name(kEntryNameMax, '\0');
    if (unzGetCurrentFileInfo(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      ++result.failed;
      continue;
    }
    name.resize(std::min<std::size_t>(info.size_filename, kEntryNameMax - 1));
    std::string relative;
    if (!SafeEntryName(name, &relative)) {
      Log("Unzip2Folder refused entry %s\n", name.c_str());
      result.refused.push_back(name);
      continue;
    }
    const std::string target = JoinPath(folder, relative);
    const bool is_folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if (is_folder) {
      if (!env->CreateFolder(target)) ++result.failed;
      continue;
    }
    const std::size_t slash = relative.rfind('/');
    if (slash != std::string::npos) env->CreateFolder(JoinPath(folder, relative.substr(0, slash)));
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      ++result.failed;
      continue;
    }
    std::string content;
    std::string piece(kReadPiece, '\0');
    bool read_ok = true;
    for (;;) {
      const int n = unzReadCurrentFile(zip, piece.data(), static_cast<unsigned>(piece.size()));
      if (n < 0) {
        read_ok = false;
        break;
      }
      if (n == 0) break;
      content.append(piece.data(), static_cast<std::size_t>(n));
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) read_ok = false;  // CRC mismatch
    if (!read_ok || !env->WriteFileAtomic(target, content)) {
      ++result.failed;
      continue;
    }
    ++result.written;
    result.last_file = relative;
  }
  unzClose(zip);
  return result;
}

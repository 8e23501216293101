/*
 * Packs a list of files into one deflated zip and formats the text line that announces it.
 * ZipFiles loads a file whole through the Env, then feeds it to minizip in blocks; the archive
 * goes out through the same Env by way of EnvZipFileFuncs. FormatSortableZipLine does not touch
 * the archive: its caller brings the size and the CRC.
 */
#include "catalogue/sortable_zip.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/folders.h"
#include "catalogue/zip_env_streams.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;
constexpr std::string_view kSortableZipName = "sortable.zip";
constexpr std::string_view kLanguageWord = "language";
constexpr std::string_view kLangWord = "lang";

}  // namespace

bool ZipFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& archive) {
  zlib_filefunc64_def funcs = EnvZipFileFuncs();
  zipFile zip = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &funcs);
  if (!zip) return false;
  bool ok = true;
  for (const std::string& name : names) {
    std::string bytes;
    if (!platform::CurrentEnv()->ReadFile(JoinPath(folder, name), &bytes)) {
      // An unreadable file makes the result false, but the names after it are still packed.
      ok = false;
      continue;
    }
    zip_fileinfo info{};
    // minizip must know before the data whether an entry needs zip64 sizes, here from 4294967295
    // bytes up.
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
  // Needed after failed entries too: it writes the central directory and frees the handle.
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

std::string FormatSortableZipLine(std::int64_t size, const std::string& language_list_name, std::uint32_t crc) {
  std::string name = language_list_name;
  // lang_1a2b_1200.txt becomes language_1a2b_1200.txt; a name without that start is kept.
  if (name.compare(0, kLangWord.size(), kLangWord) == 0) name.replace(0, kLangWord.size(), kLanguageWord);
  char crc_text[16];
  std::snprintf(crc_text, sizeof crc_text, "0x%08x", static_cast<unsigned>(crc));
  return std::string(kSortableZipName) + " " + std::to_string(size) + " " + name + " " + crc_text;
}

#include "update/version_file.h"

#include "base/log.h"
#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "update/update_limits.h"

namespace {

std::u16string AfterFirstColon(std::u16string_view line) {
  const std::size_t colon = line.find(u':');
  return std::u16string(song_record::Trim(line.substr(colon + 1)));
}

// The text of the file: UTF-16LE or UTF-8 after their byte-order marks, else
// the ANSI code page. Empty when the file is not a regular file of at most
// kVersionFileMaxBytes (logged): a device, a FIFO or a huge file on a stick is
// never read.
std::u16string VersionFileText(const std::string& path) {
  std::string bytes;
  if (!platform::CurrentEnv()->ReadRegularFile(path, kVersionFileMaxBytes, &bytes)) {
    Log("%s is not a regular file of at most %lld bytes: not read\n", path.c_str(),
        static_cast<long long>(kVersionFileMaxBytes));
    return {};
  }
  const std::string_view b(bytes);
  if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE) {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
      text.push_back(
          static_cast<char16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8)));
    }
    return text;
  }
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return platform::Utf8ToUtf16(b.substr(3));
  return platform::DecodeCodePage(platform::AnsiCodePage(), b, false);
}

template <typename Match>
std::u16string ReadVersionLine(const std::string& path, Match match) {
  const std::u16string text = VersionFileText(path);
  std::u16string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, end);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    std::u16string found;
    if (match(song_record::Trim(line), &found)) return found;
  }
  return {};
}

}  // namespace

std::u16string ReadStickVersionFile(const std::string& path) {
  return ReadVersionLine(path, [](std::u16string_view line, std::u16string* version) {
    if (line.find(u"Cuepad :") == std::u16string_view::npos) return false;
    *version = AfterFirstColon(line);
    return true;
  });
}

std::u16string ReadPlayerVersionFile(const std::string& path) {
  return ReadVersionLine(path, [](std::u16string_view trimmed, std::u16string* version) {
    if (trimmed.empty() || trimmed[0] == u';') return false;
    std::u16string line(trimmed);
    for (char16_t& c : line) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    if (line.find(u"cuepad :") == std::u16string::npos && line.find(u"cuepad:") == std::u16string::npos) return false;
    *version = AfterFirstColon(line);
    return true;
  });
}

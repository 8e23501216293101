#include "update/version_text.h"

#include <array>
#include <string>

namespace {

constexpr std::size_t kVersionParts = 4;

// The four numbers of a version text, each as its digits without leading
// zeros; false when the text is not a version text.
bool SplitVersion(std::u16string_view text, std::array<std::u16string, kVersionParts>* parts) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'.' && text[end] != u',') ++end;
    std::u16string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      if (count == kVersionParts) return false;
      for (char16_t c : part) {
        if (c < u'0' || c > u'9') return false;
      }
      while (part.size() > 1 && part[0] == u'0') part.remove_prefix(1);
      (*parts)[count++] = std::u16string(part);
    }
    start = end + 1;
  }
  for (std::size_t i = count; i < kVersionParts; ++i) (*parts)[i].assign(1, u'0');
  return count > 0;
}

}  // namespace

int CompareVersions(std::u16string_view a, std::u16string_view b) {
  std::array<std::u16string, kVersionParts> pa, pb;
  if (!SplitVersion(a, &pa)) return kVersionAInvalid;
  if (!SplitVersion(b, &pb)) return kVersionBInvalid;
  for (std::size_t i = 0; i < kVersionParts; ++i) {
    // Without leading zeros the longer number is the larger one.
    if (pa[i].size() != pb[i].size()) return pa[i].size() > pb[i].size() ? 1 : -1;
    if (pa[i] != pb[i]) return pa[i] > pb[i] ? 1 : -1;
  }
  return 0;
}

bool VersionTextPresent(std::u16string_view text) { return !text.empty() && text[0] >= u'1' && text[0] <= u'9'; }

#include "ui/gfx/font_resolver.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <tuple>
#include <vector>

namespace gfx {
namespace {

// One font of a sorted fallback list: where it is and what it holds.
struct Candidate {
  ResolvedFont font;
  FcCharSet* charset = nullptr;  // a reference of our own
};
using FallbackKey = std::tuple<std::string, int, std::string, bool>;

// Fontconfig's own state is released when the process ends, after the sorted
// fallback lists that hold references into it.
struct FontconfigOwner {
  bool ready = FcInit() == FcTrue;
  std::map<FallbackKey, std::vector<Candidate>> fallbacks;
  void DropFallbacks() {
    for (auto& [key, list] : fallbacks)
      for (Candidate& c : list)
        if (c.charset != nullptr) FcCharSetDestroy(c.charset);
    fallbacks.clear();
  }
  ~FontconfigOwner() {
    DropFallbacks();
    if (ready) FcFini();
  }
};

FontconfigOwner& Owner() {
  static FontconfigOwner owner;
  return owner;
}

bool EnsureFontconfig() { return Owner().ready; }

// Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200. Zero or less counts as
// normal.
int FcWeightFor(int weight) {
  if (weight <= 0) weight = 400;
  return FcWeightFromOpenType(weight);
}

// Fontconfig answers with the nearest font it has, so true does not mean the family asked for was
// found; ResolveUncached compares the names. A style given replaces the weight in the query.
bool Match(const std::string& family, const std::string& style, int weight, ResolvedFont* out) {
  if (!EnsureFontconfig()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty()) {
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  } else {
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFor(weight));
  }
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0;
  // The strings returned belong to match, so they are copied into out before it is destroyed.
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    out->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out->index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
      out->family = reinterpret_cast<const char*>(fam);
  }
  FcPatternDestroy(match);
  return ok;
}

std::map<std::pair<std::string, int>, ResolvedFont>& Cache() {
  static std::map<std::pair<std::string, int>, ResolvedFont> cache;
  return cache;
}

bool ResolveUncached(const std::string& face_utf8, int weight, ResolvedFont* out);

}  // namespace

bool ResolveFont(const std::string& face_utf8, int weight, ResolvedFont* out) {
  // Fitting a font tries many sizes of one face: resolve each face once.
  auto& cache = Cache();
  auto key = std::make_pair(face_utf8, weight);
  auto it = cache.find(key);
  if (it != cache.end()) {
    *out = it->second;
    return true;
  }
  // Failures are not cached, so a missing face is looked up again on the next call.
  if (!ResolveUncached(face_utf8, weight, out)) return false;
  cache.emplace(key, *out);
  return true;
}

namespace {
bool ResolveUncached(const std::string& face_utf8, int weight, ResolvedFont* out) {
  ResolvedFont plain;
  bool have_plain = Match(face_utf8, "", weight, &plain);
  // A face a substitution rule maps to another family (Arial → Liberation Sans)
  // is a good match too; only a fallback to the default family is not.
  // A family that is only the start of the name ("Noto Sans" for "Noto Sans
  // CJK SC Regular") is not: the name is tried as family plus style.
  bool exact = have_plain && strcasecmp(plain.family.c_str(), face_utf8.c_str()) == 0;
  if (!exact) {
    std::size_t space = face_utf8.find_last_of(' ');
    if (space != std::string::npos && space + 1 < face_utf8.size()) {
      std::string family = face_utf8.substr(0, space);
      std::string style = face_utf8.substr(space + 1);
      ResolvedFont styled;
      if (Match(family, style, weight, &styled) && strcasecmp(styled.family.c_str(), family.c_str()) == 0) {
        *out = styled;
        return true;
      }
    }
  }
  if (!have_plain) return false;
  *out = plain;
  return true;
}
}  // namespace

namespace {

// The fonts fontconfig sorts for a family, weight, language and colour, best
// first, each with the characters it holds. Sorted once per key: a sort
// weighs every installed font.
const std::vector<Candidate>& SortedFallbacks(const FallbackKey& key) {
  FontconfigOwner& owner = Owner();
  auto it = owner.fallbacks.find(key);
  if (it != owner.fallbacks.end()) return it->second;
  std::vector<Candidate> list;
  const auto& [family, weight, lang, colour] = key;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFor(weight));
  if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
  if (colour) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) {
        continue;
      }
      Candidate c;
      c.font.file = reinterpret_cast<const char*>(file);
      int index = 0;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) c.font.index = index;
      FcChar8* fam = nullptr;
      if (FcPatternGetString(font, FC_FAMILY, 0, &fam) == FcResultMatch)
        c.font.family = reinterpret_cast<const char*>(fam);
      c.charset = FcCharSetCopy(charset);
      list.push_back(std::move(c));
    }
    FcFontSetDestroy(set);
  }
  return owner.fallbacks.emplace(key, std::move(list)).first->second;
}

}  // namespace

bool ResolveFallback(const std::string& family, int weight, const std::string& lang, bool colour, char32_t c,
                     ResolvedFont* out) {
  if (!EnsureFontconfig()) return false;
  for (const Candidate& candidate : SortedFallbacks({family, weight, lang, colour})) {
    if (FcCharSetHasChar(candidate.charset, c) == FcTrue) {
      *out = candidate.font;
      return true;
    }
  }
  return false;
}

bool AddPrivateFontFile(const std::string& path) {
  Cache().clear();  // a new face may answer a name better than before
  Owner().DropFallbacks();
  if (!EnsureFontconfig()) return false;
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

}  // namespace gfx

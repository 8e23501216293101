/*
 * Turns a face name and weight into a font file by asking fontconfig, first with the whole name
 * and then with its last word taken as a style. Answers are kept in a process-wide cache, which is
 * emptied when a private font is added. Neither the cache nor the fontconfig set-up takes a lock
 * of its own around lookups.
 */
#include "ui/gfx/font_resolver.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>

namespace gfx {
namespace {

// Fontconfig's own state is released when the process ends.
struct FontconfigOwner {
  bool ready = FcInit() == FcTrue;
  ~FontconfigOwner() {
    if (ready) FcFini();
  }
};

bool EnsureFontconfig() {
  // Initialised on the first call only, so a failed FcInit is remembered and not tried again.
  static FontconfigOwner owner;
  return owner.ready;
}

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
  bool exact = have_plain && strncasecmp(plain.family.c_str(), face_utf8.c_str(), plain.family.size()) == 0;
  if (!exact) {
    // "Noto Sans CJK SC Bold" splits at the last space into family "Noto Sans CJK SC" and style
    // "Bold". The result counts only if the whole family name agrees, ignoring case; otherwise the
    // plain match stands.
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

bool AddPrivateFontFile(const std::string& path) {
  Cache().clear();  // a new face may answer a name better than before
  if (!EnsureFontconfig()) return false;
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

}  // namespace gfx

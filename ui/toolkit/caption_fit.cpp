#include "ui/toolkit/caption_fit.h"

#include <algorithm>
#include <vector>

namespace {

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// text[0, keep) with trailing spaces dropped, the ellipsis, then the kept tail.
std::u16string Shortened(std::u16string_view text, std::size_t keep, std::size_t cuttable) {
  std::u16string_view head = text.substr(0, keep);
  while (!head.empty() && head.back() == u' ') head.remove_suffix(1);
  std::u16string s(head);
  s.push_back(kCaptionEllipsis);
  s.append(text.substr(cuttable));
  return s;
}

}  // namespace

bool RectInside(const gfx::Rect& inner, const gfx::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::size_t CaptionCuttableLength(std::u16string_view text) {
  if (text.size() < 3 || text.back() != u')') return text.size();
  const std::size_t open = text.rfind(u" (");
  if (open == std::u16string_view::npos || open == 0) return text.size();
  return open;
}

CaptionFit FitCaptionText(const CaptionMeasure& measure, std::u16string_view text, const gfx::Rect& box, int height,
                          int floor) {
  CaptionFit fit;
  fit.height = height;
  fit.text = std::u16string(text);
  if (!measure || text.empty() || height <= 0) {
    fit.fits = true;
    return fit;
  }
  fit.drawn = measure(height, text);
  fit.fits = RectInside(fit.drawn, box);
  if (fit.fits) return fit;

  // Text extents grow with the font's height nearly in proportion: start from
  // the proportional height and step down until the text lies inside.
  floor = std::max(1, std::min(floor, height));
  const int w = std::max(1, fit.drawn.Width()), h = std::max(1, fit.drawn.Height());
  const double scale = std::min(double(box.Width()) / w, double(box.Height()) / h);
  int tried = std::clamp(int(height * scale), floor, height - 1);
  if (height > floor) {
    for (;; --tried) {
      fit.height = tried;
      fit.drawn = measure(tried, text);
      fit.fits = RectInside(fit.drawn, box);
      if (fit.fits || tried <= floor) break;
    }
  }
  if (fit.fits) {
    // A wrapped caption loses lines as it shrinks, so the proportional
    // height may be lower than needed: the tallest height that fits.
    int lo = fit.height, hi = height - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      const gfx::Rect r = measure(mid, text);
      if (RectInside(r, box)) {
        lo = mid;
        fit.height = mid;
        fit.drawn = r;
      } else {
        hi = mid - 1;
      }
    }
    return fit;
  }

  // At the floor: the longest head (whole characters) that fits with the
  // ellipsis and the kept tail.
  fit.height = floor;
  const std::size_t cuttable = CaptionCuttableLength(text);
  std::vector<std::size_t> cuts;  // character starts in the cuttable part, then its end
  for (std::size_t i = 0; i < cuttable; ++i) {
    if (!IsLowSurrogate(text[i])) cuts.push_back(i);
  }
  cuts.push_back(cuttable);
  std::size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits, or lo is 0
  std::u16string best = Shortened(text, 0, cuttable);
  gfx::Rect best_rect = measure(floor, best);
  bool best_fits = RectInside(best_rect, box);
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    std::u16string s = Shortened(text, cuts[mid], cuttable);
    const gfx::Rect r = measure(floor, s);
    if (RectInside(r, box)) {
      lo = mid;
      best = std::move(s);
      best_rect = r;
      best_fits = true;
    } else {
      hi = mid - 1;
    }
  }
  fit.text = best;
  fit.drawn = best_rect;
  fit.fits = best_fits;
  return fit;
}

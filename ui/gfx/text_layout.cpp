#include "ui/gfx/text_layout.h"

#include <unicode/ubrk.h>

#include <cstdint>
#include <memory>

#include "ui/gfx/text_format.h"

namespace gfx {
namespace {

constexpr int kTabSpaces = 8;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// A tab has a fixed width whatever its column. Line break characters can still be in the text
// under DT_SINGLELINE and take no room.
int AdvanceOf(const GlyphMetrics& m, char32_t c, unsigned format) {
  if (c == U'\t') return (format & DT_EXPANDTABS) ? kTabSpaces * m.Advance(U' ') : m.Advance(U' ');
  if (c == U'\r' || c == U'\n') return 0;
  return m.Advance(c);
}

struct Piece {
  std::size_t start, end;
};

// The places where a line may end in one paragraph: ICU's line breaks
// (spaces, between East Asian characters, between Thai words by its
// dictionary, after hyphens) and, for a word wider than a line, its grapheme
// clusters. One iterator of each kind is kept for the thread and given each
// paragraph in turn.
class Breaks {
 public:
  Breaks(UBreakIteratorType type, std::u16string_view text) {
    struct Close {
      void operator()(UBreakIterator* it) const { ubrk_close(it); }
    };
    thread_local std::unique_ptr<UBreakIterator, Close> kept[2];
    std::unique_ptr<UBreakIterator, Close>& it = kept[type == UBRK_LINE ? 0 : 1];
    UErrorCode status = U_ZERO_ERROR;
    if (!it) it.reset(ubrk_open(type, "", nullptr, 0, &status));
    status = U_ZERO_ERROR;
    if (it) ubrk_setText(it.get(), text.data(), static_cast<std::int32_t>(text.size()), &status);
    it_ = U_SUCCESS(status) ? it.get() : nullptr;
    size_ = text.size();
  }
  // The first break after offset (the text's length at the end).
  std::size_t After(std::size_t offset) const {
    if (it_ == nullptr) return size_;
    const std::int32_t b = ubrk_following(it_, static_cast<std::int32_t>(offset));
    return b == UBRK_DONE ? size_ : static_cast<std::size_t>(b);
  }

 private:
  UBreakIterator* it_ = nullptr;
  std::size_t size_ = 0;
};

// text[begin, end) without the spaces at its end.
std::size_t TrimEnd(std::u16string_view text, std::size_t begin, std::size_t end) {
  while (end > begin) {
    std::size_t at = end - 1;
    if (at > begin && text[at] >= 0xDC00 && text[at] <= 0xDFFF) --at;
    std::size_t k = at;
    if (!IsSpace(NextChar(text, &k))) break;
    end = at;
  }
  return end;
}

std::size_t SkipSpaces(std::u16string_view text, std::size_t at, std::size_t end) {
  while (at < end) {
    std::size_t k = at;
    if (!IsSpace(NextChar(text, &k))) break;
    at = k;
  }
  return at;
}

// Splits one paragraph (no line breaks) into wrapped lines. Each line is
// measured as it is drawn (the metrics' run width: shaped, joined, kerned),
// and ends at the farthest legal break that still fits; a word wider than
// the line is cut between grapheme clusters, never inside one.
void WrapParagraph(const GlyphMetrics& m, std::u16string_view text, std::size_t begin, std::size_t end, unsigned format,
                   int max_width, std::vector<Piece>* out) {
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  auto width = [&](std::size_t from, std::size_t to) { return m.RunWidth(text, from, to, tabs); };
  if (!(format & DT_WORDBREAK) || max_width <= 0 || begin == end || width(begin, end) <= max_width) {
    out->push_back({begin, end});
    return;
  }
  const std::u16string_view para = text.substr(begin, end - begin);
  const Breaks lines(UBRK_LINE, para);
  std::size_t line_start = begin;
  while (true) {
    if (width(line_start, end) <= max_width) {
      out->push_back({line_start, end});
      return;
    }
    bool found = false;
    std::size_t next = 0, drawn = 0;
    for (std::size_t b = begin + lines.After(line_start - begin); b < end; b = begin + lines.After(b - begin)) {
      const std::size_t d = TrimEnd(text, line_start, b);
      if (d > line_start && width(line_start, d) > max_width) break;
      found = true;
      next = b;
      drawn = d;
    }
    if (!found) {
      // No break fits: as many whole clusters as fit, one at least.
      const Breaks clusters(UBRK_CHARACTER, para);
      std::size_t c = begin + clusters.After(line_start - begin);
      while (c < end) {
        const std::size_t further = begin + clusters.After(c - begin);
        if (width(line_start, further) > max_width) break;
        c = further;
      }
      next = drawn = c;
    }
    out->push_back({line_start, drawn});
    line_start = SkipSpaces(text, next, end);
    if (line_start >= end) return;
  }
}

}  // namespace

char32_t NextChar(std::u16string_view text, std::size_t* index) {
  // The caller must keep *index below text.size().
  char16_t u = text[*index];
  ++*index;
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (*index < text.size() && text[*index] >= 0xDC00 && text[*index] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[*index]) - 0xDC00);
      ++*index;
      return c;
    }
    // Only the lone unit is consumed, so the one after it is still read as its own character.
    return 0xFFFD;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
  return u;
}

int GlyphMetrics::RunWidth(std::u16string_view text, std::size_t begin, std::size_t end, bool expand_tabs) const {
  int w = 0;
  std::size_t i = begin;
  while (i < end) w += AdvanceOf(*this, NextChar(text, &i), expand_tabs ? DT_EXPANDTABS : 0);
  return w;
}

int MeasureRun(const GlyphMetrics& metrics, std::u16string_view text, std::size_t begin, std::size_t end) {
  return metrics.RunWidth(text, begin, end, true);
}

TextLayout LayoutText(const GlyphMetrics& metrics, std::u16string_view text, const Rect& rect, unsigned format) {
  std::vector<Piece> pieces;
  const int max_width = rect.Width();
  if (format & DT_SINGLELINE) {
    pieces.push_back({0, text.size()});
  } else {
    std::size_t p = 0;
    while (true) {
      std::size_t nl = text.find(u'\n', p);
      std::size_t end = nl == std::u16string_view::npos ? text.size() : nl;
      std::size_t drawn = end;
      if (drawn > p && text[drawn - 1] == u'\r') --drawn;
      WrapParagraph(metrics, text, p, drawn, format, max_width, &pieces);
      if (nl == std::u16string_view::npos) break;
      p = nl + 1;
    }
  }

  TextLayout out;
  const int lh = metrics.LineHeight();
  const int total_height = lh * static_cast<int>(pieces.size());
  int y = rect.top;
  if (format & DT_BOTTOM) {
    y = rect.bottom - total_height;
  } else if (format & DT_VCENTER) {
    y = rect.top + (rect.Height() - total_height) / 2;
  }
  bool first = true;
  for (const Piece& pc : pieces) {
    TextLine line;
    line.start = pc.start;
    line.length = pc.end - pc.start;
    const int w = metrics.RunWidth(text, pc.start, pc.end, (format & DT_EXPANDTABS) != 0);
    line.width = w;
    if (format & DT_RIGHT) {
      line.x = rect.right - w;
    } else if (format & DT_CENTER) {
      line.x = rect.left + (rect.Width() - w) / 2;
    } else {
      line.x = rect.left;
    }
    line.y = y;
    y += lh;
    Rect lr{line.x, line.y, line.x + w, line.y + lh};
    if (first) {
      out.bounds = lr;
      first = false;
    } else {
      out.bounds.left = std::min(out.bounds.left, lr.left);
      out.bounds.right = std::max(out.bounds.right, lr.right);
      out.bounds.bottom = lr.bottom;
    }
    out.lines.push_back(line);
  }
  if (first) out.bounds = Rect{rect.left, rect.top, rect.left, rect.top};
  return out;
}

}  // namespace gfx

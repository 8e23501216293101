#include "ui/gfx/text_layout.h"

#include "ui/gfx/text_format.h"

namespace gfx {
namespace {

constexpr int kTabSpaces = 8;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters between which a line may break without a space: CJK ideographs,
// kana, Hangul and full-width forms.
bool IsBreakAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

int AdvanceOf(const GlyphMetrics& m, char32_t c, unsigned format) {
  if (c == U'\t') return (format & DT_EXPANDTABS) ? kTabSpaces * m.Advance(U' ') : m.Advance(U' ');
  if (c == U'\r' || c == U'\n') return 0;
  return m.Advance(c);
}

struct Piece {
  std::size_t start, end;
};

// Splits one paragraph (no line breaks) into wrapped lines.
void WrapParagraph(const GlyphMetrics& m, std::u16string_view text, std::size_t begin, std::size_t end, unsigned format,
                   int max_width, std::vector<Piece>* out) {
  const bool wrap = (format & DT_WORDBREAK) && max_width > 0;
  std::size_t line_start = begin;
  int line_width = 0;
  std::size_t last_break = std::u16string_view::npos;  // index where a new line may start
  std::size_t last_break_end = 0;                      // end of the drawn part before it
  std::size_t i = begin;
  while (i < end) {
    std::size_t at = i;
    char32_t c = NextChar(text, &i);
    int adv = AdvanceOf(m, c, format);
    if (wrap && !IsSpace(c) && line_width + adv > max_width && at > line_start) {
      std::size_t next, drawn_end;
      if (last_break != std::u16string_view::npos && last_break > line_start) {
        next = last_break;
        drawn_end = last_break_end;
      } else {
        next = at;  // a word wider than the line breaks by character
        drawn_end = at;
      }
      out->push_back({line_start, drawn_end});
      // A new line never starts with the spaces that caused the break.
      std::size_t j = next;
      while (j < end) {
        std::size_t k = j;
        if (!IsSpace(NextChar(text, &k))) break;
        j = k;
      }
      line_start = j;
      line_width = 0;
      last_break = std::u16string_view::npos;
      i = line_start;  // measure the new line again from its start
      continue;
    }
    if (IsSpace(c)) {
      // Consecutive spaces extend the break; the drawn part ends before the first.
      std::size_t k = i;
      std::size_t run_end = i;
      int run_width = adv;
      while (k < end) {
        std::size_t before = k;
        char32_t d = NextChar(text, &k);
        if (!IsSpace(d)) {
          k = before;
          break;
        }
        run_width += AdvanceOf(m, d, format);
        run_end = k;
      }
      last_break_end = at;
      last_break = run_end;
      line_width += run_width;
      i = run_end;
      continue;
    }
    if (IsBreakAnywhere(c) && at > line_start) {
      last_break = at;
      last_break_end = at;
    }
    line_width += adv;
    if (IsBreakAnywhere(c)) {
      last_break = i;
      last_break_end = i;
    }
  }
  out->push_back({line_start, end});
}

}  // namespace

char32_t NextChar(std::u16string_view text, std::size_t* index) {
  char16_t u = text[*index];
  ++*index;
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (*index < text.size() && text[*index] >= 0xDC00 && text[*index] <= 0xDFFF) {
      char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[*index]) - 0xDC00);
      ++*index;
      return c;
    }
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

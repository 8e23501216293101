/*
 * Builds the lines that let a long list be stepped through, either at even distances or at each
 * change of initial. BuildJumpTable picks the way by mode, takes its distance from IndexJumpStep
 * or its letters from JumpInitial, and passes position and label to JumpLine. For 250 entries the
 * step is 20, which gives 13 lines at 0, 20 and so on to 240.
 */
#include "catalogue/jump_table.h"

#include "catalogue/song_record.h"

namespace {

struct StepRule {
  std::size_t up_to;
  std::size_t step;
};
constexpr StepRule kStepRules[] = {{100, 10}, {500, 20}, {1000, 50}, {5000, 100}, {10000, 500}};
constexpr std::size_t kLargestStep = 1000;
constexpr char16_t kBelowAInitial = u'0';

}  // namespace

std::size_t IndexJumpStep(std::size_t n) {
  for (const StepRule& rule : kStepRules) {
    if (n <= rule.up_to) return rule.step;
  }
  return kLargestStep;
}

char16_t JumpInitial(std::u16string_view field1) {
  const std::u16string_view name = song_record::StripSortPrefix(field1);
  if (name.empty()) return kBelowAInitial;
  char16_t c = name.front();
  // Only a-z is folded, so "abba" and "ABBA" share 'A' while other letters keep their own case.
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  return c < u'A' ? kBelowAInitial : c;
}

std::u16string JumpLine(std::size_t position, std::u16string_view label) {
  const std::string digits = std::to_string(position);
  std::u16string line(digits.begin(), digits.end());
  line.push_back(song_record::kSeparator);
  line.append(label);
  return line;
}

void BuildJumpTable(const LineList& list, JumpTableMode mode, std::size_t first, std::size_t count, int index_key_code,
                    TextLineList* target) {
  const std::size_t n = list.size();
  if (mode == JumpTableMode::kIndex) {
    const std::size_t step = IndexJumpStep(n);
    for (std::size_t pos = 0; pos < n; pos += step) {
      const std::u16string_view entry = list.at(pos);
      const std::u16string_view label = index_key_code == song_record::kKeyNumber
                                            ? song_record::Field(entry, song_record::kIndex)
                                            : song_record::KeyText(entry, index_key_code);
      target->Add(JumpLine(pos, label));
    }
    return;
  }
  if (first >= n) return;
  // The return above guarantees first < n, so n - first cannot wrap; comparing this way also
  // avoids an overflow of first + count.
  if (count > n - first) count = n - first;
  char16_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t initial = JumpInitial(song_record::Field(list.at(first + i), song_record::kTitle));
    // Initials A, A, B give "0|A" and "2|B". An initial that comes back later gets a second line,
    // so the list should arrive sorted by name.
    if (i == 0 || initial != previous) target->Add(JumpLine(i, std::u16string_view(&initial, 1)));
    previous = initial;
  }
}

/*
 * Keeps the wrong-code count in the caller's LockOutState: a wrong code may set an end time, which
 * is later measured against the clock and put into words as seconds.
 */
#include "features/lock/lock_out.h"

#include <algorithm>
#include <string_view>

#include "ui/translations.h"

namespace {

// The lock-out count stops growing once the longest lock-out is reached, so
// the doubling never overflows.
constexpr int kLongestLockOutCount = 8;

std::uint32_t LockOutLength(int lock_outs) {
  // By the number of lock-outs before it, from 0 to 4, the length is 30, 60, 120, 240 and then 480
  // cut to 300 seconds.
  std::uint32_t length = kLockOutFirstMs;
  for (int i = 0; i < lock_outs && length < kLockOutLongestMs; ++i) length *= 2;
  return std::min(length, kLockOutLongestMs);
}

std::u16string Number(std::uint32_t n) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  return out;
}

}  // namespace

std::uint32_t LockOutLeftMs(const LockOutState& state, std::uint32_t now) {
  if (!state.running) return 0;
  // The signed difference holds across the clock's wrap: until 100 at now 0xFFFFFF9C leaves 200
  // ms.
  const auto left = static_cast<std::int32_t>(state.until - now);
  return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

std::uint32_t NoteWrongLockCode(LockOutState& state, std::uint32_t now) {
  state.running = false;
  ++state.wrong_in_row;
  // Four wrong codes return 0 and the fifth starts 30 s; from then on lock_outs is not 0, so one
  // wrong code is enough.
  if (state.lock_outs == 0 && state.wrong_in_row < kLockOutWrongCodes) return 0;
  const std::uint32_t length = LockOutLength(state.lock_outs);
  state.lock_outs = std::min(state.lock_outs + 1, kLongestLockOutCount);
  state.running = true;
  state.until = now + length;
  return length;
}

void NoteRightLockCode(LockOutState& state) { state = LockOutState{}; }

std::u16string LockOutMessage(std::uint32_t left_ms, int language) {
  const std::u16string seconds = Number(left_ms / 1000 + (left_ms % 1000 != 0 ? 1 : 0));
  switch (language) {
    case kLanguageSimplifiedChinese:
      return u"密码错误次数过多，请 " + seconds + u" 秒后再试";
    case kLanguageTraditionalChinese:
      return u"密碼錯誤次數過多，請 " + seconds + u" 秒後再試";
    default:
      return u"Too many wrong codes: try again in " + seconds + u" s";
  }
}

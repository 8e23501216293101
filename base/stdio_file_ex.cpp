/*
 * Reads and writes text files a line or a string at a time, holding text as UTF-16 in memory and
 * as UTF-16LE, UTF-8 or a code page in the file. Open() finds the encoding of an existing file
 * from its byte-order mark; ReadString() gathers the raw units of a line in a LineAccumulator and
 * then decodes them, while WriteString() encodes first and hands bytes to WriteBytes(). Both
 * directions share one block buffer, so EnterReadMode() or EnterWriteMode() must run before the
 * block is touched. m_blockStart is the file offset of the block's first byte, and every position
 * is worked out from it. A failed write stays recorded until the next Open(), a stopped read until
 * the next Seek() or Open().
 */
#include "base/stdio_file_ex.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/env.h"

namespace {

// The access mode is a value held in the low two bits, so it is masked out and compared whole, not
// tested bit by bit.
constexpr std::uint32_t kAccessMask = 0x0003;
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
// The marks are kept as the bytes stand in the file: both are U+FEFF, here in UTF-16LE and below
// in UTF-8.
constexpr unsigned char kUtf16Bom[] = {0xFF, 0xFE};
constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr char16_t kReplacementChar = 0xFFFD;

// Gathers one line: first in a fixed buffer the object owns, then, for longer
// lines only, in a heap buffer that grows geometrically and is freed with the
// accumulator. A refused allocation (or a line over the limit) makes every
// later append fail.
template <typename Unit>
class LineAccumulator {
 public:
  // skip: a line past the limit is dropped (overflowed()) instead of failing.
  LineAccumulator(Unit* fixed, std::size_t fixed_capacity, std::size_t limit, bool skip = false)
      : data_(fixed), capacity_(fixed_capacity), limit_(limit), fixed_(fixed), skip_(skip) {}
  ~LineAccumulator() { std::free(heap_); }
  LineAccumulator(const LineAccumulator&) = delete;
  LineAccumulator& operator=(const LineAccumulator&) = delete;

  // True after an overflow means "go on reading", not "stored": the unit is dropped so that the
  // caller can run on to the end of the long line.
  bool Push(Unit u) {
    if (overflowed_) return true;
    if (size_ >= limit_) return Overflow();
    if (size_ == capacity_ && !Grow(size_ + 1)) return false;
    data_[size_++] = u;
    return true;
  }

  // Takes all n units or none. The remaining room is computed as limit_ minus the smaller of size_
  // and limit_, so the unsigned subtraction cannot wrap to a huge number.
  bool Append(const Unit* p, std::size_t n) {
    if (overflowed_) return true;
    if (n > limit_ - std::min(size_, limit_)) return Overflow();
    if (n > capacity_ - size_ && !Grow(size_ + n)) return false;
    std::memcpy(data_ + size_, p, n * sizeof(Unit));
    size_ += n;
    return true;
  }

  const Unit* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool overflowed() const { return overflowed_; }
  // Keeps a heap buffer already grown, so the line after a dropped one reuses it.
  void Reset() {
    size_ = 0;
    overflowed_ = false;
  }

 private:
  bool Overflow() {
    if (!skip_) return false;
    overflowed_ = true;
    return true;
  }

  // Doubles the capacity, but not past the limit unless the request itself needs it: with capacity
  // 100 and limit 150, a request for 101 first gives 200, which is cut to 150. On failure the old
  // buffer and its content stay as they were, and the destructor still frees it.
  bool Grow(std::size_t needed) {
    // Half of what size_t can address, so neither the doubling of an accepted capacity nor the
    // multiplication by sizeof(Unit) overflows.
    constexpr std::size_t kMaxUnits = static_cast<std::size_t>(-1) / sizeof(Unit) / 2;
    if (needed < size_ || needed > limit_ || needed > kMaxUnits) return false;
    std::size_t capacity = std::max(needed, capacity_ * 2);
    capacity = std::min(capacity, std::max(needed, std::min(limit_, kMaxUnits)));
    void* grown = std::realloc(heap_, capacity * sizeof(Unit));
    if (grown == nullptr) return false;
    // The first growth has no heap buffer, so realloc acts as malloc and the units gathered so far
    // must be copied from the fixed buffer. Later growths are moved by realloc itself.
    if (heap_ == nullptr) std::memcpy(grown, fixed_, size_ * sizeof(Unit));
    heap_ = static_cast<Unit*>(grown);
    data_ = heap_;
    capacity_ = capacity;
    return true;
  }

  // Where units are stored now: fixed_ until the first successful Grow(), heap_ from then on. Only
  // heap_ is freed; fixed_ belongs to the caller and must outlive the accumulator.
  Unit* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::size_t limit_;
  Unit* fixed_;
  bool skip_;
  bool overflowed_ = false;
  Unit* heap_ = nullptr;
};

// Code pages whose bytes 0x00-0x7F are ASCII, so that ASCII-only text needs no
// converter either way.
bool IsAsciiCompatible(int code_page) {
  // A page absent from this list merely takes the slower way through the converter. A page added
  // wrongly would have its bytes copied unconverted, so add only pages where 0x00-0x7F map to
  // themselves.
  switch (code_page) {
    case 437:
    case 850:
    case 852:
    case 866:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 20127:
    case 20866:
    case 21866:
    case 54936:
    case platform::kCodePageUtf8:
      return true;
    default:
      return (code_page >= 1250 && code_page <= 1258) || (code_page >= 28591 && code_page <= 28599) ||
             code_page == 28603 || code_page == 28605;
  }
}

// Ors all bytes together and tests once at the end: the result stays below 0x80 only when no byte
// had its top bit set. Empty input counts as ASCII.
bool IsAscii(const char* p, std::size_t n) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

bool IsAscii(std::u16string_view text) {
  char16_t any = 0;
  for (char16_t c : text) any |= c;
  return any < 0x80;
}

// Decodes well-formed UTF-8 into out. Returns false, with out in no useful state, at
// the first ill-formed sequence: the caller then leaves the substitution of
// bad bytes to the code page converter, so that every U+FFFD comes from one
// place.
bool DecodeStrictUtf8(const unsigned char* p, std::size_t n, std::u16string& out) {
  // The byte count is enough room, since no sequence yields more units than it has bytes: four
  // bytes give two units. The real length is set at the end.
  out.resize(n);
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      out[o++] = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    unsigned cp;
    std::size_t len;
    // Limits for the second byte only; later bytes take the full 0x80-0xBF. The lead bytes C0 and
    // C1 are left out below because they could only start overlong forms.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      // E0 needs A0 or more, else the value would fit in two bytes; ED stops at 9F, because ED A0
      // and up would encode surrogates.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      // F0 needs 90 or more, else three bytes would do; F4 stops at 8F, which keeps the value at
      // or below 0x10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned t = p[i + k];
      if (t < (k == 1 ? lo : 0x80u) || t > (k == 1 ? hi : 0xBFu)) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    i += len;
    if (cp >= 0x10000) {
      // A surrogate pair: F0 9F 98 80 gives 0x1F600, less 0x10000 is 0xF600, whose upper bits 0x3D
      // make D83D and whose low ten bits 0x200 make DE00.
      cp -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[o++] = static_cast<char16_t>(cp);
    }
  }
  out.resize(o);
  return true;
}

// Characters that a composing conversion may merge with the one before them:
// the combining mark blocks and the kana sound marks.
bool HasCombiningMark(std::u16string_view text) {
  for (char16_t c : text) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x3099 || c == 0x309A) {
      return true;
    }
  }
  return false;
}

// Reads up to n bytes, fewer only at the end of the file or on an error.
std::size_t ReadUpTo(platform::File* file, unsigned char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    // One Read may return less than asked for, so it is repeated until n bytes are there or
    // nothing more comes.
    const std::int64_t r = file->Read(buf + got, n - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

}  // namespace

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::~CStdioFileEx() { Close(); }

bool CStdioFileEx::IsOpen() const { return m_file != nullptr; }

int CStdioFileEx::EffectiveCodePage() const {
  // kAnsiCodePage is a placeholder, resolved at each call, so code that compares or converts must
  // use this result and not m_nFileCodePage.
  return m_nFileCodePage == platform::kAnsiCodePage ? platform::AnsiCodePage() : m_nFileCodePage;
}

bool CStdioFileEx::SetFilePath(const char* path) {
  if (path == nullptr) return false;
  m_path = path;
  return true;
}

bool CStdioFileEx::Open(const std::string& path, std::uint32_t flags) {
  // The file open before is flushed and closed first, even if opening the new one then fails. The
  // result of that Close() is not passed on, so call Close() yourself when it matters.
  Close();
  m_bIsUnicodeText = (flags & modeWriteUnicode) != 0;
  // The stream never translates line ends; line handling is ours.
  flags = (flags & ~typeText) | typeBinary;
  m_nFlags = flags;
  m_path = path;
  if (!m_block) {
    // Allocated on the first Open() and kept across Close(), so reopening the object needs no new
    // block.
    m_block.reset(new (std::nothrow) char[kBlockBytes]);
    if (!m_block) return false;
  }

  platform::Env* env = platform::CurrentEnv();
  const std::uint32_t access = flags & kAccessMask;
  const bool create = (flags & modeCreate) != 0;
  // Write-only access also maps to kReadWrite here, because kWrite empties the file; kWrite is
  // used only where a file is to be created or truncated.
  const platform::OpenMode mode = access == modeRead ? platform::OpenMode::kRead : platform::OpenMode::kReadWrite;
  std::unique_ptr<platform::File> file;
  if (create && (flags & modeNoTruncate) == 0) {
    // Create or truncate, then reopen the way the caller asked if that is not
    // plain writing.
    file = env->OpenFile(path, platform::OpenMode::kWrite);
    if (file && access != modeWrite) {
      file.reset();
      file = env->OpenFile(path, mode);
    }
  } else {
    // Without truncation the file keeps its content and the position starts
    // at 0, as for a file opened for writing without the create flag.
    if (create && !env->Exists(path)) {
      // The temporary File is destroyed at the end of the condition, so the new empty file is
      // closed again before it is opened in the wanted mode.
      if (!env->OpenFile(path, platform::OpenMode::kWrite)) return false;
    }
    file = env->OpenFile(path, mode);
  }
  if (!file) return false;

  m_file = std::move(file);
  m_blockMode = BlockMode::kIdle;
  m_blockStart = 0;
  m_blockLen = 0;
  m_blockPos = 0;
  m_writeFailed = false;
  m_readStopped = false;
  m_lineEndSeen = false;
  m_bFirstRead = true;
  // With the create flag or write-only access no mark is looked for, and m_bIsUnicodeText stays as
  // modeWriteUnicode set it.
  if (create || access == modeWrite) return true;

  // Tell the encoding by the byte-order mark. A file without one keeps the
  // code page set before Open.
  unsigned char head[3] = {0, 0, 0};
  const std::size_t got = ReadUpTo(m_file.get(), head, 3);
  // For the remaining files the mark overrules the flag: m_bIsUnicodeText becomes false when FF FE
  // is not there. This affects reading only, as WriteString() goes by the flag.
  m_bIsUnicodeText = got >= 2 && std::memcmp(head, kUtf16Bom, 2) == 0;
  if (!m_bIsUnicodeText && got == 3 && std::memcmp(head, kUtf8Bom, 3) == 0) {
    m_nFileCodePage = platform::kCodePageUtf8;
  }
  // Puts the File back where m_blockStart says it is. The mark itself is passed over later by
  // ReadString().
  m_file->Seek(0, platform::SeekOrigin::kBegin);
  return true;
}

bool CStdioFileEx::Close() {
  if (!m_file) return true;
  bool ok = true;
  if (m_blockMode == BlockMode::kWriting) ok = FlushBlock();
  // Flush() stands first in the expression so that it runs even when the block could not be
  // written. The result also reports a write that failed earlier.
  ok = m_file->Flush() && ok && !m_writeFailed;
  m_file.reset();
  m_blockMode = BlockMode::kIdle;
  m_blockLen = m_blockPos = 0;
  m_blockStart = 0;
  return ok;
}

bool CStdioFileEx::Flush() {
  if (!m_file) return false;
  if (m_blockMode == BlockMode::kWriting) FlushBlock();
  return m_file->Flush() && !m_writeFailed;
}

std::int64_t CStdioFileEx::GetPosition() {
  if (!m_file) return -1;
  switch (m_blockMode) {
    case BlockMode::kReading:
      // While reading, the File already stands behind the whole block: with a block from offset
      // 4096 and 10 bytes consumed, the position is 4106. While writing, the bytes still waiting
      // in the block are counted.
      return m_blockStart + static_cast<std::int64_t>(m_blockPos);
    case BlockMode::kWriting:
      return m_blockStart + static_cast<std::int64_t>(m_blockLen);
    case BlockMode::kIdle:
      break;
  }
  return m_blockStart;
}

std::int64_t CStdioFileEx::Seek(std::int64_t offset, platform::SeekOrigin origin) {
  if (!m_file) return -1;
  if (origin == platform::SeekOrigin::kCurrent) {
    // The File's own position differs from the caller's while a block is in use, so a relative
    // move is turned into an absolute one from GetPosition().
    offset += GetPosition();
    origin = platform::SeekOrigin::kBegin;
  }
  // Must come before the File moves, or the waiting bytes would land at the new place. It also
  // lets a seek from the end count them.
  if (m_blockMode == BlockMode::kWriting) FlushBlock();
  const std::int64_t result = m_file->Seek(offset, origin);
  if (result >= 0) {
    m_blockStart = result;
  } else {
    const std::int64_t here = m_file->Tell();
    m_blockStart = here < 0 ? 0 : here;
  }
  m_blockMode = BlockMode::kIdle;
  m_blockLen = m_blockPos = 0;
  // A return to offset 0 must pass over the byte-order mark again.
  m_bFirstRead = true;
  m_readStopped = false;
  m_lineEndSeen = false;
  return result;
}

// ---- block buffer ---------------------------------------------------------

void CStdioFileEx::EnterReadMode() {
  if (m_blockMode == BlockMode::kReading) return;
  // FlushBlock() leaves m_blockStart just behind the written bytes, which is where reading then
  // begins.
  if (m_blockMode == BlockMode::kWriting) FlushBlock();
  m_blockLen = m_blockPos = 0;
  m_blockMode = BlockMode::kReading;
}

void CStdioFileEx::EnterWriteMode() {
  if (m_blockMode == BlockMode::kWriting) return;
  if (m_blockMode == BlockMode::kReading) {
    // The File stands after the block; writing goes where reading stopped.
    if (m_blockPos != m_blockLen) {
      m_file->Seek(m_blockStart + static_cast<std::int64_t>(m_blockPos), platform::SeekOrigin::kBegin);
    }
    // Only after the seek above, which still needs the old start of the block.
    m_blockStart += static_cast<std::int64_t>(m_blockPos);
  }
  m_blockLen = m_blockPos = 0;
  m_blockMode = BlockMode::kWriting;
}

bool CStdioFileEx::FillBuffer() {
  // Call only when the block is used up: the start moves on by the whole block, so unread bytes
  // would be lost. At the end of the file the block stays empty and the position stays correct.
  m_blockStart += static_cast<std::int64_t>(m_blockLen);
  m_blockLen = m_blockPos = 0;
  const std::int64_t got = m_file->Read(m_block.get(), kBlockBytes);
  if (got <= 0) return false;
  m_blockLen = static_cast<std::size_t>(got);
  return true;
}

bool CStdioFileEx::FlushBlock() {
  if (m_blockLen == 0) return !m_writeFailed;
  const bool ok = m_file->Write(std::string_view(m_block.get(), m_blockLen));
  if (ok) {
    m_blockStart += static_cast<std::int64_t>(m_blockLen);
  } else {
    m_writeFailed = true;
    // Part of the block may have been written, so the File is asked where it stands. The bytes in
    // the block are discarded, not tried again.
    const std::int64_t here = m_file->Tell();
    if (here >= 0) m_blockStart = here;
  }
  m_blockLen = 0;
  return ok;
}

// True means accepted, perhaps only into the block; a disk error can show up as late as Flush() or
// Close(). Needs write mode.
bool CStdioFileEx::WriteBytes(const char* data, std::size_t n) {
  if (m_writeFailed) return false;
  if (n <= kBlockBytes - m_blockLen) {
    std::memcpy(m_block.get() + m_blockLen, data, n);
    m_blockLen += n;
    return true;
  }
  if (!FlushBlock()) return false;
  // Data of a block or more goes straight to the File. The block was flushed just before, so the
  // order of the bytes is kept.
  if (n >= kBlockBytes) {
    if (!m_file->Write(std::string_view(data, n))) {
      m_writeFailed = true;
      const std::int64_t here = m_file->Tell();
      if (here >= 0) m_blockStart = here;
      return false;
    }
    m_blockStart += static_cast<std::int64_t>(n);
    return true;
  }
  std::memcpy(m_block.get(), data, n);
  m_blockLen = n;
  return true;
}

// ---- reading ----------------------------------------------------------------

bool CStdioFileEx::ReadString(std::u16string& line) {
  line.clear();
  if (!m_file || m_readStopped) return false;
  EnterReadMode();
  // The mark is sought only at offset 0; after a seek into the middle of the file, the same bytes
  // are read as text.
  if (m_bFirstRead && GetPosition() == 0) SkipByteOrderMark();
  m_bFirstRead = false;
  return m_bIsUnicodeText ? ReadWideLine(line) : ReadNarrowLine(line);
}

void CStdioFileEx::SkipByteOrderMark() {
  if (m_blockPos == m_blockLen && !FillBuffer()) return;
  const auto* b = reinterpret_cast<const unsigned char*>(m_block.get()) + m_blockPos;
  const std::size_t avail = m_blockLen - m_blockPos;
  // Only a mark that is really there is skipped: a file read as UTF-8 by
  // setting keeps its first bytes when it has none.
  if (m_bIsUnicodeText) {
    if (avail >= 2 && std::memcmp(b, kUtf16Bom, 2) == 0) m_blockPos += 2;
  } else if (EffectiveCodePage() == platform::kCodePageUtf8) {
    if (avail >= 3 && std::memcmp(b, kUtf8Bom, 3) == 0) m_blockPos += 3;
  }
}

bool CStdioFileEx::ReadWideLine(std::u16string& line) {
  LineAccumulator<char16_t> acc(m_wideLine, kLineBufferUnits - 1, LineLimit(), m_skipLongLines != 0);
  bool any = false;
  bool failed = false;
  for (;;) {
    if (acc.overflowed() && LongLineEnded()) {
      // The overlong line is done with, so gathering starts afresh and this call can go on to the
      // line after it.
      acc.Reset();
      any = false;
    }
    if (m_blockPos == m_blockLen && !FillBuffer()) break;
    const auto* b = reinterpret_cast<const unsigned char*>(m_block.get());
    if (m_blockLen - m_blockPos == 1) {
      // A unit split between two blocks. At the end of the file the odd byte
      // is dropped.
      const unsigned low = b[m_blockPos++];
      // Refills the same memory b points to, so the low byte had to be saved first. With 0A ending
      // one block and 00 starting the next, the unit is 0x000A, a line feed.
      if (!FillBuffer()) break;
      const auto unit = static_cast<char16_t>(low | (static_cast<unsigned>(b[0]) << 8));
      m_blockPos = 1;
      any = true;
      if (unit == kLineFeed) {
        if (!acc.overflowed()) break;
        m_lineEndSeen = true;
        continue;
      }
      if (!acc.Push(unit)) {
        failed = true;
        break;
      }
      continue;
    }
    // Rounds the available bytes down to whole units: of 7 bytes, 6 are scanned here and the last
    // goes through the split case on the next pass.
    const std::size_t end = m_blockPos + ((m_blockLen - m_blockPos) & ~std::size_t{1});
    std::size_t i = m_blockPos;
    bool found = false;
    for (; i < end; i += 2) {
      const auto unit = static_cast<char16_t>(b[i] | (static_cast<unsigned>(b[i + 1]) << 8));
      if (unit == kLineFeed) {
        found = true;
        break;
      }
      if (!acc.Push(unit)) {
        failed = true;
        break;
      }
    }
    // A lone line feed sets any too, which tells an empty line from the end of the file, where
    // nothing was read.
    if (i > m_blockPos || found) any = true;
    m_blockPos = found ? i + 2 : i;
    if (failed) break;
    if (found) {
      if (!acc.overflowed()) break;
      m_lineEndSeen = true;
    }
  }
  if (!LineReadEnds(acc.overflowed(), failed, any)) return false;
  try {
    line.assign(acc.data(), acc.size());
  } catch (const std::bad_alloc&) {
    line.clear();
    m_readStopped = true;
    return false;
  }
  // Takes off one carriage return at most, so CR LF and LF files read alike, while "a\r\r\n" keeps
  // one.
  if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
  return true;
}

bool CStdioFileEx::ReadNarrowLine(std::u16string& line) {
  LineAccumulator<char> acc(m_narrowLine, kLineBufferUnits - 1, LineLimit(), m_skipLongLines != 0);
  bool any = false;
  bool failed = false;
  for (;;) {
    if (acc.overflowed() && LongLineEnded()) {
      acc.Reset();
      any = false;
    }
    if (m_blockPos == m_blockLen && !FillBuffer()) break;
    const char* start = m_block.get() + m_blockPos;
    const std::size_t avail = m_blockLen - m_blockPos;
    // Searching bytes before decoding works for UTF-8 and the multi-byte pages listed above, as
    // 0x0A is never part of a longer character there. Decoding waits for the whole line, so a
    // character split between two blocks is joined first.
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    any = true;
    if (!acc.Append(start, take)) {
      failed = true;
      break;
    }
    m_blockPos += take;
    if (lf) {
      ++m_blockPos;
      if (!acc.overflowed()) break;
      m_lineEndSeen = true;
    }
  }
  if (!LineReadEnds(acc.overflowed(), failed, any)) return false;

  const int code_page = EffectiveCodePage();
  const char* bytes = acc.data();
  const std::size_t n = acc.size();
  try {
    if (IsAscii(bytes, n) && IsAsciiCompatible(code_page)) {
      line.resize(n);
      for (std::size_t i = 0; i < n; ++i) line[i] = static_cast<char16_t>(bytes[i]);
    } else if (code_page != platform::kCodePageUtf8 ||
               !DecodeStrictUtf8(reinterpret_cast<const unsigned char*>(bytes), n, line)) {
      // ANSI text is brought to precomposed form; UTF-8 is taken as it is.
      line = platform::DecodeCodePage(code_page, std::string_view(bytes, n), code_page != platform::kCodePageUtf8);
    }
  } catch (const std::bad_alloc&) {
    line.clear();
    m_readStopped = true;
    return false;
  }
  if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
  return true;
}

// ---- writing ----------------------------------------------------------------

bool CStdioFileEx::WriteString(std::u16string_view text) {
  // The text goes out as given: no line end is added and "\n" is not turned into CR LF.
  if (!m_file || m_writeFailed) return false;
  EnterWriteMode();
  const bool wide = (m_nFlags & modeWriteUnicode) != 0;
  const int code_page = EffectiveCodePage();
  // Checked after EnterWriteMode() and by position, so a mark is written at the start of the file
  // and not when appending further on.
  if (m_bWriteBOM && GetPosition() == 0) {
    if (wide) {
      if (!WriteBytes(reinterpret_cast<const char*>(kUtf16Bom), sizeof kUtf16Bom)) return false;
    } else if (code_page == platform::kCodePageUtf8) {
      if (!WriteBytes(reinterpret_cast<const char*>(kUtf8Bom), sizeof kUtf8Bom)) return false;
    }
  }
  if (!wide) return WriteNarrow(text, code_page);

  if constexpr (std::endian::native == std::endian::little) {
    return WriteBytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  } else {
    while (!text.empty()) {
      // Each unit takes two bytes of m_narrowLine, hence half its size per round.
      const std::size_t units = std::min(text.size(), kLineBufferUnits / 2);
      for (std::size_t i = 0; i < units; ++i) {
        m_narrowLine[2 * i] = static_cast<char>(text[i] & 0xFF);
        m_narrowLine[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      if (!WriteBytes(m_narrowLine, 2 * units)) return false;
      text.remove_prefix(units);
    }
    return true;
  }
}

bool CStdioFileEx::WriteNarrow(std::u16string_view text, int code_page) {
  if (IsAscii(text) && IsAsciiCompatible(code_page)) {
    while (!text.empty()) {
      const std::size_t n = std::min(text.size(), kLineBufferUnits);
      for (std::size_t i = 0; i < n; ++i) m_narrowLine[i] = static_cast<char>(text[i]);
      if (!WriteBytes(m_narrowLine, n)) return false;
      text.remove_prefix(n);
    }
    return true;
  }
  if (code_page == platform::kCodePageUtf8) {
    // UTF-8 through the member buffer, a code point at a time; a lone
    // surrogate becomes U+FFFD.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Keeps room for the longest sequence, four bytes, so the code below can store without
      // checking.
      if (n > kLineBufferUnits - 4) {
        if (!WriteBytes(m_narrowLine, n)) return false;
        n = 0;
      }
      unsigned cp = text[i];
      // Both halves must be in the same call: a pair split over two WriteString() calls becomes
      // two U+FFFD.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = kReplacementChar;
      }
      if (cp < 0x80) {
        m_narrowLine[n++] = static_cast<char>(cp);
      } else if (cp < 0x800) {
        m_narrowLine[n++] = static_cast<char>(0xC0 | (cp >> 6));
        m_narrowLine[n++] = static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        m_narrowLine[n++] = static_cast<char>(0xE0 | (cp >> 12));
        m_narrowLine[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        m_narrowLine[n++] = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        m_narrowLine[n++] = static_cast<char>(0xF0 | (cp >> 18));
        m_narrowLine[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        m_narrowLine[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        m_narrowLine[n++] = static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return WriteBytes(m_narrowLine, n);
  }
  try {
    // A base letter and a combining mark go out as the code page's
    // precomposed letter when it has one.
    std::string bytes;
    if (HasCombiningMark(text)) {
      // For example, "e" followed by U+0301 becomes U+00E9, which code page 1252 holds as the
      // single byte E9.
      const std::u16string composed =
          platform::DecodeCodePage(platform::kCodePageUtf8, platform::Utf16ToUtf8(text), /*precompose=*/true);
      bytes = platform::EncodeCodePage(code_page, composed, m_chReplacement);
    } else {
      bytes = platform::EncodeCodePage(code_page, text, m_chReplacement);
    }
    return WriteBytes(bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    // Running out of memory does not set m_writeFailed: none of this text has reached the block,
    // so later writes are still accepted.
    return false;
  }
}

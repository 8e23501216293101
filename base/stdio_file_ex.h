// Line-oriented text files in UTF-16LE, UTF-8 or the ANSI code page, with the
// encoding told by the byte-order mark. Every text file of the client goes
// through this class: playlists, index files, favourites, captions.
//
// A plain single-threaded object; the caller owns it. Files are reached through
// platform::CurrentEnv().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/file.h"

class CStdioFileEx {
 public:
  // Open flags, with the values the stored callers use.
  static constexpr std::uint32_t modeRead = 0x0000;
  static constexpr std::uint32_t modeWrite = 0x0001;
  static constexpr std::uint32_t modeReadWrite = 0x0002;
  static constexpr std::uint32_t modeCreate = 0x1000;
  static constexpr std::uint32_t modeNoTruncate = 0x2000;
  static constexpr std::uint32_t typeText = 0x4000;
  static constexpr std::uint32_t typeBinary = 0x8000;
  // Our own flag: a file opened for writing with it is written as UTF-16LE.
  static constexpr std::uint32_t modeWriteUnicode = 0x200000;

  static constexpr std::size_t kLineBufferUnits = 4096;

  CStdioFileEx();
  ~CStdioFileEx();
  CStdioFileEx(const CStdioFileEx&) = delete;
  CStdioFileEx& operator=(const CStdioFileEx&) = delete;

  // Opens path (UTF-8, '/' separators). Returns false on failure; never throws.
  // modeCreate without modeNoTruncate truncates; modeCreate|modeNoTruncate with
  // modeWrite/modeReadWrite keeps the content (appenders Seek to the end).
  bool Open(const std::string& path, std::uint32_t flags);
  // Pushes out buffered writes and closes. Returns false when a write failed
  // since Open (callers that need to know check it; the destructor cannot).
  bool Close();
  bool IsOpen() const;

  // Writes are collected in a block and pushed to the file when it fills, on
  // Seek, on a read, on Flush and on Close. A failed push makes that
  // WriteString and every later one return false until the file is reopened.
  bool Flush();

  // Reads the next line (without LF and one trailing CR). Returns false at the
  // end of the file, with line left empty.
  bool ReadString(std::u16string& line);

  // Writes text unchanged (no line end added), converting to the code page for
  // 8-bit files. Returns false when the write failed.
  bool WriteString(std::u16string_view text);

  // Moves the position and marks the next read as the first (a byte-order mark
  // at position 0 is skipped again). Returns the new position or -1.
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin);
  std::int64_t GetPosition();

  // The path the object reports. A null path is an invalid argument: false.
  bool SetFilePath(const char* path);
  const std::string& GetFilePath() const { return m_path; }

  bool IsUnicode() const { return m_bIsUnicodeText; }
  std::uint32_t GetOpenFlags() const { return m_nFlags; }
  int GetCodePage() const { return m_nFileCodePage; }
  void SetCodePage(int code_page) { m_nFileCodePage = code_page; }
  void SetWriteBom(bool write_bom) { m_bWriteBOM = write_bom; }

  // Lines longer than this many units are handled like a failed heap
  // allocation: reading ends as at the end of the file. Unlimited by default;
  // tests and fuzzers lower it.
  void SetMaxLineUnits(std::size_t units) { m_maxHeapLineUnits = units; }

  // Lines longer than this many units (bytes in an 8-bit file) are skipped:
  // ReadString passes over them, never holding more than the limit, and
  // returns the next line. 0 (the default) skips nothing.
  void SkipLinesLongerThan(std::size_t units) { m_skipLongLines = units; }
  // Lines skipped so far.
  std::size_t long_lines_skipped() const { return m_longLinesSkipped; }

 private:
  enum class BlockMode { kIdle, kReading, kWriting };
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  // Read side of the block buffer. FillBuffer reads the next block once the
  // current one is used up; false at the end of the file or on an error.
  bool FillBuffer();
  void EnterReadMode();
  void EnterWriteMode();
  bool WriteBytes(const char* data, std::size_t n);
  bool FlushBlock();
  void SkipByteOrderMark();
  bool ReadWideLine(std::u16string& line);
  bool ReadNarrowLine(std::u16string& line);
  bool WriteNarrow(std::u16string_view text, int code_page);
  int EffectiveCodePage() const;

  std::unique_ptr<platform::File> m_file;
  std::string m_path;
  bool m_bIsUnicodeText = false;
  std::uint32_t m_nFlags = 0;
  int m_nFileCodePage = platform::kAnsiCodePage;
  char m_chReplacement = '#';
  bool m_bWriteBOM = true;
  bool m_bFirstRead = true;
  // Lines up to kLineBufferUnits - 1 units are gathered here without touching
  // the heap; longer ones continue in a heap buffer that lives for one line.
  char16_t m_wideLine[kLineBufferUnits];
  char m_narrowLine[kLineBufferUnits];
  // Block buffer over the File. While reading, m_block[m_blockPos, m_blockLen)
  // is unread data and the File stands at m_blockStart + m_blockLen; while
  // writing, m_block[0, m_blockLen) waits to go to m_blockStart.
  std::unique_ptr<char[]> m_block;
  std::size_t m_blockLen = 0;
  std::size_t m_blockPos = 0;
  std::int64_t m_blockStart = 0;
  BlockMode m_blockMode = BlockMode::kIdle;
  bool m_writeFailed = false;
  // Set when a line needed more heap than could be had: reading then ends as
  // at the end of the file until the next Seek or Open.
  bool m_readStopped = false;
  std::size_t m_maxHeapLineUnits = static_cast<std::size_t>(-1);
  std::size_t m_skipLongLines = 0;
  std::size_t m_longLinesSkipped = 0;
  bool m_lineEndSeen = false;  // the end of a line being skipped was read
  std::size_t LineLimit() const {
    return m_skipLongLines != 0 && m_skipLongLines < m_maxHeapLineUnits ? m_skipLongLines : m_maxHeapLineUnits;
  }
  // True (once) when a skipped line has ended, counting it.
  bool LongLineEnded() {
    if (!m_lineEndSeen) return false;
    m_lineEndSeen = false;
    ++m_longLinesSkipped;
    return true;
  }
  // How a line read that left its loop ends: false (no line) when the line
  // being skipped ran to the end of the file, when the read failed (reading
  // then stops) or when nothing was read; true when a line is there.
  bool LineReadEnds(bool overflowed, bool failed, bool any) {
    if (overflowed) {
      ++m_longLinesSkipped;
      return false;  // the over-long line ran to the end of the file
    }
    if (failed) {
      m_readStopped = true;
      return false;
    }
    return any;
  }
};

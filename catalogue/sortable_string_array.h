// A string array sorted with the song-record ordering (record_order.h).
//
// The array API follows the MFC string array the catalogue code is written
// against (GetSize, GetAt, SetAt, Add, InsertAt, RemoveAt, RemoveAll,
// operator[]), with signed positions as there. Positions outside the array
// are ignored by the changing calls and read as empty text by GetAt.
//
// Sort binds its key code and direction to this array; nothing process-wide is
// involved, so arrays may be sorted on different threads at once. Sorting moves
// the strings, it never copies them. Records whose keys compare equal keep
// their relative order (the ordering itself leaves their order open).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CSortableStringArray {
 public:
  using Strings = std::vector<std::u16string>;
  using iterator = Strings::iterator;
  using const_iterator = Strings::const_iterator;

  // Sort ascending when non-zero.
  int m_ascending = 1;
  // Sort key code: field in the low four bits, info sub-field above.
  int m_keyCode = 0;

  std::ptrdiff_t GetSize() const { return static_cast<std::ptrdiff_t>(m_items.size()); }
  std::ptrdiff_t GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }
  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }

  const std::u16string& GetAt(std::ptrdiff_t i) const;
  void SetAt(std::ptrdiff_t i, std::u16string text);
  // Returns the position of the new element.
  std::ptrdiff_t Add(std::u16string text);
  // A position past the end grows the array with empty strings first.
  void InsertAt(std::ptrdiff_t i, std::u16string text, std::ptrdiff_t count = 1);
  void RemoveAt(std::ptrdiff_t i, std::ptrdiff_t count = 1);
  void RemoveAll() { m_items.clear(); }
  void SetSize(std::ptrdiff_t n) { m_items.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void Reserve(std::size_t n) { m_items.reserve(n); }

  // Unchecked, as for a vector.
  std::u16string& operator[](std::ptrdiff_t i) { return m_items[static_cast<std::size_t>(i)]; }
  const std::u16string& operator[](std::ptrdiff_t i) const { return m_items[static_cast<std::size_t>(i)]; }

  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }

  Strings& strings() { return m_items; }
  const Strings& strings() const { return m_items; }

  // Sets m_keyCode and m_ascending, then sorts in place.
  void Sort(int key_code, bool ascending);
  // Sorts with the current m_keyCode and m_ascending.
  void Sort();

 private:
  Strings m_items;
};

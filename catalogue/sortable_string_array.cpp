/*
 * Bounds-checked editing and sorting over one vector of strings. Sorting is done in two steps: an
 * order of indices is computed first, then the strings are moved into it.
 */
#include "catalogue/sortable_string_array.h"

#include <algorithm>
#include <utility>

#include "catalogue/record_order.h"

namespace {
// GetAt returns a reference, so its empty result must outlive the call.
const std::u16string kEmpty;
}

const std::u16string& CSortableStringArray::GetAt(std::ptrdiff_t i) const {
  if (i < 0 || i >= GetSize()) return kEmpty;
  return m_items[static_cast<std::size_t>(i)];
}

void CSortableStringArray::SetAt(std::ptrdiff_t i, std::u16string text) {
  if (i < 0 || i >= GetSize()) return;
  m_items[static_cast<std::size_t>(i)] = std::move(text);
}

std::ptrdiff_t CSortableStringArray::Add(std::u16string text) {
  m_items.push_back(std::move(text));
  return GetSize() - 1;
}

void CSortableStringArray::InsertAt(std::ptrdiff_t i, std::u16string text, std::ptrdiff_t count) {
  if (i < 0 || count <= 0) return;
  if (i > GetSize()) m_items.resize(static_cast<std::size_t>(i));
  // Taken after the resize, which may reallocate and invalidate iterators. With 2 strings and i =
  // 4, two empty ones are added and this is the end.
  const auto at = m_items.begin() + i;
  if (count == 1) {
    m_items.insert(at, std::move(text));
  } else {
    m_items.insert(at, static_cast<std::size_t>(count), text);
  }
}

void CSortableStringArray::RemoveAt(std::ptrdiff_t i, std::ptrdiff_t count) {
  if (i < 0 || i >= GetSize() || count <= 0) return;
  // Clamped to the end: of 5 strings, i = 3 and count = 10 remove two.
  const std::ptrdiff_t last = std::min(GetSize(), i + count);
  m_items.erase(m_items.begin() + i, m_items.begin() + last);
}

void CSortableStringArray::Sort(int key_code, bool ascending) {
  m_keyCode = key_code;
  m_ascending = ascending ? 1 : 0;
  Sort();
}

void CSortableStringArray::Sort() {
  if (m_items.size() < 2) return;
  const std::vector<std::size_t> order = SortedRecordOrder(m_items, m_keyCode, m_ascending != 0);
  Strings sorted;
  sorted.reserve(m_items.size());
  // order lists old positions by new position.
  for (std::size_t from : order) sorted.push_back(std::move(m_items[from]));
  m_items.swap(sorted);
}

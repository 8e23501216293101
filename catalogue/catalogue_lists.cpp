/*
 * Seven record lists hold ids into one shared store, so clearing must rebind them all, and the
 * memory count adds the records once.
 */
#include "catalogue/catalogue_lists.h"

CCatalogueLists::CCatalogueLists() { Clear(); }

void CCatalogueLists::Clear() {
  store = std::make_shared<RecordStore>();
  for (RecordRefList* list : {&raw, &main, &songs, &index, &title, &artist, &album}) {
    list->Clear();
    list->SetStore(store);
  }
  for (TextLineList* list : {&languages, &artistGroups, &albumGroups, &indexJumps, &titleJumps, &artistGroupJumps,
                             &albumGroupJumps, &artistSliceJumps, &albumSliceJumps}) {
    list->Clear();
  }
  // The key codes and caption keep their values here; ApplyIndexMode sets them.
  highestSongNumber = kMinHighestSongNumber;
}

std::size_t CCatalogueLists::MemoryBytes() const {
  // The store is null once this object has been moved from.
  std::size_t bytes = sizeof(*this) + (store ? store->MemoryBytes() : 0);
  for (const RecordRefList* list : {&raw, &main, &songs, &index, &title, &artist, &album}) {
    // Capacity counts, not size: 10 ids with room for 16 take 64 bytes.
    bytes += list->ids().capacity() * sizeof(std::uint32_t);
  }
  for (const TextLineList* list : {&languages, &artistGroups, &albumGroups, &indexJumps, &titleJumps, &artistGroupJumps,
                                   &albumGroupJumps, &artistSliceJumps, &albumSliceJumps}) {
    bytes += list->MemoryBytes();
  }
  return bytes;
}

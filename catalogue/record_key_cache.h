// Sort keys of every record of a store, found once per key code, for the many
// sorts of one index build.
//
// A build sorts the same records by the same few key codes again and again
// (each language, the whole catalogue, every artist's and album's slice).
// Taking every record apart and comparing texts each time is what would cost;
// instead the transformed value of every record is ranked once per key code
// (equal values share a rank), and a sort compares ranks. Titles and artists
// also keep their "<n>" prefix number, because two prefixed values compare by
// that number alone.
//
// The comparison on ranks gives, for every pair of records, the same result
// as CompareRecords (record_order.h), and the sort is the same stable merge
// sort, so a list comes out in exactly the order RecordRefList::SortRange
// without the cache gives it, also where the ordering is not a strict weak
// one. Where it is one (no prefixed value in the range), any stable sort gives
// that order, and a radix sort on the ranks is used.
//
// Thread-safe: sorts of several lists may run at once. Keys are found on
// first use (one thread finds them, the others wait), or ahead of the sorts
// with Prepare, which finds several at once. The store must not gain records
// while the cache is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/record_groups.h"

class RecordKeyCache {
 public:
  explicit RecordKeyCache(std::shared_ptr<const RecordStore> store);
  RecordKeyCache(const RecordKeyCache&) = delete;
  RecordKeyCache& operator=(const RecordKeyCache&) = delete;

  const std::shared_ptr<const RecordStore>& store() const { return store_; }

  // What the sorts of a build will ask for, found ahead on several threads:
  // the keys of key_codes, the artist groups, the album groups of each of
  // album_key_codes, the title initials.
  void Prepare(std::span<const int> key_codes, std::span<const int> album_key_codes);
  // The first step of Prepare alone (where each record's fields lie), so that
  // a caller can have it done on another thread while it works on something
  // else.
  void PrepareFields();

  // Sorts (*ids)[first, first + count) as RecordRefList::SortRange would.
  // False, with nothing moved, when an id in the range is not a record of the
  // store (the caller then sorts without the cache).
  bool SortRange(std::vector<std::uint32_t>* ids, std::size_t first, std::size_t count, int key_code, bool ascending);

  // BuildRecordGroups (record_groups.h) over a list of this store's records:
  // the same group lines, the same slices sorted by title (through the
  // list's own sort), but group keys compared as numbers found once per
  // record. False, with nothing done, when an id is not a record of the store.
  bool BuildGroups(RecordRefList* list, GroupKind kind, int album_key_code, TextLineList* groups);

  // BuildJumpTable (jump_table.h) in initials mode over the whole of list,
  // with each record's initial found once. False, with nothing done, when an
  // id is not a record of the store.
  bool BuildInitialsJumpTable(const RecordRefList& list, TextLineList* target);

 private:
  struct CodeKeys {
    int key_code = 0;
    std::vector<std::uint32_t> rank;    // per record id
    std::vector<std::uint64_t> number;  // per record id: kPrefixed | prefix number, or 0; empty when none
  };
  const CodeKeys& KeysFor(int key_code);
  std::unique_ptr<CodeKeys> MakeKeys(int key_code);
  static void SortWithKeys(const CodeKeys& keys, std::vector<std::uint32_t>* ids, std::size_t first, std::size_t count,
                           bool ascending);
  bool AllRecords(const std::vector<std::uint32_t>& ids, std::size_t first, std::size_t count) const;

  struct GroupClasses {
    GroupKind kind;
    int album_key_code;
    std::vector<std::uint32_t> class_of;    // per record id
    std::vector<std::u16string_view> name;  // per record id: GroupName
  };
  const GroupClasses& GroupClassesFor(GroupKind kind, int album_key_code);
  std::unique_ptr<GroupClasses> MakeGroupClasses(GroupKind kind, int album_key_code);
  const std::vector<char16_t>& TitleInitials();

  // Field n of record id, as song_record::Field cuts it, from the places of
  // the first separators of every record, found in one pass on first use.
  std::u16string_view FieldOf(std::uint32_t id, int n);
  static constexpr int kTableSeparators = 10;
  static constexpr std::uint32_t kNoSeparator = UINT32_MAX;
  void FindSeparators();
  std::once_flag separators_once_;
  std::vector<std::uint32_t> separators_;  // kTableSeparators per record id, kNoSeparator past the last
  std::once_flag initials_once_;
  std::vector<char16_t> title_initials_;  // per record id, found on first use

  std::shared_ptr<const RecordStore> store_;
  std::mutex mu_;  // guards codes_ and groups_ (their entries, once in, never change)
  std::vector<std::unique_ptr<CodeKeys>> codes_;
  std::vector<std::unique_ptr<GroupClasses>> groups_;
};

#include "catalogue/song_search_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/work_threads.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/song_record.h"

namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNoText = UINT32_MAX;
// Lists kept at once: numbers, titles and the artist and album lists.
constexpr std::size_t kMaxIndexes = 4;
// A build is cut into pieces of about this many entries for the work
// threads, at most kMaxPieces of them.
constexpr std::size_t kPieceEntries = 8192;
constexpr std::size_t kMaxPieces = 64;
std::atomic<std::size_t> g_piece_entries{0};
// Between two texts of a buffer. Any unit would do: a find is always checked
// against the bounds of the text it starts in.
constexpr char16_t kTextGap = u'|';

// Texts one after another in one buffer, each followed by kTextGap, with the
// start of each: the text i is [start[i], start[i + 1] - 1).
struct TextRun {
  std::u16string units;
  std::vector<std::uint32_t> start{0};
  std::vector<std::uint32_t> entry;  // the list position of text i (when not every entry has one)

  std::size_t size() const { return start.size() - 1; }
  std::u16string_view Text(std::size_t i) const {
    return std::u16string_view(units).substr(start[i], start[i + 1] - 1 - start[i]);
  }
  // False when the buffer would outgrow its 32-bit offsets.
  bool Add(std::u16string_view text) {
    if (units.size() + text.size() + 1 >= kNoText) return false;
    units.append(text);
    units += kTextGap;
    start.push_back(static_cast<std::uint32_t>(units.size()));
    return true;
  }
  std::size_t MemoryBytes() const {
    return units.capacity() * sizeof(char16_t) + (start.capacity() + entry.capacity()) * sizeof(std::uint32_t);
  }
};

// The first place at or after from where needle lies wholly before end, or
// kNotFound. Compares the needle's first and last units eight places at a
// time, then the rest.
std::size_t FindUnits(const char16_t* hay, std::size_t from, std::size_t end, std::u16string_view needle) {
  const std::size_t m = needle.size();
  if (m == 0) return from <= end ? from : kNotFound;
  if (end < m || from > end - m) return kNotFound;
  const std::size_t last_start = end - m;
  const char16_t first = needle[0];
  const char16_t last = needle[m - 1];
  auto rest_equal = [&](std::size_t pos) {
    return m <= 2 || std::memcmp(hay + pos + 1, needle.data() + 1, (m - 2) * sizeof(char16_t)) == 0;
  };
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i vfirst = _mm_set1_epi16(static_cast<short>(first));
  const __m128i vlast = _mm_set1_epi16(static_cast<short>(last));
  for (; i + 8 <= last_start + 1; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vfirst), _mm_cmpeq_epi16(b, vlast))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      const std::size_t pos = i + bit / 2;
      if (rest_equal(pos)) return pos;
      mask &= ~(3u << bit);
    }
  }
#endif
  for (; i <= last_start; ++i) {
    if (hay[i] == first && hay[i + m - 1] == last && rest_equal(i)) return i;
  }
  return kNotFound;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// The longest of the texts (the rarest, as a rule, and so the best to look
// for first).
std::u16string_view Longest(const std::vector<std::u16string>& texts) {
  std::u16string_view best;
  for (const std::u16string& t : texts) {
    if (t.size() > best.size()) best = t;
  }
  return best;
}

// Walks the texts of a run that hold needle, in order, from text `from` on.
// Next() gives the text's number, or kNotFound at the end.
class RunFinder {
 public:
  RunFinder(const TextRun& run, std::size_t from, std::size_t to, std::u16string_view needle)
      : run_(run), next_(from), to_(to), needle_(needle) {}
  std::size_t Next() {
    while (next_ < to_) {
      const std::size_t end = run_.start[to_];
      const std::size_t at = FindUnits(run_.units.data(), run_.start[next_], end, needle_);
      if (at == kNotFound) {
        next_ = to_;
        return kNotFound;
      }
      // The text the find starts in; the find counts only when it ends inside
      // it (no later place in the same text can, when this one does not).
      const auto it =
          std::upper_bound(run_.start.begin() + static_cast<std::ptrdiff_t>(next_),
                           run_.start.begin() + static_cast<std::ptrdiff_t>(to_) + 1, static_cast<std::uint32_t>(at));
      const std::size_t i = static_cast<std::size_t>(it - run_.start.begin()) - 1;
      next_ = i + 1;
      if (at + needle_.size() <= run_.start[i + 1] - 1) return i;
    }
    return kNotFound;
  }

 private:
  const TextRun& run_;
  std::size_t next_;
  std::size_t to_;
  std::u16string_view needle_;
};

// The first text of a run whose list position is at or after pos.
std::size_t FirstTextAtOrAfter(const TextRun& run, std::size_t pos) {
  return static_cast<std::size_t>(
      std::lower_bound(run.entry.begin(), run.entry.end(), static_cast<std::uint32_t>(pos)) - run.entry.begin());
}

}  // namespace

struct CSongSearchIndex::ListIndex {
  // What the index was made from.
  const RecordRefList* list = nullptr;
  std::weak_ptr<const RecordStore> store;
  const RecordStore* store_address = nullptr;
  std::vector<std::uint32_t> ids;
  SearchFieldChoice choice;
  const CPhoneticTables* tables = nullptr;
  bool player_converts = false;

  TextRun keys;                        // one text per entry, upper-cased
  std::vector<SearchScript> scripts;   // per entry
  std::vector<std::uint32_t> text_of;  // per entry: its text in initials or readings
  TextRun initials;                    // Korean entries
  TextRun readings;                    // Chinese entries: reading or phonetic field

  bool Matches(const RecordRefList& l, const SearchFieldChoice& c, const CPhoneticTables& t, bool converts) const {
    if (list != &l || !(choice == c) || tables != &t || player_converts != converts) return false;
    const std::shared_ptr<const RecordStore> now = store.lock();
    if (now.get() != l.store().get() || (now == nullptr && store_address != nullptr)) return false;
    return ids == l.ids();
  }

  // The part of a build that one work thread makes: entries [first, last)
  // with their texts in runs of their own, joined afterwards in order.
  struct Piece {
    std::size_t first = 0, last = 0;
    TextRun keys, initials, readings;
    bool ok = true;
  };

  void BuildPiece(const RecordRefList& l, const SearchFieldChoice& c, const CPhoneticTables& t, bool converts,
                  Piece* piece) {
    piece->keys.units.reserve((piece->last - piece->first) * 24);
    piece->keys.start.reserve(piece->last - piece->first + 1);
    std::u16string key, text;
    for (std::size_t i = piece->first; i < piece->last; ++i) {
      const std::u16string_view entry = l.at(i);
      const SearchScript script = SearchScriptOf(SearchLanguageOf(entry));
      scripts[i] = script;
      key = song_record::UpperAscii(SearchKeyOf(entry, c));
      if (!piece->keys.Add(key)) {
        piece->ok = false;
        return;
      }
      TextRun* run = nullptr;
      std::u16string_view phonetic;
      switch (script) {
        case SearchScript::kKorean:
          KoreanInitials(key, text);
          run = &piece->initials, phonetic = text;
          break;
        case SearchScript::kPinyin:
        case SearchScript::kZhuyin:
          if (converts) {
            phonetic = song_record::Field(entry, c.phonetic_field);
          } else {
            if (script == SearchScript::kPinyin) {
              ChineseReading(t, key, text);
            } else {
              ZhuyinReading(t, key, text);
            }
            phonetic = text;
          }
          run = &piece->readings;
          break;
        case SearchScript::kOther:
          break;
      }
      if (run != nullptr) {
        text_of[i] = static_cast<std::uint32_t>(run->size());  // within the piece; offset when joined
        run->entry.push_back(static_cast<std::uint32_t>(i));
        if (!run->Add(phonetic)) {
          piece->ok = false;
          return;
        }
      }
    }
  }

  // Appends a piece's run to a whole one; false when it would outgrow the
  // 32-bit offsets.
  static bool Join(TextRun* whole, const TextRun& part) {
    const std::size_t base = whole->units.size();
    if (base + part.units.size() >= kNoText) return false;
    whole->units.append(part.units);
    for (std::size_t i = 1; i < part.start.size(); ++i) {
      whole->start.push_back(static_cast<std::uint32_t>(base + part.start[i]));
    }
    whole->entry.insert(whole->entry.end(), part.entry.begin(), part.entry.end());
    return true;
  }

  // Pieces are made on the work threads (work_threads.h); the result is the
  // same as making the entries one after another. cancel, when set, stops
  // the build early (false).
  bool Build(const RecordRefList& l, const SearchFieldChoice& c, const CPhoneticTables& t, bool converts,
             const std::atomic<bool>* cancel = nullptr) {
    list = &l;
    store = l.store();
    store_address = l.store().get();
    ids = l.ids();
    choice = c;
    tables = &t;
    player_converts = converts;
    const std::size_t n = l.size();
    scripts.resize(n);
    text_of.assign(n, kNoText);
    const std::size_t chosen = g_piece_entries.load(std::memory_order_relaxed);
    const std::size_t per_piece = chosen != 0 ? chosen : kPieceEntries;
    const std::size_t max_pieces = chosen != 0 ? n : kMaxPieces;
    const std::size_t piece_count = std::max<std::size_t>(1, std::min(n / per_piece, max_pieces));
    std::vector<Piece> pieces(piece_count);
    for (std::size_t p = 0; p < piece_count; ++p) {
      pieces[p].first = n * p / piece_count;
      pieces[p].last = n * (p + 1) / piece_count;
    }
    ParallelFor(piece_count, [&](std::size_t p) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        pieces[p].ok = false;
        return;
      }
      BuildPiece(l, c, t, converts, &pieces[p]);
    });
    std::size_t key_units = 0;
    for (const Piece& piece : pieces) {
      if (!piece.ok) return false;
      key_units += piece.keys.units.size();
    }
    keys.units.reserve(key_units);
    keys.start.reserve(n + 1);
    for (const Piece& piece : pieces) {
      const auto initials_base = static_cast<std::uint32_t>(initials.size());
      const auto readings_base = static_cast<std::uint32_t>(readings.size());
      for (std::uint32_t e : piece.initials.entry) text_of[e] += initials_base;
      for (std::uint32_t e : piece.readings.entry) text_of[e] += readings_base;
      if (!Join(&keys, piece.keys) || !Join(&initials, piece.initials) || !Join(&readings, piece.readings)) {
        return false;
      }
    }
    return true;
  }

  // The phonetic text of entry i; typed_made: a typed text was given, so a
  // Korean entry's initials were made.
  std::u16string_view PhoneticText(std::size_t i, bool typed_made) const {
    switch (scripts[i]) {
      case SearchScript::kKorean:
        return typed_made ? initials.Text(text_of[i]) : std::u16string_view();
      case SearchScript::kPinyin:
      case SearchScript::kZhuyin:
        return readings.Text(text_of[i]);
      case SearchScript::kOther:
        break;
    }
    return {};
  }

  bool PhoneticMatch(std::size_t i, bool typed_made, const SearchKeyword& k) const {
    const std::u16string_view text = PhoneticText(i, typed_made);
    return !text.empty() && MatchSequence(std::span<const std::u16string>(k.candidates), text);
  }

  void Find(const SearchKeyword& k, SearchRange range, std::size_t max, std::vector<std::size_t>* out) const {
    const std::size_t first = range.first;
    const std::size_t to = range.first + range.count;
    const bool phonetic_search = !k.phonetic.empty();
    auto add = [&](std::size_t i) {
      out->push_back(i);
      return out->size() < max;
    };
    if (!k.typed.empty()) {
      if (k.terms.size() >= 2) {
        // Every word in the key (which also covers the key holding the whole
        // typed text, since each word is part of it).
        RunFinder finder(keys, first, to, Longest(k.terms));
        for (std::size_t i = finder.Next(); i != kNotFound; i = finder.Next()) {
          const std::u16string_view key = keys.Text(i);
          bool all = true;
          for (const std::u16string& term : k.terms) all = all && Contains(key, term);
          if (!all || (phonetic_search && !PhoneticMatch(i, true, k))) continue;
          if (!add(i)) return;
        }
        return;
      }
      // The key holds the typed text, or a Korean entry's initials do: the two
      // finds merged in list order.
      RunFinder by_key(keys, first, to, k.typed);
      const std::size_t initials_from = FirstTextAtOrAfter(initials, first);
      const std::size_t initials_to = FirstTextAtOrAfter(initials, to);
      RunFinder by_initials(initials, initials_from, initials_to, k.typed);
      std::size_t a = by_key.Next();
      std::size_t b = by_initials.Next();
      std::size_t b_entry = b == kNotFound ? kNotFound : initials.entry[b];
      while (a != kNotFound || b_entry != kNotFound) {
        const std::size_t i = std::min(a, b_entry);
        if (a == i) a = by_key.Next();
        if (b_entry == i) {
          b = by_initials.Next();
          b_entry = b == kNotFound ? kNotFound : initials.entry[b];
        }
        if (phonetic_search && !PhoneticMatch(i, true, k)) continue;
        if (!add(i)) return;
      }
      return;
    }
    if (!phonetic_search) return;
    // Phonetic keyword only: Chinese entries (Korean initials are made only
    // for a typed text). Every candidate lies in a matching reading, so the
    // longest one finds the readings worth checking.
    const std::size_t from = FirstTextAtOrAfter(readings, first);
    const std::size_t until = FirstTextAtOrAfter(readings, to);
    const std::u16string_view probe = Longest(k.candidates);
    if (probe.empty()) {
      for (std::size_t r = from; r < until; ++r) {
        const std::size_t i = readings.entry[r];
        if (PhoneticMatch(i, false, k) && !add(i)) return;
      }
      return;
    }
    RunFinder finder(readings, from, until, probe);
    for (std::size_t r = finder.Next(); r != kNotFound; r = finder.Next()) {
      const std::size_t i = readings.entry[r];
      if (PhoneticMatch(i, false, k) && !add(i)) return;
    }
  }

  std::size_t MemoryBytes() const {
    return sizeof(*this) + ids.capacity() * sizeof(std::uint32_t) + keys.MemoryBytes() + scripts.capacity() +
           text_of.capacity() * sizeof(std::uint32_t) + initials.MemoryBytes() + readings.MemoryBytes();
  }
};

void SetSearchIndexPieceEntries(std::size_t entries) { g_piece_entries.store(entries, std::memory_order_relaxed); }

void CSongSearchIndex::ListIndexDeleter::operator()(ListIndex* index) const { delete index; }

CSongSearchIndex::CSongSearchIndex() = default;
CSongSearchIndex::~CSongSearchIndex() = default;

void CSongSearchIndex::Invalidate() { m_indexes.clear(); }

CSongSearchIndex::ListIndex* CSongSearchIndex::Lookup(const LineList& list, const SearchFieldChoice& choice,
                                                      const CPhoneticTables& tables, bool player_converts) {
  const auto* records = dynamic_cast<const RecordRefList*>(&list);
  if (records == nullptr) return nullptr;
  for (std::size_t n = 0; n < m_indexes.size(); ++n) {
    if (m_indexes[n]->Matches(*records, choice, tables, player_converts)) {
      std::rotate(m_indexes.begin(), m_indexes.begin() + static_cast<std::ptrdiff_t>(n),
                  m_indexes.begin() + static_cast<std::ptrdiff_t>(n) + 1);
      return m_indexes.front().get();
    }
  }
  return nullptr;
}

void CSongSearchIndex::Keep(ListIndexPtr index) {
  // A list that changed (or a choice that did) replaces its old index.
  const ListIndex* x = index.get();
  std::erase_if(m_indexes, [&](const ListIndexPtr& old) { return old->list == x->list && old->choice == x->choice; });
  if (m_indexes.size() >= kMaxIndexes) m_indexes.pop_back();
  m_indexes.insert(m_indexes.begin(), std::move(index));
}

CSongSearchIndex::ListIndex* CSongSearchIndex::IndexFor(const LineList& list, const SearchFieldChoice& choice,
                                                        const CPhoneticTables& tables, bool player_converts) {
  if (ListIndex* found = Lookup(list, choice, tables, player_converts)) return found;
  ListIndexPtr index = MakeDetached(list, choice, tables, player_converts);
  if (!index) return nullptr;
  Keep(std::move(index));
  return m_indexes.front().get();
}

CSongSearchIndex::ListIndexPtr CSongSearchIndex::MakeDetached(const LineList& snapshot, const SearchFieldChoice& choice,
                                                              const CPhoneticTables& tables, bool player_converts,
                                                              const std::atomic<bool>* cancel) {
  const auto* records = dynamic_cast<const RecordRefList*>(&snapshot);
  if (records == nullptr) return nullptr;
  ListIndexPtr index(new ListIndex());
  if (!index->Build(*records, choice, tables, player_converts, cancel)) return nullptr;
  return index;
}

bool CSongSearchIndex::Adopt(const LineList& list, ListIndexPtr index) {
  const auto* records = dynamic_cast<const RecordRefList*>(&list);
  if (records == nullptr || !index) return false;
  // Made from a copy: it stands for list when list holds the same records.
  index->list = records;
  if (!index->Matches(*records, index->choice, *index->tables, index->player_converts)) return false;
  Keep(std::move(index));
  return true;
}

bool CSongSearchIndex::Has(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                           bool player_converts) {
  return Lookup(list, choice, tables, player_converts) != nullptr;
}

bool CSongSearchIndex::Prepare(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                               bool player_converts) {
  return IndexFor(list, choice, tables, player_converts) != nullptr;
}

bool CSongSearchIndex::Find(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                            bool player_converts, const SearchKeyword& keyword, SearchRange range,
                            std::size_t max_results, std::vector<std::size_t>* positions, bool build_missing) {
  ListIndex* index =
      build_missing ? IndexFor(list, choice, tables, player_converts) : Lookup(list, choice, tables, player_converts);
  if (index == nullptr) return false;
  positions->clear();
  if (max_results == 0) return true;
  // The range is the caller's, cut at the list's end already; cut again at
  // the index's, which is the same list.
  const std::size_t n = index->scripts.size();
  range.first = std::min(range.first, n);
  range.count = std::min(range.count, n - range.first);
  index->Find(keyword, range, max_results, positions);
  return true;
}

std::size_t CSongSearchIndex::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const auto& index : m_indexes) bytes += index->MemoryBytes();
  return bytes;
}

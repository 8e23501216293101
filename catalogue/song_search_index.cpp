#include "catalogue/song_search_index.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <string_view>

#include "base/work_threads.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/song_record.h"

namespace {

constexpr std::uint32_t kNoText = UINT32_MAX;
// Lists kept at once: numbers, titles and the artist and album lists.
constexpr std::size_t kMaxIndexes = 4;
// A build is cut into pieces of about this many entries for the work
// threads, at most kMaxPieces of them.
constexpr std::size_t kPieceEntries = 8192;
constexpr std::size_t kMaxPieces = 64;
// A search looks at this many entries on the calling thread first, then
// cuts the rest into this many parts per work thread.
constexpr std::size_t kFirstPartEntries = 131072;
constexpr std::size_t kPartsPerThread = 4;
std::atomic<std::size_t> g_part_entries{0};
std::atomic<std::size_t> g_piece_entries{0};
// Between two texts of a buffer. Any unit would do: a find is always checked
// against the bounds of the text it starts in.
constexpr char16_t kTextGap = u'|';

// What a text holds, in 128 bits: a set bit for each unit (A to Z and 0 to
// 9 one bit each, every other unit one of 28 bits by its value) and for each
// pair of neighbouring units (one of 64 bits by their values); spaces count
// for nothing, units beyond ASCII also for a pair (see SignatureOf). A text that holds another text holds all of its
// bits, so an entry whose signature lacks one bit of the searched word cannot match, and only the others are compared
// unit by unit.
struct Signature {
  std::uint64_t units = 0;
  std::uint64_t pairs = 0;
  Signature& operator|=(const Signature& o) {
    units |= o.units;
    pairs |= o.pairs;
    return *this;
  }
  // Whether every bit of want is set here (without a branch: whether the
  // first half has them is as good as a coin toss for common letters).
  bool Has(const Signature& want) const {
    return (((units & want.units) ^ want.units) | ((pairs & want.pairs) ^ want.pairs)) == 0;
  }
};
constexpr unsigned kLetterUnits = 26;
constexpr unsigned kDigitUnits = 10;
constexpr unsigned kOtherUnitBits = 64 - kLetterUnits - kDigitUnits;

constexpr std::uint64_t UnitBit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return std::uint64_t{1} << (c - u'A');
  if (c >= u'0' && c <= u'9') return std::uint64_t{1} << (kLetterUnits + (c - u'0'));
  const std::uint32_t h = static_cast<std::uint32_t>(c) * 0x9E3779B1u;
  return std::uint64_t{1} << (kLetterUnits + kDigitUnits + (h >> 16) % kOtherUnitBits);
}

constexpr std::uint64_t PairBit(char16_t a, char16_t b) {
  const std::uint32_t h = (static_cast<std::uint32_t>(a) << 16 | b) * 0x9E3779B1u;
  return std::uint64_t{1} << (h >> 26);
}

Signature SignatureOf(std::u16string_view text) {
  Signature sig;
  char16_t previous = u' ';
  for (const char16_t c : text) {
    if (c != u' ') {
      sig.units |= UnitBit(c);
      if (previous != u' ') sig.pairs |= PairBit(previous, c);
      // A unit beyond ASCII (Chinese, Hangul) shares its unit bit with many
      // others: it also sets the bit of the pair (0, c).
      if (c > 0x7F) sig.pairs |= PairBit(0, c);
    }
    previous = c;
  }
  return sig;
}

// Texts one after another in one buffer, each followed by kTextGap, with the
// start of each: the text i is [start[i], start[i + 1] - 1).
struct TextRun {
  std::u16string units;
  std::vector<std::uint32_t> start{0};
  std::vector<std::uint32_t> entry;  // the list position of text i (when not every entry has one)
  std::vector<Signature> sig;        // of text i (for the key run: with the entry's initials)

  std::size_t size() const { return start.size() - 1; }
  std::u16string_view Text(std::size_t i) const {
    return std::u16string_view(units).substr(start[i], start[i + 1] - 1 - start[i]);
  }
  // False when the buffer would outgrow its 32-bit offsets.
  bool Add(std::u16string_view text, Signature signature) {
    if (units.size() + text.size() + 1 >= kNoText) return false;
    units.append(text);
    units += kTextGap;
    start.push_back(static_cast<std::uint32_t>(units.size()));
    sig.push_back(signature);
    return true;
  }
  std::size_t MemoryBytes() const {
    return units.capacity() * sizeof(char16_t) + (start.capacity() + entry.capacity()) * sizeof(std::uint32_t) +
           sig.capacity() * sizeof(Signature);
  }
};

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// A reading starts at the text's start and after each ' ' and ','.
bool StartsReading(std::u16string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == u' ' || text[at - 1] == u',';
}

// What a phonetic text holds for MatchSequence (phonetic_keys.h), whose
// candidates each begin a reading: its units as SignatureOf gives them, and
// in the second half the first unit and the first two units of each of its
// readings.
Signature ReadingSignatureOf(std::u16string_view text) {
  Signature sig;
  sig.units = SignatureOf(text).units;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!StartsReading(text, at)) continue;
    sig.pairs |= PairBit(0, text[at]);
    if (at + 1 < text.size()) sig.pairs |= PairBit(text[at], text[at + 1]);
  }
  return sig;
}

// The bits of ReadingSignatureOf every text that matches the candidates
// has. A candidate that begins with a space may also match at the space
// after the one before it, so only its units count.
Signature ReadingWant(const std::vector<std::u16string>& candidates) {
  Signature want;
  for (const std::u16string& c : candidates) {
    want.units |= SignatureOf(c).units;
    if (c.empty() || c[0] == u' ') continue;
    want.pairs |= PairBit(0, c[0]);
    if (c.size() >= 2) want.pairs |= PairBit(c[0], c[1]);
  }
  return want;
}

// The bits every text that holds all of texts has.
Signature SignatureOfAll(const std::vector<std::u16string>& texts) {
  Signature sig;
  for (const std::u16string& t : texts) sig |= SignatureOf(t);
  return sig;
}

// Calls check(i) for each i in [from, to) whose signature has all bits of
// want, in order, until check returns false. The candidates go in batches:
// touch(i, 0) for each of a batch, then touch(i, 1), then the checks, so that
// the memory the checks read (far apart in the list) is fetched at once
// instead of one miss after the other.
constexpr std::size_t kCandidateBatch = 32;
// keep(i), asked of each candidate as it is found, can turn it down early
// (what it reads should lie near the signatures, in the same order).
template <typename Keep, typename Touch, typename Check>
void ForEachWithBits(const std::vector<Signature>& sig, std::size_t from, std::size_t to, Signature want, Keep&& keep,
                     Touch&& touch, Check&& check) {
  const Signature* s = sig.data();
  std::size_t batch[kCandidateBatch];
  std::size_t n = 0;
  auto flush = [&] {
    for (int phase = 0; phase < 2; ++phase) {
      for (std::size_t b = 0; b < n; ++b) touch(batch[b], phase);
    }
    for (std::size_t b = 0; b < n; ++b) {
      if (!check(batch[b])) return false;
    }
    n = 0;
    return true;
  };
  std::size_t i = from;
  // Four at a time: most entries lack a bit, and a block of four without a
  // candidate costs one branch.
  for (; i + 4 <= to; i += 4) {
    if ((int{s[i].Has(want)} | int{s[i + 1].Has(want)} | int{s[i + 2].Has(want)} | int{s[i + 3].Has(want)}) == 0) {
      continue;
    }
    for (std::size_t j = i; j < i + 4; ++j) {
      if (s[j].Has(want) && keep(j)) batch[n++] = j;
    }
    if (n + 4 > kCandidateBatch && !flush()) return;
  }
  for (; i < to; ++i) {
    if (s[i].Has(want) && keep(i)) batch[n++] = i;
    if (n == kCandidateBatch && !flush()) return;
  }
  flush();
}

inline void Prefetch(const void* p) { __builtin_prefetch(p); }

// Fetches the text i of a run: its start, then its units.
void TouchText(const TextRun& run, std::size_t i, int phase) {
  if (phase == 0) {
    Prefetch(&run.start[i]);
  } else {
    Prefetch(run.units.data() + run.start[i]);
  }
}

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
  // with their texts in runs of their own, joined afterwards in order. The
  // key run has one text per entry, so its signatures and text ends go
  // straight into the whole run's (keys.sig[i], keys.start[i + 1], the ends
  // counted from the piece's first unit until the join); only the units are
  // the piece's own. A build thus never holds those per-entry arrays twice.
  struct Piece {
    std::size_t first = 0, last = 0;
    std::u16string key_units;
    TextRun initials, readings;
    bool ok = true;
  };

  void BuildPiece(const RecordRefList& l, const SearchFieldChoice& c, const CPhoneticTables& t, bool converts,
                  Piece* piece) {
    piece->key_units.reserve((piece->last - piece->first) * 24);
    std::u16string key, text;
    // Entries stand in list order all over the store: the place of each
    // one's view is fetched well ahead, its text a little ahead.
    constexpr std::size_t kAhead = 16;
    const RecordStore* store = l.store().get();
    const std::vector<std::uint32_t>& list_ids = l.ids();
    for (std::size_t i = piece->first; i < piece->last; ++i) {
      if (store != nullptr && i + 2 * kAhead < piece->last) store->PrefetchView(list_ids[i + 2 * kAhead]);
      if (store != nullptr && i + kAhead < piece->last) __builtin_prefetch(l.at(i + kAhead).data());
      const std::u16string_view entry = l.at(i);
      key = song_record::UpperAscii(SearchKeyOf(entry, c));
      const SearchScript script = EntrySearchScript(SearchLanguageOf(entry), key);
      scripts[i] = script;
      Signature key_sig = SignatureOf(key);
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
        // A typed text matches a Korean entry by its key or its initials.
        const bool korean = run == &piece->initials;
        const Signature phonetic_sig = korean ? SignatureOf(phonetic) : ReadingSignatureOf(phonetic);
        if (korean) key_sig |= phonetic_sig;
        if (!run->Add(phonetic, phonetic_sig)) {
          piece->ok = false;
          return;
        }
      }
      if (piece->key_units.size() + key.size() + 1 >= kNoText) {
        piece->ok = false;
        return;
      }
      piece->key_units.append(key);
      piece->key_units += kTextGap;
      keys.start[i + 1] = static_cast<std::uint32_t>(piece->key_units.size());
      keys.sig[i] = key_sig;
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
    whole->sig.insert(whole->sig.end(), part.sig.begin(), part.sig.end());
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
    keys.start.assign(n + 1, 0);
    keys.sig.assign(n, Signature());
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
      key_units += piece.key_units.size();
    }
    if (key_units >= kNoText) return false;
    keys.units.reserve(key_units);
    // Each piece goes as soon as it is joined.
    for (Piece& piece : pieces) {
      const auto key_base = static_cast<std::uint32_t>(keys.units.size());
      for (std::size_t i = piece.first; i < piece.last; ++i) keys.start[i + 1] += key_base;
      keys.units.append(piece.key_units);
      const auto initials_base = static_cast<std::uint32_t>(initials.size());
      const auto readings_base = static_cast<std::uint32_t>(readings.size());
      for (std::uint32_t e : piece.initials.entry) text_of[e] += initials_base;
      for (std::uint32_t e : piece.readings.entry) text_of[e] += readings_base;
      if (!Join(&initials, piece.initials) || !Join(&readings, piece.readings)) return false;
      piece = Piece();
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

  // Whether entry i's phonetic text (see PhoneticText) has the bits a text
  // matching the candidates has (want: ReadingWant).
  bool PhoneticBits(std::size_t i, bool typed_made, const Signature& want) const {
    switch (scripts[i]) {
      case SearchScript::kKorean:
        // Initials keep the signature of a typed text: only their units say.
        return typed_made && (initials.sig[text_of[i]].units & want.units) == want.units;
      case SearchScript::kPinyin:
      case SearchScript::kZhuyin:
        return readings.sig[text_of[i]].Has(want);
      case SearchScript::kOther:
        break;
    }
    return false;
  }

  // Each entry is first looked at through the signatures of its texts (the
  // bits of the typed words in its key's, those of the candidates in its
  // phonetic text's), and only an entry that has them all is checked with the
  // rules of the scan. Entries go in list order, so the first max found are
  // the scan's. Entries [first, to).
  void FindIn(const SearchKeyword& k, std::size_t first, std::size_t to, std::size_t max,
              std::vector<std::size_t>* out) const {
    const bool phonetic_search = !k.phonetic.empty();
    const Signature phonetic_want = phonetic_search ? ReadingWant(k.candidates) : Signature();
    auto add = [&](std::size_t i) {
      out->push_back(i);
      return out->size() < max;
    };
    // With a phonetic keyword only entries with a phonetic text that has its
    // bits are candidates (text_of and the signatures of the texts go in
    // list order, as the keys do).
    auto keep_entry = [&](std::size_t i) { return !phonetic_search || PhoneticBits(i, true, phonetic_want); };
    // An entry's key and script.
    auto touch_entry = [&](std::size_t i, int phase) {
      TouchText(keys, i, phase);
      if (phase == 0) Prefetch(&scripts[i]);
    };
    if (!k.typed.empty()) {
      if (k.terms.size() >= 2) {
        // Every word in the key (which also covers the key holding the whole
        // typed text, since each word is part of it).
        ForEachWithBits(keys.sig, first, to, SignatureOfAll(k.terms), keep_entry, touch_entry, [&](std::size_t i) {
          const std::u16string_view key = keys.Text(i);
          for (const std::u16string& term : k.terms) {
            if (!Contains(key, term)) return true;
          }
          if (phonetic_search && !PhoneticMatch(i, true, k)) return true;
          return add(i);
        });
        return;
      }
      // The key holds the typed text, or a Korean entry's initials do.
      ForEachWithBits(keys.sig, first, to, SignatureOf(k.typed), keep_entry, touch_entry, [&](std::size_t i) {
        const bool typed = Contains(keys.Text(i), k.typed) ||
                           (scripts[i] == SearchScript::kKorean && Contains(initials.Text(text_of[i]), k.typed) &&
                            !initials.Text(text_of[i]).empty());
        if (!typed || (phonetic_search && !PhoneticMatch(i, true, k))) return true;
        return add(i);
      });
      return;
    }
    if (!phonetic_search) return;
    // Phonetic keyword only: Chinese entries (Korean initials are made only
    // for a typed text).
    const std::size_t from = FirstTextAtOrAfter(readings, first);
    const std::size_t until = FirstTextAtOrAfter(readings, to);
    ForEachWithBits(
        readings.sig, from, until, phonetic_want, [](std::size_t) { return true; },
        [&](std::size_t r, int phase) {
          TouchText(readings, r, phase);
          if (phase == 0) Prefetch(&readings.entry[r]);
        },
        [&](std::size_t r) {
          const std::size_t i = readings.entry[r];
          return !PhoneticMatch(i, false, k) || add(i);
        });
  }

  // FindIn over the range. Its first part is searched on the calling thread:
  // a word found often fills the results there. The rest is cut into parts
  // searched at once on the work threads, each for at most max results,
  // joined in order; a part is skipped when the parts before it are done and
  // hold max results already.
  void Find(const SearchKeyword& k, SearchRange range, std::size_t max, std::vector<std::size_t>* out) const {
    const std::size_t first = range.first;
    const std::size_t to = range.first + range.count;
    const std::size_t chosen = g_part_entries.load(std::memory_order_relaxed);
    const std::size_t part_entries = chosen != 0 ? chosen : kFirstPartEntries;
    const std::size_t head_end = first + std::min(range.count, part_entries);
    FindIn(k, first, head_end, max, out);
    if (out->size() >= max || head_end == to) return;
    const std::size_t threads = WorkThreadCount();
    const std::size_t rest = to - head_end;
    if (threads <= 1 || rest < 2 * part_entries) {
      std::vector<std::size_t> more;
      FindIn(k, head_end, to, max - out->size(), &more);
      out->insert(out->end(), more.begin(), more.end());
      return;
    }
    const std::size_t parts = std::min(threads * kPartsPerThread, rest / part_entries);
    const std::size_t wanted = max - out->size();
    std::vector<std::vector<std::size_t>> found(parts);
    std::vector<std::atomic<bool>> done(parts);
    ParallelFor(parts, [&](std::size_t p) {
      // The parts before this one, when all done, may hold enough already.
      std::size_t before = 0;
      for (std::size_t q = 0; q < p && before < wanted; ++q) {
        if (!done[q].load(std::memory_order_acquire)) {
          before = 0;
          break;
        }
        before += found[q].size();
      }
      if (before < wanted) {
        FindIn(k, head_end + rest * p / parts, head_end + rest * (p + 1) / parts, wanted, &found[p]);
      }
      done[p].store(true, std::memory_order_release);
    });
    for (const std::vector<std::size_t>& part : found) {
      for (std::size_t i : part) {
        if (out->size() >= max) return;
        out->push_back(i);
      }
    }
  }

  std::size_t MemoryBytes() const {
    return sizeof(*this) + ids.capacity() * sizeof(std::uint32_t) + keys.MemoryBytes() + scripts.capacity() +
           text_of.capacity() * sizeof(std::uint32_t) + initials.MemoryBytes() + readings.MemoryBytes();
  }
};

void SetSearchIndexPieceEntries(std::size_t entries) { g_piece_entries.store(entries, std::memory_order_relaxed); }

void SetSearchIndexPartEntries(std::size_t entries) { g_part_entries.store(entries, std::memory_order_relaxed); }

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

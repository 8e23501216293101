// IniProfileStore and MemoryProfileStore share one table of sections; the INI
// store adds the file. Sections and keys keep the spelling and the order in
// which they first appeared and are found without regard to ASCII case.
#include "platform/profile_store.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace platform {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsIniSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A value read back loses one pair of enclosing quotes, as the Windows profile
// functions do; the writer adds a pair where the value would otherwise change.
std::string Unquote(const std::string& raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    return raw.substr(1, raw.size() - 2);
  }
  return raw;
}

std::string Quote(const std::string& value) {
  if (value.empty()) return value;
  bool edges = IsIniSpace(value.front()) || IsIniSpace(value.back());
  bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  return (edges || quoted) ? "\"" + value + "\"" : value;
}

constexpr std::uint32_t kNone = UINT32_MAX;

// A name or value: bytes of the table's buffer.
struct Text {
  std::uint32_t at = 0, size = 0;
};

struct Entry {
  Text key;
  Text value;  // UTF-8, as read back (quotes removed)
  std::uint32_t section = kNone;
  std::uint32_t next = kNone;  // the section's next entry, in file order
};

struct Section {
  Text name;
  std::uint32_t first = kNone, last = kNone;  // its entries
};

std::uint64_t FoldedHash(std::uint64_t h, std::string_view text) {
  for (char c : text) h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
  return h;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The sections and keys of a file in the order they first appeared. Every
// name and value is kept in one buffer and the lists hold offsets into it,
// and both are found through open-addressed tables of indexes: a file of
// hundreds of thousands of sections costs little more than its own bytes, and
// reads in linear time. A value written again is appended to the buffer.
class Table {
 public:
  std::string_view View(Text t) const { return std::string_view(bytes_).substr(t.at, t.size); }
  const std::vector<Section>& sections() const { return sections_; }
  const std::vector<Entry>& entries() const { return entries_; }

  std::uint32_t FindSection(std::string_view name) const {
    if (section_slots_.empty()) return kNone;
    const std::size_t mask = section_slots_.size() - 1;
    for (std::size_t i = FoldedHash(kSeed, name) & mask;; i = (i + 1) & mask) {
      const std::uint32_t at = section_slots_[i];
      if (at == kNone) return kNone;
      if (FoldedEqual(View(sections_[at].name), name)) return at;
    }
  }

  std::uint32_t FindEntry(std::uint32_t section, std::string_view key) const {
    if (entry_slots_.empty() || section == kNone) return kNone;
    const std::size_t mask = entry_slots_.size() - 1;
    for (std::size_t i = EntryHash(section, key) & mask;; i = (i + 1) & mask) {
      const std::uint32_t at = entry_slots_[i];
      if (at == kNone) return kNone;
      if (entries_[at].section == section && FoldedEqual(View(entries_[at].key), key)) return at;
    }
  }

  const std::string* Find(std::string_view section, std::string_view key, std::string* out) const {
    const std::uint32_t at = FindEntry(FindSection(section), key);
    if (at == kNone) return nullptr;
    out->assign(View(entries_[at].value));
    return out;
  }

  std::uint32_t AddSection(std::string_view name) {
    const auto at = static_cast<std::uint32_t>(sections_.size());
    sections_.push_back(Section{Keep(name)});
    Grow(&section_slots_, sections_.size(),
         [this](std::uint32_t i) { return FoldedHash(kSeed, View(sections_[i].name)); });
    Insert(&section_slots_, FoldedHash(kSeed, name), at);
    return at;
  }

  // Adds a value unless the key is already there: the first of repeated keys
  // wins, as on Windows.
  void AddFirst(std::string_view section_name, std::string_view key, std::string_view value) {
    std::uint32_t section = FindSection(section_name);
    if (section == kNone) section = AddSection(section_name);
    if (FindEntry(section, key) != kNone) return;
    const auto at = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{Keep(key), Keep(value), section});
    Section& s = sections_[section];
    if (s.last == kNone) {
      s.first = at;
    } else {
      entries_[s.last].next = at;
    }
    s.last = at;
    Grow(&entry_slots_, entries_.size(),
         [this](std::uint32_t i) { return EntryHash(entries_[i].section, View(entries_[i].key)); });
    Insert(&entry_slots_, EntryHash(section, key), at);
  }

  // Sets a value, adding its key (and section) where they are missing.
  void Set(std::string_view section_name, std::string_view key, std::string_view value) {
    const std::uint32_t at = FindEntry(FindSection(section_name), key);
    if (at == kNone) {
      AddFirst(section_name, key, value);
    } else {
      entries_[at].value = Keep(value);
    }
  }

 private:
  static constexpr std::uint64_t kSeed = 14695981039346656037ull;

  static std::uint64_t EntryHash(std::uint32_t section, std::string_view key) {
    return FoldedHash(kSeed ^ (std::uint64_t(section) * 0x9E3779B97F4A7C15ull), key);
  }

  Text Keep(std::string_view text) {
    Text t{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
    bytes_.append(text);
    return t;
  }

  static void Insert(std::vector<std::uint32_t>* slots, std::uint64_t hash, std::uint32_t at) {
    const std::size_t mask = slots->size() - 1;
    std::size_t i = hash & mask;
    while ((*slots)[i] != kNone) i = (i + 1) & mask;
    (*slots)[i] = at;
  }

  // Keeps the table at most half full: doubles it and places every index
  // anew when `count` would pass half.
  template <typename HashOf>
  static void Grow(std::vector<std::uint32_t>* slots, std::size_t count, HashOf hash_of) {
    if (count * 2 <= slots->size()) return;
    std::size_t size = std::max<std::size_t>(16, slots->size() * 2);
    while (count * 2 > size) size *= 2;
    std::vector<std::uint32_t> old;
    old.swap(*slots);
    slots->assign(size, kNone);
    for (std::uint32_t at : old) {
      if (at != kNone) Insert(slots, hash_of(at), at);
    }
  }

  std::string bytes_;
  std::vector<Section> sections_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> section_slots_, entry_slots_;  // kNone: free
};

struct ParseState {
  Table* table;
  int calls = 0;
};

int OnIniValue(void* user, const char* section, const char* name, const char* value) {
  auto* state = static_cast<ParseState*>(user);
  ++state->calls;
  if (name == nullptr || value == nullptr) return 1;
  state->table->AddFirst(section != nullptr ? section : "", name, Unquote(value));
  return 1;
}

void ParseIni(const std::string& text, Table* table) {
  ParseState state{table};
  // Lines inih cannot read are skipped; everything else still counts.
  ini_parse_string(text.c_str(), OnIniValue, &state);
}

// A value that a write sets, rendered in its place before the table takes it.
struct Change {
  std::string_view section, key, value;
};

// The file's text; with a change, the text the table will have once it is
// made (the table itself changes only after the file is written).
std::string Render(const Table& table, const Change* change = nullptr) {
  std::string out;
  const std::uint32_t change_section = change != nullptr ? table.FindSection(change->section) : kNone;
  const std::uint32_t change_entry = change != nullptr ? table.FindEntry(change_section, change->key) : kNone;
  auto section_text = [&](std::uint32_t index) {
    const Section& section = table.sections()[index];
    for (std::uint32_t at = section.first; at != kNone; at = table.entries()[at].next) {
      const Entry& entry = table.entries()[at];
      out.append(table.View(entry.key));
      out += "=";
      out += Quote(std::string(at == change_entry ? change->value : table.View(entry.value)));
      out += "\n";
    }
    if (index == change_section && change_entry == kNone) {
      out.append(change->key);
      out += "=" + Quote(std::string(change->value)) + "\n";
    }
  };
  // Keys above the first section header stay above it.
  for (std::uint32_t i = 0; i < table.sections().size(); ++i) {
    if (table.View(table.sections()[i].name).empty()) section_text(i);
  }
  bool first = out.empty();
  for (std::uint32_t i = 0; i < table.sections().size(); ++i) {
    const std::string_view name = table.View(table.sections()[i].name);
    if (name.empty()) continue;
    if (!first) out += "\n";
    first = false;
    out += "[";
    out.append(name);
    out += "]\n";
    section_text(i);
  }
  if (change != nullptr && change_section == kNone) {
    if (!first) out += "\n";
    out += "[";
    out.append(change->section);
    out += "]\n";
    out.append(change->key);
    out += "=" + Quote(std::string(change->value)) + "\n";
  }
  return out;
}

// True when the file would give back exactly this section, key and value. This
// refuses names with "]", "=", ":", ";", line breaks, outer spaces or more
// than the parser's name length, and values with line breaks, " ;" (a comment
// to the parser) or longer than its line length.
bool ReadsBack(const std::string& section, const std::string& key, const std::string& value) {
  if (section.empty() || key.empty()) return false;
  for (char c : section + key + value) {
    if (c == '\n' || c == '\r' || c == '\0') return false;
  }
  if (IsIniSpace(key.front()) || IsIniSpace(key.back())) return false;
  Table parsed;
  std::string text = "[" + section + "]\n" + key + "=" + Quote(value) + "\n";
  ParseState state{&parsed};
  if (ini_parse_string(text.c_str(), OnIniValue, &state) != 0 || state.calls != 1) return false;
  if (parsed.sections().size() != 1 || parsed.entries().size() != 1) return false;
  const Entry& only = parsed.entries()[0];
  return parsed.View(parsed.sections()[0].name) == section && parsed.View(only.key) == key &&
         parsed.View(only.value) == value;
}

// The integer at the start of text, like the profile functions read it: blanks,
// an optional sign, decimal digits; anything after the digits is ignored.
bool ParseLeadingInt(const std::string& text, int* out) {
  std::size_t i = 0;
  while (i < text.size() && IsIniSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

std::string ParentFolder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class TableProfileStore final : public ProfileStore {
 public:
  // env == nullptr: memory only.
  TableProfileStore(Env* env, std::string path, bool read_only)
      : env_(env), path_(std::move(path)), read_only_(read_only) {
    if (env_ == nullptr) return;
    std::string bytes;
    if (env_->ReadFile(path_, &bytes)) ParseIni(bytes, &table_);
  }

  int GetProfileInt(const std::string& section, const std::string& key, int default_value) override {
    std::lock_guard<std::mutex> lock(mu_);
    std::string text;
    const std::string* value = table_.Find(section, key, &text);
    int parsed = 0;
    return value != nullptr && ParseLeadingInt(*value, &parsed) ? parsed : default_value;
  }

  std::u16string GetProfileString(const std::string& section, const std::string& key,
                                  const std::u16string& default_value) override {
    std::lock_guard<std::mutex> lock(mu_);
    std::string text;
    const std::string* value = table_.Find(section, key, &text);
    return value != nullptr ? Utf8ToUtf16(*value) : default_value;
  }

  bool WriteProfileInt(const std::string& section, const std::string& key, int value) override {
    return Write(section, key, std::to_string(value));
  }

  bool WriteProfileString(const std::string& section, const std::string& key, const std::u16string& value) override {
    return Write(section, key, Utf16ToUtf8(value));
  }

 private:
  bool Write(const std::string& section_name, const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mu_);
    if (read_only_ || !ReadsBack(section_name, key, value)) return false;
    if (env_ != nullptr) {
      std::string folder = ParentFolder(path_);
      if (!folder.empty() && !env_->CreateFolder(folder)) return false;
      const Change change{section_name, key, value};
      if (!env_->WriteFileAtomic(path_, Render(table_, &change))) return false;
    }
    table_.Set(section_name, key, value);
    return true;
  }

  Env* env_;
  std::string path_;
  bool read_only_;
  std::mutex mu_;
  Table table_;
};

}  // namespace

std::unique_ptr<ProfileStore> NewIniProfileStore(Env* env, const std::string& path, bool read_only) {
  return std::make_unique<TableProfileStore>(env != nullptr ? env : CurrentEnv(), path, read_only);
}

std::unique_ptr<ProfileStore> NewMemoryProfileStore() {
  return std::make_unique<TableProfileStore>(nullptr, std::string(), false);
}

}  // namespace platform

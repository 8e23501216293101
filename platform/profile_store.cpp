// IniProfileStore and MemoryProfileStore share one table of sections; the INI
// store adds the file. Sections and keys keep the spelling and the order in
// which they first appeared and are found without regard to ASCII case.
#include "platform/profile_store.h"

#include <ini.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_map>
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

struct Entry {
  std::string key;
  std::string value;  // UTF-8, as read back (quotes removed)
};

std::string Folded(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = FoldAscii(c);
  return out;
}

// Sections and keys are found through a hash of their folded names, so a file
// of many sections or keys reads in linear time.
struct Section {
  std::string name;
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> entry_at;  // folded key -> entry
};

struct Table {
  std::vector<Section> sections;
  std::unordered_map<std::string, std::size_t> section_at;  // folded name -> section
};

Section* FindSection(Table& table, const std::string& name) {
  const auto it = table.section_at.find(Folded(name));
  return it == table.section_at.end() ? nullptr : &table.sections[it->second];
}

Section* AddSection(Table& table, const std::string& name) {
  table.section_at.emplace(Folded(name), table.sections.size());
  table.sections.push_back(Section{name, {}, {}});
  return &table.sections.back();
}

Entry* FindEntry(Section& section, const std::string& key) {
  const auto it = section.entry_at.find(Folded(key));
  return it == section.entry_at.end() ? nullptr : &section.entries[it->second];
}

void AddEntry(Section& section, const std::string& key, const std::string& value) {
  section.entry_at.emplace(Folded(key), section.entries.size());
  section.entries.push_back(Entry{key, value});
}

// Adds a value unless the key is already there: the first of repeated keys
// wins, as on Windows.
void AddFirst(Table& table, const std::string& section_name, const std::string& key, const std::string& value) {
  Section* section = FindSection(table, section_name);
  if (section == nullptr) section = AddSection(table, section_name);
  if (FindEntry(*section, key) == nullptr) AddEntry(*section, key, value);
}

struct ParseState {
  Table* table;
  int calls = 0;
};

int OnIniValue(void* user, const char* section, const char* name, const char* value) {
  auto* state = static_cast<ParseState*>(user);
  ++state->calls;
  if (name == nullptr || value == nullptr) return 1;
  AddFirst(*state->table, section != nullptr ? section : "", name, Unquote(value));
  return 1;
}

void ParseIni(const std::string& text, Table* table) {
  ParseState state{table};
  // Lines inih cannot read are skipped; everything else still counts.
  ini_parse_string(text.c_str(), OnIniValue, &state);
}

std::string Render(const Table& table) {
  std::string out;
  // Keys above the first section header stay above it.
  for (const Section& section : table.sections) {
    if (!section.name.empty()) continue;
    for (const Entry& entry : section.entries) out += entry.key + "=" + Quote(entry.value) + "\n";
  }
  bool first = out.empty();
  for (const Section& section : table.sections) {
    if (section.name.empty()) continue;
    if (!first) out += "\n";
    first = false;
    out += "[" + section.name + "]\n";
    for (const Entry& entry : section.entries) out += entry.key + "=" + Quote(entry.value) + "\n";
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
  if (parsed.sections.size() != 1) return false;
  const Section& only = parsed.sections[0];
  return only.name == section && only.entries.size() == 1 && only.entries[0].key == key &&
         only.entries[0].value == value;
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
    const std::string* value = Find(section, key);
    int parsed = 0;
    return value != nullptr && ParseLeadingInt(*value, &parsed) ? parsed : default_value;
  }

  std::u16string GetProfileString(const std::string& section, const std::string& key,
                                  const std::u16string& default_value) override {
    std::lock_guard<std::mutex> lock(mu_);
    const std::string* value = Find(section, key);
    return value != nullptr ? Utf8ToUtf16(*value) : default_value;
  }

  bool WriteProfileInt(const std::string& section, const std::string& key, int value) override {
    return Write(section, key, std::to_string(value));
  }

  bool WriteProfileString(const std::string& section, const std::string& key, const std::u16string& value) override {
    return Write(section, key, Utf16ToUtf8(value));
  }

 private:
  const std::string* Find(const std::string& section_name, const std::string& key) {
    Section* section = FindSection(table_, section_name);
    if (section == nullptr) return nullptr;
    Entry* entry = FindEntry(*section, key);
    return entry != nullptr ? &entry->value : nullptr;
  }

  bool Write(const std::string& section_name, const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mu_);
    if (read_only_ || !ReadsBack(section_name, key, value)) return false;
    Table updated = table_;
    Section* section = FindSection(updated, section_name);
    if (section == nullptr) section = AddSection(updated, section_name);
    if (Entry* entry = FindEntry(*section, key)) {
      entry->value = value;
    } else {
      AddEntry(*section, key, value);
    }
    if (env_ != nullptr) {
      std::string folder = ParentFolder(path_);
      if (!folder.empty() && !env_->CreateFolder(folder)) return false;
      if (!env_->WriteFileAtomic(path_, Render(updated))) return false;
    }
    table_ = std::move(updated);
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

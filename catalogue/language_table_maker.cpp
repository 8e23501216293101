#include "catalogue/language_table_maker.h"

#include "base/folders.h"
#include "catalogue/language_tables.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() { ++pos_; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) Advance();
  }

  // At a '"': reads the string with its escapes. False on a broken string.
  bool ReadString(std::u16string* out) {
    out->clear();
    if (Peek() != '"') return false;
    Advance();
    std::string pending;  // raw UTF-8 since the last escape
    auto flush = [&] {
      *out += platform::Utf8ToUtf16(pending);
      pending.clear();
    };
    while (!AtEnd()) {
      char c = Peek();
      Advance();
      if (c == '"') {
        flush();
        return true;
      }
      if (c != '\\') {
        pending.push_back(c);
        continue;
      }
      if (AtEnd()) return false;
      char e = Peek();
      Advance();
      char16_t unit = 0;
      switch (e) {
        case '"':
          unit = u'"';
          break;
        case '\\':
          unit = u'\\';
          break;
        case '/':
          unit = u'/';
          break;
        case 'b':
          unit = u'\b';
          break;
        case 'f':
          unit = u'\f';
          break;
        case 'n':
          unit = u'\n';
          break;
        case 'r':
          unit = u'\r';
          break;
        case 't':
          unit = u'\t';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return false;
          for (int i = 0; i < 4; ++i) {
            char h = Peek();
            Advance();
            int v = (h >= '0' && h <= '9')   ? h - '0'
                    : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                    : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                             : -1;
            if (v < 0) return false;
            unit = static_cast<char16_t>(unit * 16 + v);
          }
          break;
        }
        default:
          return false;
      }
      flush();
      out->push_back(unit);
    }
    return false;
  }

  // Skips a value that is not a string: up to the next ',' or closing bracket
  // at this level.
  void SkipOther() {
    int depth = 0;
    while (!AtEnd()) {
      char c = Peek();
      if (c == '"') {
        std::u16string ignored;
        if (!ReadString(&ignored)) return;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (depth == 0) return;
        --depth;
      }
      if (c == ',' && depth == 0) return;
      Advance();
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// At a '{': reads one flat object. False when the text is broken.
bool ReadEntry(JsonScanner* s, IsoLanguage* entry, bool* complete) {
  *entry = IsoLanguage();
  std::u16string key, value, alpha3, bib, name;
  s->Advance();  // '{'
  while (true) {
    s->SkipSpace();
    if (s->Peek() == '}') {
      s->Advance();
      break;
    }
    if (!s->ReadString(&key)) return false;
    s->SkipSpace();
    if (s->Peek() != ':') return false;
    s->Advance();
    s->SkipSpace();
    if (s->Peek() == '"') {
      if (!s->ReadString(&value)) return false;
      if (key == u"alpha_3")
        alpha3 = value;
      else if (key == u"bibliographic")
        bib = value;
      else if (key == u"name")
        name = value;
    } else {
      s->SkipOther();
    }
    s->SkipSpace();
    if (s->Peek() == ',') {
      s->Advance();
    } else if (s->Peek() != '}') {
      return false;
    }
  }
  *complete = !alpha3.empty() && !name.empty();
  entry->code = alpha3;
  entry->bibliographic = bib == alpha3 ? std::u16string() : bib;
  entry->name = name;
  return true;
}

void AppendLine(std::u16string* out, std::u16string_view line) {
  out->append(line);
  out->append(u"\r\n");
}

}  // namespace

bool ParseIsoCodesJson(std::string_view json, std::vector<IsoLanguage>* out) {
  out->clear();
  std::size_t array_at = json.find('[');
  if (array_at == std::string_view::npos) return false;
  JsonScanner s(json.substr(array_at + 1));
  bool any_object = false;
  while (true) {
    s.SkipSpace();
    if (s.AtEnd() || s.Peek() == ']') break;
    if (s.Peek() == ',') {
      s.Advance();
      continue;
    }
    if (s.Peek() != '{') {
      s.SkipOther();
      if (s.Peek() != ',') break;
      continue;
    }
    IsoLanguage entry;
    bool complete = false;
    if (!ReadEntry(&s, &entry, &complete)) break;
    any_object = true;
    if (complete) out->push_back(std::move(entry));
  }
  return any_object;
}

std::u16string FormatLanguageTable(const std::vector<IsoLanguage>& languages, LanguageTableFormat format) {
  std::u16string out;
  for (const IsoLanguage& lang : languages) {
    if (format == LanguageTableFormat::kFixedColumns) {
      std::u16string line = lang.bibliographic;
      if (!line.empty()) line += u'/';
      line += lang.code;
      // At least one space after the first word, so it ends where it should.
      line.push_back(u' ');
      if (line.size() < kFixedColumnNameStart) line.resize(kFixedColumnNameStart, u' ');
      line += lang.name;
      AppendLine(&out, line);
    } else {
      auto csv_line = [&](const std::u16string& code) {
        std::u16string line = u"\"";
        line += lang.name;
        line += u"\",\"";
        line += code;
        line += u'"';
        AppendLine(&out, line);
      };
      if (!lang.bibliographic.empty()) csv_line(lang.bibliographic);
      csv_line(lang.code);
    }
  }
  return out;
}

bool WriteLanguageTable(const std::string& path, const std::vector<IsoLanguage>& languages,
                        LanguageTableFormat format) {
  std::string bytes = platform::EncodeCodePage(platform::kAnsiCodePage, FormatLanguageTable(languages, format));
  return platform::CurrentEnv()->WriteFileAtomic(path, bytes);
}

bool MakeLanguageTableIfMissing(const std::string& data_folder, const std::string& iso_codes_json) {
  platform::Env* env = platform::CurrentEnv();
  const std::string fixed = JoinPath(data_folder, kFixedColumnTableName);
  const std::string csv = JoinPath(data_folder, kCsvTableName);
  if (env->Exists(fixed) || env->Exists(csv)) return false;
  std::string json;
  if (!env->ReadFile(iso_codes_json, &json)) return false;
  std::vector<IsoLanguage> languages;
  if (!ParseIsoCodesJson(json, &languages) || languages.empty()) return false;
  // The catalogue's own codes for the two Chinese readings.
  languages.push_back({u"zht", u"", u"Chinese (Traditional)"});
  languages.push_back({u"zhs", u"", u"Chinese (Simplified)"});
  return WriteLanguageTable(csv, languages, LanguageTableFormat::kCsv);
}

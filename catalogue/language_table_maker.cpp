#include "catalogue/language_table_maker.h"

#include "base/json_reader.h"
#include "catalogue/language_tables.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

// One entry of the list: its alpha_3, bibliographic and name strings; other
// members and members of other types are left alone.
bool ReadEntry(const Json& object, IsoLanguage* entry) {
  const std::string* alpha3 = JsonStringMember(object, "alpha_3");
  const std::string* name = JsonStringMember(object, "name");
  if (alpha3 == nullptr || name == nullptr || alpha3->empty() || name->empty()) return false;
  const std::string* bib = JsonStringMember(object, "bibliographic");
  entry->code = platform::Utf8ToUtf16(*alpha3);
  entry->bibliographic = bib == nullptr || *bib == *alpha3 ? std::u16string() : platform::Utf8ToUtf16(*bib);
  entry->name = platform::Utf8ToUtf16(*name);
  return true;
}

// The list of languages: the text itself when it is an array, else the first
// array member of its top-level object.
const Json* LanguageArray(const Json& top) {
  if (top.is_array()) return &top;
  if (!top.is_object()) return nullptr;
  for (const auto& member : top) {
    if (member.is_array()) return &member;
  }
  return nullptr;
}

void AppendLine(std::u16string* out, std::u16string_view line) {
  out->append(line);
  out->append(u"\r\n");
}

}  // namespace

bool ParseIsoCodesJson(std::string_view json, std::vector<IsoLanguage>* out) {
  out->clear();
  Json top;
  if (!ParseJson(json, &top)) return false;
  const Json* list = LanguageArray(top);
  if (list == nullptr) return false;
  bool any_object = false;
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    any_object = true;
    IsoLanguage entry;
    if (ReadEntry(item, &entry)) out->push_back(std::move(entry));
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
      // The size test is needed because resize would cut a first word that already reaches past
      // the name column.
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
      // A language with two codes takes two lines here: German with ger and deu gives
      // "German","ger" and then "German","deu". The fixed layout puts both in one word, ger/deu.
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

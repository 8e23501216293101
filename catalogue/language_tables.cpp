/*
 * Looks a code up by reading the table file line by line until one line matches. Nothing is
 * cached: each lookup opens the file again and stops at the first hit. The file's name alone
 * decides which of the two line matchers runs, and both expect lines already trimmed. A table that
 * cannot be opened and a scan without a match end the same way, with the code itself as the
 * result.
 */
#include "catalogue/language_tables.h"

#include <vector>

#include "base/folders.h"
#include "base/stdio_file_ex.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

namespace {

// Strips every quote at either end, not just one pair, so a field made only of quotes becomes
// empty.
std::u16string_view StripQuotes(std::u16string_view field) {
  while (!field.empty() && field.front() == u'"') field.remove_prefix(1);
  while (!field.empty() && field.back() == u'"') field.remove_suffix(1);
  return field;
}

// Splits at commas that are not inside double quotes.
std::vector<std::u16string_view> SplitCsv(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'"') {
      // The quotes stay in the fields: "English, Old","ang" splits into "English, Old" and "ang",
      // each still quoted.
      quoted = !quoted;
    } else if (line[i] == u',' && !quoted) {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool MatchFixedColumn(std::u16string_view line, std::u16string_view code, std::u16string* name) {
  if (line.size() <= kFixedColumnNameStart) return false;
  std::u16string_view first_word = line.substr(0, line.find(u' '));
  // Containment rather than equality lets "ger/deu" answer to both "ger" and "deu".
  if (first_word.find(code) == std::u16string_view::npos) return false;
  name->assign(line.substr(kFixedColumnNameStart));
  return true;
}

bool MatchCsv(std::u16string_view line, std::u16string_view code, std::u16string* name) {
  if (line.empty() || line.front() != u'"') return false;
  std::vector<std::u16string_view> fields = SplitCsv(line);
  // The count is tested first because fields[1] does not exist on a line without a comma.
  if (fields.size() < 2 || StripQuotes(fields[1]) != code) return false;
  std::u16string_view value = StripQuotes(fields[0]);
  name->assign(value.substr(0, value.find(u';')));
  return true;
}

}  // namespace

std::u16string LanguageName(const std::string& table_path, std::u16string_view code) {
  std::u16string result(code);
  // An empty code would be "contained" in every first word of the fixed-column
  // table and name the first language in it; it has no name.
  if (code.empty()) return result;
  CStdioFileEx file;
  if (!file.Open(table_path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return result;
  // Only the last path component is examined, so a folder whose name contains the mark cannot
  // select the format.
  std::string_view file_name = table_path;
  if (auto slash = file_name.rfind('/'); slash != std::string_view::npos) {
    file_name.remove_prefix(slash + 1);
  }
  const bool fixed_columns = file_name.find(kFixedColumnNameMark) != std::string_view::npos;
  std::u16string line;
  std::u16string name;
  while (file.ReadString(line)) {
    std::u16string_view trimmed = song_record::Trim(line);
    bool found = fixed_columns ? MatchFixedColumn(trimmed, code, &name) : MatchCsv(trimmed, code, &name);
    if (found) return name;
  }
  return result;
}

std::string LanguageTablePath(const std::string& data_folder) {
  std::string fixed = JoinPath(data_folder, kFixedColumnTableName);
  if (platform::CurrentEnv()->Exists(fixed)) return fixed;
  return JoinPath(data_folder, kCsvTableName);
}

std::string LanguageTablePath() { return LanguageTablePath(DataFolder()); }

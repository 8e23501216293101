/*
 * Filters the record's lines and cuts fields out of them by plain substring search, so a key and
 * its value must be joined by a colon with no space.
 */
#include "tests/support/player_record.h"

#include <algorithm>

#include "platform/env.h"

namespace test_support {

std::vector<std::string> RecordedRequests(const std::string& record_path, const std::string& name) {
  std::vector<std::string> out;
  std::string record;
  platform::DefaultEnv()->ReadFile(record_path, &record);
  const std::string wanted = "\"name\":\"" + name + "\"";
  for (std::size_t at = 0; at < record.size();) {
    // A last line without a newline ends at record.size(), and at then moves past it, which stops
    // the loop.
    const std::size_t end = std::min(record.find('\n', at), record.size());
    const std::string line = record.substr(at, end - at);
    if (line.find(wanted) != std::string::npos) out.push_back(line);
    at = end + 1;
  }
  return out;
}

long long RecordNumber(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  // The 3 skips two quotes and the colon; stoll stops at the first character after the digits.
  return at == std::string::npos ? -99999 : std::stoll(line.substr(at + key.size() + 3));
}

std::string RecordText(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + key.size() + 4;
  return line.substr(from, line.find('"', from) - from);
}

}  // namespace test_support

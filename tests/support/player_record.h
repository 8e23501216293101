// Reading the simulated player's record (cuepad-playersim --record FILE): one
// JSON object a line for every request the client sent, its packet's name in
// "name" and its decoded fields beside it.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The record's lines of the requests named `name`, in the order sent (none
// when the file is missing).
std::vector<std::string> RecordedRequests(const std::string& record_path, const std::string& name);

// A number field of one record line; -99999 when the line has none.
long long RecordNumber(const std::string& line, const std::string& key);

// A text field of one record line (no escapes in it); "(none)" when the line
// has none.
std::string RecordText(const std::string& line, const std::string& key);

}  // namespace test_support

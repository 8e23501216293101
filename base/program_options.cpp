/*
 * Answers by exact match on the first argument alone; a missing or null one gives -1 before strcmp
 * could read it.
 */
#include "base/program_options.h"

#include <cstdio>
#include <cstring>

#include "base/program_version.h"

int AnswerStandardOptions(int argc, const char* const* argv, const char* program, const char* usage) {
  if (argc < 2 || argv[1] == nullptr) return -1;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program, kProgramVersionText);
    return 0;
  }
  if (usage != nullptr && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  return -1;
}

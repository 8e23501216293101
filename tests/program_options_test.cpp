// What every program of the tree answers alike (base/program_options.h):
// --version prints the program's name and the one version of the tree, and
// --help its usage; both end with exit code 0.
#include "base/program_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/program_version.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/temp_dir.h"

namespace {

struct Program {
  const char* file;  // in the build folder
  const char* name;  // as it names itself
};

// Every program under tools/ (OskToggle is built as osktoggle).
const std::vector<Program> kPrograms = {
    {"cuepad", "cuepad"},
    {"cuepad-catalogue", "cuepad-catalogue"},
    {"cuepad-playersim", "cuepad-playersim"},
    {"cuepad-gallery", "cuepad-gallery"},
    {"cuepad-picturesim", "cuepad-picturesim"},
    {"cuepad-frame-bench", "cuepad-frame-bench"},
    {"cuepad-recorder", "cuepad-recorder"},
    {"cuepad-mixer-page", "cuepad-mixer-page"},
    {"osktoggle", "OskToggle"},
    {"tcping", "tcping"},
    {"cping", "cping"},
};

// Each program runs from a copy under a name no client looks for: a client
// of another test that ends beside this one ends every "OskToggle" of the
// user (found by its executable's name), as the kiosk does at its exit, and
// would take this run with it.
int RunProgram(const std::string& program, const std::string& argument, std::string* output) {
  test_support::TempDir dir;
  const std::string copy = dir.Join("under-test-" + program);
  std::string bytes;
  platform::Env* env = platform::DefaultEnv();
  if (!env->ReadFile(std::string(CUEPAD_BINARY_DIR) + "/" + program, &bytes) || !env->WriteFileAtomic(copy, bytes) ||
      ::chmod(copy.c_str(), 0700) != 0) {
    return -1;
  }
  auto child = platform::DefaultProcessRunner()->Start({copy, argument});
  if (!child) return -1;
  return test_support::FinishChild(child.get(), output, 20000);
}

TEST(ProgramOptionsTest, EveryProgramTellsTheOneVersionAndItsUsage) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.file);
    std::string output;
    EXPECT_EQ(RunProgram(p.file, "--version", &output), 0) << output;
    EXPECT_EQ(output, std::string(p.name) + " " + kProgramVersionText + "\n");
    output.clear();
    EXPECT_EQ(RunProgram(p.file, "--help", &output), 0) << output;
    EXPECT_NE(output.find("usage"), std::string::npos) << output;
  }
}

TEST(ProgramOptionsTest, OnlyTheFirstArgumentIsAnswered) {
  const char* version[] = {"tool", "--version"};
  const char* later[] = {"tool", "records", "--version"};
  const char* none[] = {"tool"};
  const char* help[] = {"tool", "--help"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(AnswerStandardOptions(2, version, "tool", "usage: tool\n"), 0);
  EXPECT_EQ(AnswerStandardOptions(3, later, "tool", "usage: tool\n"), -1);
  EXPECT_EQ(AnswerStandardOptions(1, none, "tool", "usage: tool\n"), -1);
  EXPECT_EQ(AnswerStandardOptions(2, help, "tool", "usage: tool\n"), 0);
  EXPECT_EQ(AnswerStandardOptions(2, help, "tool", nullptr), -1);  // its own parser answers
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("tool ") + kProgramVersionText + "\nusage: tool\n");
}

}  // namespace

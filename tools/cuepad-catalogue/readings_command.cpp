// cuepad-catalogue readings TEXT [--tables DIR]: the phonetic keys of a text
// as the search and the list panel make them.
#include <cstdio>
#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/phonetic_tables.h"
#include "platform/code_page.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {

namespace {

// Prints five labelled lines for a text: two Chinese readings, the Korean initials and two
// annotated forms. The tables are loaded from --tables or the data folder into one object that the
// Chinese functions share. The text is converted from UTF-8 to UTF-16 once, and each line is made
// from that same string.
int RunReadings(const Subcommand& self, const ParsedArgs& args) {
  std::string text_utf8;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "TEXT", &text_utf8, &exit_code)) return exit_code;

  CPhoneticTables tables;
  const auto it = args.values.find("--tables");
  const std::string dir = it != args.values.end() ? it->second : DataFolder();
  // Missing tables are reported on stderr but do not end the run: the Chinese readings come out
  // empty and the exit status stays 0.
  if (!LoadPhoneticTables(tables, JoinPath(dir, kDictZiFileName), JoinPath(dir, kCjstFileName))) {
    std::fprintf(stderr, "%s %s: phonetic tables not (all) found in %s\n", kProgramName.data(), self.name.data(),
                 dir.c_str());
  }
  const std::u16string text = platform::Utf8ToUtf16(text_utf8);
  LineWriter out;
  out.Line(u"pinyin: " + ChineseReading(tables, text));
  out.Line(u"zhuyin: " + ZhuyinReading(tables, text));
  // The initials are worked out from the text alone, so they do not depend on the tables.
  out.Line(u"initials: " + KoreanInitials(text));
  out.Line(u"annotated pinyin: " + AnnotatePinyin(tables, text));
  out.Line(u"annotated zhuyin: " + AnnotateZhuyin(tables, text));
  // Write errors on stdout are asked for once, after the last line.
  if (!out.Finish()) return Failure(self, "cannot write to standard output");
  return kExitOk;
}

}  // namespace

const Subcommand kReadingsCommand = {
    "readings",
    "TEXT [--tables DIR]",
    "print the pinyin and Zhuyin readings, Korean initials and annotations of TEXT",
    "Lines: the pinyin reading text (tone digits, upper case), the Zhuyin reading\n"
    "text, the Korean initials, and TEXT annotated with pinyin and with Zhuyin, as\n"
    "the list panel shows titles. --tables DIR: where dict-zi.js and cjst.js are\n"
    "(default: the data folder). Missing tables give empty readings.\n",
    RunReadings,
    {"--tables"},
    {},
};

}  // namespace cuepad_catalogue

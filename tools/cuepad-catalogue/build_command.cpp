// cuepad-catalogue build PLAYLIST DIR [--index-mode N] [--language K]
// cuepad-catalogue pack PLAYLIST DIR
//
// build runs the client's full index build into DIR, files byte for byte as
// the client writes them into its temp folder; pack makes what a player
// serves so that its room clients need not sort: DIR/sortable.zip with the
// index files, LanguageCount.txt and the language list file, and DIR/build.txt.
#include <cstdio>
#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/index_builder.h"
#include "catalogue/index_files.h"
#include "catalogue/index_mode.h"
#include "catalogue/language_list.h"
#include "catalogue/sortable_zip.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {

namespace {

// Provides two subcommands, build and pack, over one shared path. Both read their options with
// ParseBuildOptions and pass playlist and folder to RunBuild, which checks the folder, runs the
// index build and fills an IndexBuildOutcome. Build leaves the files in DIR and prints the
// languages found; Pack builds in a scratch folder inside DIR, zips the result, removes the
// scratch folder and then writes the line that describes the archive. The helpers that return
// false have already reported the error and set exit_code, so callers just return it.
constexpr unsigned long long kMaxLanguageLine = 1000000;
constexpr std::string_view kBuildScratchName = "sortable.build";
constexpr std::string_view kBuildTxtName = "build.txt";
constexpr std::string_view kSortableZipFile = "sortable.zip";

// A build empties its folder first: refuse a folder that holds anything but
// an earlier build, so that a mistyped DIR does not lose someone's files.
bool FolderMayBeEmptied(const std::string& dir) {
  platform::Env* env = platform::CurrentEnv();
  std::vector<platform::DirEntry> entries;
  // A missing folder has nothing to lose; RunBuild creates it afterwards.
  if (!env->Exists(dir)) return true;
  // When the contents cannot be listed, nothing is known about them, so the folder is refused.
  if (!env->ListFolder(dir, &entries)) return false;
  // LanguageCount.txt is the mark of an earlier build. Without it, a single other file is enough
  // to refuse the folder.
  return entries.empty() || env->Exists(JoinPath(dir, kLanguageCountFileName));
}

// On true, exit_code is left as it was. The playlist is read before the folder is looked at, so a
// bad playlist leaves an earlier build in DIR untouched.
bool RunBuild(const Subcommand& self, const std::string& playlist, const std::string& dir, int index_mode, int language,
              IndexBuildOutcome* out, int* exit_code) {
  PlaylistContents contents;
  // ReadPlaylistOrReport writes its own message, so only the exit code is set here.
  if (!ReadPlaylistOrReport(self, playlist, &contents)) {
    *exit_code = kExitFailure;
    return false;
  }
  // Must come before RunIndexBuild, which empties the folder.
  if (!FolderMayBeEmptied(dir)) {
    *exit_code = Failure(self, dir + " holds files that are not an index build; give an empty folder");
    return false;
  }
  if (!platform::CurrentEnv()->CreateFolder(dir)) {
    *exit_code = Failure(self, "cannot create " + dir);
    return false;
  }
  IndexBuildInputs in;
  in.catalogue_path = playlist;
  in.temp_folder = dir;
  // The player serves this file as zemtplaylist.txt; its song total is the
  // number of records.
  in.crc_source_path = playlist;
  in.list_total = static_cast<long long>(contents.records.size());
  in.index_mode = index_mode;
  in.selected_language = language;
  RunIndexBuild(in, out);
  // The build returns its write errors as a list; the message names the first one.
  if (!out->write_failures.empty()) {
    *exit_code = Failure(self, "cannot write " + out->write_failures.front());
    return false;
  }
  return true;
}

// An option that is not given leaves its output alone, so callers must set the defaults (0 and 0)
// beforehand.
bool ParseBuildOptions(const Subcommand& self, const ParsedArgs& args, int* index_mode, int* language, int* exit_code) {
  unsigned long long value = 0;
  auto it = args.values.find("--index-mode");
  if (it != args.values.end()) {
    // The highest mode is one less than the count: 6 is taken, 7 is a usage error.
    if (!ParseUnsigned(it->second, kIndexModeCount - 1, &value) || value >= kIndexModeCount) {
      *exit_code = UsageError(self, "--index-mode takes 0 to 6");
      return false;
    }
    *index_mode = static_cast<int>(value);
  }
  it = args.values.find("--language");
  if (it != args.values.end()) {
    // The bound of one million keeps the cast to int in range. Whether the language list has that
    // many lines is not checked here, as the list does not exist yet.
    if (!ParseUnsigned(it->second, kMaxLanguageLine, &value) || value > kMaxLanguageLine) {
      *exit_code = UsageError(self, "--language takes a line number of the language list (0 for all)");
      return false;
    }
    *language = static_cast<int>(value);
  }
  return true;
}

int Build(const Subcommand& self, const ParsedArgs& args) {
  if (args.operands.size() != 2) return UsageError(self, "expected PLAYLIST and DIR");
  int index_mode = 0, language = 0, exit_code = kExitOk;
  if (!ParseBuildOptions(self, args, &index_mode, &language, &exit_code)) return exit_code;
  IndexBuildOutcome out;
  if (!RunBuild(self, args.operands[0], args.operands[1], index_mode, language, &out, &exit_code)) return exit_code;
  LineWriter lines;
  // The names come from the outcome in memory, not from the files just written.
  for (std::size_t i = 0; i < out.lists.languages.size(); ++i) lines.Line(out.lists.languages.at(i));
  return lines.Finish() ? kExitOk : kExitFailure;
}

int Pack(const Subcommand& self, const ParsedArgs& args) {
  if (args.operands.size() != 2) return UsageError(self, "expected PLAYLIST and DIR");
  int index_mode = 0, language = 0, exit_code = kExitOk;
  if (!ParseBuildOptions(self, args, &index_mode, &language, &exit_code)) return exit_code;
  platform::Env* env = platform::CurrentEnv();
  const std::string dir = args.operands[1];
  // DIR itself is not emptied by pack. Only the scratch folder inside it goes through RunBuild's
  // check and is cleared, so other files in DIR stay.
  if (!env->CreateFolder(dir)) return Failure(self, "cannot create " + dir);
  const std::string scratch = JoinPath(dir, kBuildScratchName);
  IndexBuildOutcome out;
  // Language 0 selects all languages, as the archive must serve every client.
  if (!RunBuild(self, args.operands[0], scratch, index_mode, 0, &out, &exit_code)) return exit_code;

  std::vector<platform::DirEntry> entries;
  env->ListFolder(scratch, &entries);
  std::vector<std::string> names;
  // Only plain files go into the archive, by names relative to the scratch folder.
  for (const platform::DirEntry& e : entries) {
    if (!e.is_folder) names.push_back(e.name);
  }
  const std::string archive = JoinPath(dir, kSortableZipFile);
  const bool zipped = ZipFiles(scratch, names, archive);
  // Removed before the result of the zip is looked at, so a failed zip leaves no scratch folder
  // behind either.
  env->DeleteFolderTree(scratch, true);
  if (!zipped) return Failure(self, "cannot write " + archive);

  // Named by the playlist's CRC-32 and its number of raw records, in the form
  // language_CRC_TOTAL.txt.
  const std::string list_name =
      LanguageListFileName(ZipCrc32OfFile(args.operands[0]), static_cast<long long>(out.lists.raw.size()));
  // Size and CRC are taken from the finished archive, so this line cannot be made before ZipFiles
  // has returned.
  const std::string line = FormatSortableZipLine(env->FileSize(archive), list_name, ZipCrc32OfFile(archive)) + "\r\n";
  const std::string build_txt = JoinPath(dir, kBuildTxtName);
  // Written last, so that a new build.txt describes an archive already in place.
  if (!env->WriteFileAtomic(build_txt, line)) return Failure(self, "cannot write " + build_txt);
  std::fputs(line.c_str(), stdout);
  return kExitOk;
}

}  // namespace

// Of the two lists at the end, the first names options that take a value, found in args.values,
// and the second names bare flags, found in args.flags.
const Subcommand kBuildCommand = {
    "build",
    "PLAYLIST DIR [--index-mode N] [--language K]",
    "run the client's index build into DIR (index files, LanguageCount.txt, language list)",
    "DIR is emptied first, as the client empties its temp folder; it must be empty,\n"
    "missing, or hold an earlier build. --index-mode is the setting Album (0-6);\n"
    "--language the selected line of the language list (0 for all). The language\n"
    "list file is named by the CRC-32 of PLAYLIST and its number of records, as a\n"
    "client that downloaded it as zemtplaylist.txt names it. Prints the language list.\n",
    Build,
    {"--index-mode", "--language"},
    {},
};

const Subcommand kPackCommand = {
    "pack",
    "PLAYLIST DIR [--index-mode N]",
    "write DIR/sortable.zip and DIR/build.txt for a player to serve",
    "sortable.zip holds the files of a full build of PLAYLIST; build.txt holds the\n"
    "line \"sortable.zip SIZE language_CRC_TOTAL.txt 0xZIPCRC\" that room clients\n"
    "read to skip sorting. Prints that line.\n",
    Pack,
    {"--index-mode"},
    {},
};

}  // namespace cuepad_catalogue

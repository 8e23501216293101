/*
 * Decides whether a temp folder is complete by turning its language list into the full set of file
 * names it implies and looking for each on disk. FileSetNames supplies the ten names of one
 * prefix; IndexFilesComplete gathers them for "all" and for each listed code, then tests them in
 * one pass. Only presence and size count for the index files, whose content is not read here.
 */
#include "catalogue/index_files_check.h"

#include "base/folders.h"
#include "base/log.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "catalogue/language_list.h"
#include "platform/code_page.h"
#include "platform/env.h"

std::vector<std::string> FileSetNames(std::string_view prefix) {
  std::vector<std::string> names;
  for (std::string_view suffix :
       {kIndexSuffix, kIndexJumpSuffix, kTitleSuffix, kTitleJumpSuffix, kArtistSuffix, kArtistGroupSuffix,
        kArtistGroupJumpSuffix, kAlbumSuffix, kAlbumGroupSuffix, kAlbumGroupJumpSuffix}) {
    names.push_back(std::string(prefix) + std::string(suffix));
  }
  return names;
}

bool IndexFilesComplete(const std::string& temp_folder, std::u16string_view language_list_name) {
  platform::Env* env = platform::CurrentEnv();
  const std::string list_name = platform::Utf16ToUtf8(language_list_name);
  if (!IsPlainFileName(list_name)) return false;
  TextLineList languages;
  if (!ReadWholeFile(JoinPath(temp_folder, list_name), &languages, 0) || languages.empty()) return false;
  std::vector<std::string> needed{std::string(kLanguageCountFileName)};
  for (std::string& n : FileSetNames(kAllPrefix)) needed.push_back(std::move(n));
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const std::string code = platform::Utf16ToUtf8(LanguageLineCode(languages.at(i)));
    if (code.empty()) continue;
    // The code becomes the start of a path below, so a list line such as "../x|3" fails the whole
    // check before any path is joined from it.
    if (!IsPlainFileName(code)) return false;
    for (std::string& n : FileSetNames(code)) needed.push_back(std::move(n));
  }
  // With one language this is 1 + 10 + 10 = 21 names; the first bad one ends the check.
  for (const std::string& name : needed) {
    const std::string path = JoinPath(temp_folder, name);
    // Every index file holds a byte-order mark at least: an empty one is what
    // a power cut before the disk caught up leaves.
    if (!env->Exists(path) || env->IsFolder(path) || env->FileSize(path) <= 0) {
      Log("Index file %s is missing\n", name.c_str());
      return false;
    }
  }
  return true;
}

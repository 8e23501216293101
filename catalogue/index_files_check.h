// Whether the temp folder holds every index file a language list names: the
// list file itself (one line at least), "LanguageCount.txt", the "all" file
// set and the file set of each language on the list. The refresh counts an
// unpacked archive as current only then, so a folder emptied by a cut-off
// unpack or by hand is fetched again instead of leaving the room empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ten file names of the set of prefix, in the order of index_files.h.
std::vector<std::string> FileSetNames(std::string_view prefix);

bool IndexFilesComplete(const std::string& temp_folder, std::u16string_view language_list_name);

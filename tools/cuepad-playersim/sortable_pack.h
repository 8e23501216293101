// Making the prebuilt index files a player offers (sortable.zip and
// build.txt) from the catalogue, by running the catalogue tool that sits
// beside this program: `cuepad-catalogue pack PLAYLIST FOLDER --index-mode N`,
// started with an argv array (no shell), its output discarded.
#pragma once

#include <string>

namespace playersim {

inline constexpr char kCatalogueToolName[] = "cuepad-catalogue";

// Runs the pack of playlist_path into out_dir and waits for it. Returns false
// with an error text when the tool is missing, fails, or leaves out
// sortable.zip or build.txt.
bool MakeSortable(const std::string& playlist_path, const std::string& out_dir, int index_mode, std::string* error);

}  // namespace playersim

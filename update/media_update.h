// Updates brought on a stick or placed on the room's player: the updater
// program "CuepadUpdate" in a folder "orvaneupdate", taken when the version
// file beside it (version_file.h) names a newer client than this one.
//
//   stick at mount point D        player at address H (HTTP port: "PlayerHttpPort")
//   D/orvaneupdate/update.txt     http://H:<port>/orvaneupdate/update.txt
//   D/orvaneupdate/CuepadUpdate   http://H:<port>/orvaneupdate/CuepadUpdate
//   D/CuepadUpdate                (no second place)
// The player's files are fetched with the program folder's curl into the data
// folder ("update.txt", deleted once read, and "CuepadUpdate").
//
// A version text counts only when its leading number is not 0. A stick
// without "update.txt" is taken without a version check; a stick whose
// "update.txt" is unreadable or names no newer version is passed over even
// when it holds the updater. Nothing found here runs without the user's yes
// (startup_update.h).
//
// Blocking; the searches keep nothing.
#pragma once

#include <string>
#include <vector>

inline constexpr char kMediaUpdateFolder[] = "orvaneupdate";
inline constexpr char kMediaUpdaterName[] = "CuepadUpdate";

// Searches the drives (mount points) that are removable now, in the order
// given. True and *path when one holds an updater to take.
bool FindRemovableUpdater(const std::vector<std::string>& drives, std::string* path);

// Asks the player at address whether it holds a newer client: the
// CompareVersions result of its version against this program's (above 0:
// newer), 0 when it has none or it cannot be read. *updater_name is then
// "CuepadUpdate".
int CheckPlayerUpdate(const std::u16string& address, std::string* updater_name);

// Replaces the data folder's copy of the player's updater with a fresh one.
// Its path, or empty when the download failed.
std::string FetchPlayerUpdater(const std::u16string& address, const std::string& updater_name);

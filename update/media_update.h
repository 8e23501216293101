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
// when it holds the updater. "update.txt" is read only when it is a regular
// file of at most 64 KiB (version_file.h).
//
// What runs is checked: an updater runs only with a signature
// "CuepadUpdate.sig" beside it that verifies against the installation's keys
// (update_signature.h), and never from the stick itself but from a private
// copy of the bytes that were verified, so that a stick cannot change it after
// the check. On a stick, no link is followed out of the drive: a file or an
// "orvaneupdate" that resolves outside the mount point is passed over. The
// player's updater is downloaded (UpdateMaxMB, UpdateProgramTimeLimitSeconds;
// update_limits.h) only after the user's yes, and deleted with its signature
// when a check fails. Nothing found here runs without the user's yes
// (startup_update.h).
//
// Blocking; the searches keep nothing.
#pragma once

#include <string>
#include <vector>

inline constexpr char kMediaUpdateFolder[] = "orvaneupdate";
inline constexpr char kMediaUpdaterName[] = "CuepadUpdate";

// Searches the drives (mount points) that are removable now, in the order
// given. True and *path (resolved, on the drive) when one holds an updater to
// take.
bool FindRemovableUpdater(const std::vector<std::string>& drives, std::string* path);

// The stick's updater, when it is a regular file of at most UpdateMaxMB whose
// signature verifies, copied into the user's private temporary folder as
// "CuepadUpdate" and made owner-executable: the copy's path. Empty otherwise
// (logged).
std::string TrustedStickUpdaterCopy(const std::string& stick_path);

// Asks the player at address whether it holds a newer client: the
// CompareVersions result of its version against this program's (above 0:
// newer), 0 when it has none or it cannot be read. *updater_name is then
// "CuepadUpdate".
int CheckPlayerUpdate(const std::u16string& address, std::string* updater_name);

// Replaces the data folder's copy of the player's updater (and its signature)
// with a fresh one whose signature verifies, made owner-executable. Its path,
// or empty when the download failed or the check did not pass (nothing is
// kept then).
std::string FetchPlayerUpdater(const std::u16string& address, const std::string& updater_name);

// Deletes the data folder's copy of the player's updater and its signature.
void DeletePlayerUpdater(const std::string& updater_name);

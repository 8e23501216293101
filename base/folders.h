// The client's folders and how a file name is joined to one.
//
// Folders on this platform:
//   data folder          $CUEPAD_DATA_DIR, else the XDG documents folder +
//                        "Cuepad Client/". Ends with '/'. Created on first use.
//                        Holds every data file ("ipaddress.txt", "cuepad.log",
//                        "media/", "temp/", ...).
//   program folder       $CUEPAD_PROGRAM_DIR, else the install prefix's
//                        "lib/cuepad-client": the folder of the running program
//                        when that is it, else "../lib/cuepad-client" from there
//                        (a program in <prefix>/bin). No trailing '/'. Never
//                        created. Holds the outside programs.
//   installed data       $CUEPAD_SHARE_DIR, else the install prefix's
//     folder             "share/cuepad": two folders up from the program
//                        folder, then "share/cuepad". No trailing '/'. Never
//                        created. Holds what a fresh data folder is given
//                        (the phonetic tables "dict-zi.js" and "cjst.js").
//   windows data folder  $XDG_DATA_HOME (else ~/.local/share) + "/Cuepad
//                        Client". No trailing '/'. Created on first use. The
//                        machine's own data place, where the Windows client
//                        used the Windows folder.
//   temp index folder    the data folder + "temp" (no trailing '/'). Created by
//                        the frame, not here.
//   user temp folder     $TMPDIR, else "/tmp". No trailing '/'.
//
// The XDG documents folder is $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line
// of $XDG_CONFIG_HOME/user-dirs.dirs (XDG_CONFIG_HOME defaults to ~/.config),
// else ~/Documents.
//
// Paths are UTF-8, returned by value and never cut. Each folder is worked out
// once, on first use, and kept. Everything goes through platform::CurrentEnv();
// when a test installs another Env the folders are worked out again, and
// ResetFoldersForTests() forgets them when a test changes the environment of
// the same Env (tests/support/client_env.h does both). Thread-safe.
#pragma once

#include <string>
#include <string_view>

// Joins a folder and a file name: exactly one '/' between them, however many
// the name starts with. '\' in the name counts as '/' (names stored as
// "media\ListSub.jpg" name "media/ListSub.jpg"). An empty name yields the folder
// with a trailing '/'.
std::string JoinPath(std::string_view folder, std::string_view name);

// The data folder, or the data folder joined with name.
std::string DataFolder(std::string_view name = {});

// The program folder.
std::string ProgramFolder();

// The installed data folder, or that folder joined with name.
std::string InstalledDataFolder(std::string_view name = {});

// The windows data folder, or the windows data folder joined with name.
std::string WindowsDataFolder(std::string_view name = {});

// The folder of the sorted index files.
std::string TempIndexFolder();

// The user's temporary folder.
std::string UserTempFolder();

// Deletes every file below path and every sub-folder after emptying it, and path
// itself when remove_top. False when something could not be deleted.
bool DeleteFolderTree(const std::string& path, bool remove_top);

// Forgets the folders worked out so far (tests that change the environment or
// install another Env).
void ResetFoldersForTests();

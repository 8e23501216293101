// The room's files of a fresh install: the program folder holds its own copy
// of the room (mesh, textures, effect) in "media/"; what the data folder's
// "media/" lacks of it is copied there, file by file. A file the data folder
// already has is never replaced: a venue's own room and effect stay.
#pragma once

#include <string>

// Copies each file of from_folder that to_folder lacks (to_folder is made when
// missing). Returns the number of files copied; -1 when from_folder cannot be
// listed.
int CopyMissingFiles(const std::string& from_folder, const std::string& to_folder);

// CopyMissingFiles from the program folder's "media" to the data folder's,
// logged when it copied something.
void ProvideRoomFiles();

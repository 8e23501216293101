// The client's own half-written files that a power cut or a kill can leave
// behind: temporary files of atomic writes ("<name>.tmp-<pid>-<n>"), partial
// downloads ("<name>.part") and a half-unpacked index folder. Start-up sweeps
// them from the data folder, the temp folder and the settings folder, so none
// stays for good. Only these names are touched; nothing else is deleted.
//
// Call once at start-up, after the single-instance check (no other copy of
// the client can be writing then).
#pragma once

#include <string>
#include <string_view>

// True when name (no folder part) is a leftover file of ours.
bool IsLeftoverFileName(std::string_view name);

// Deletes the leftovers of the three folders; the number deleted.
int SweepLeftoverFiles();

// Handing over to an update program: started from an argv array (never a
// shell) as a program that outlives the client, which then ends.
#pragma once

#include <string>
#include <vector>

// Starts program with args. Logs "ShellExecuteEx (open, <program>)"; the
// Windows client's "runas" (elevation) has no counterpart here: the program
// runs as the user, and whatever it needs beyond that it asks for itself.
// False when it could not be started (logged).
bool StartUpdateProgram(const std::string& program, const std::vector<std::string>& args);

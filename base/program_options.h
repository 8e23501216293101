// The two requests every program of the tree answers the same way, before its
// own command line is looked at: "--version" prints "<program> <version>"
// (the one version, base/program_version.h) and "--help" the program's usage
// text, both on standard output, and the program ends with exit code 0.
//
//   if (int code = AnswerStandardOptions(argc, argv, "tcping", kUsage); code >= 0) return code;
#pragma once

// The exit code (0) when the first argument is "--version" or "--help" and it
// was answered; -1 when the program goes on with its own command line. A null
// usage leaves "--help" to the program's own parser (which exits 0 on it too).
int AnswerStandardOptions(int argc, const char* const* argv, const char* program, const char* usage);

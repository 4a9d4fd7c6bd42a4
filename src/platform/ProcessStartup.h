#pragma once
// What a program of ours does first, the same on every system: its arguments in UTF-8, standard
// output and error as byte streams, writes past a file-size limit reported as errors, and whether
// windows can be shown.
// ProcessStartupPosix.cpp and ProcessStartupWindows.cpp hold the two systems' calls.

#include <string>
#include <vector>

// The program's arguments in UTF-8, argv[0] first. On Windows they come from the wide command
// line, since argv there is in the ANSI code page, which cannot hold every file name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error pass every byte through unchanged: no CRLF translation on Windows,
// where a console also shows them as UTF-8 (its code page is restored at exit).
void UseByteStandardStreams();

// True when there is a display to open windows on: DISPLAY or WAYLAND_DISPLAY set on POSIX;
// always on Windows.
bool DisplayAvailable();

// A write past the file-size limit (RLIMIT_FSIZE on POSIX) fails with an error the program
// reports and cleans up after, instead of the process being killed mid-write. Nothing to do on
// Windows, which has no such limit.
void IgnoreFileSizeSignal();

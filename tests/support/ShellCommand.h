#pragma once
// Running a command line through the shell as a user types it: arguments quoted for the shell,
// standard output captured, the exit status returned.

#include <string>

namespace fixtures {

// The argument in single quotes, any single quote in it closed, escaped and reopened.
std::string ShellQuote(const std::string& argument);

struct ShellResult {
    int status = -1;    // the exit status; -1 when the shell did not start or did not exit
    std::string output; // standard output
};

ShellResult RunShell(const std::string& commandLine);

} // namespace fixtures

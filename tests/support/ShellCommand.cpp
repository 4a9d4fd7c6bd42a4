/*
 * Turns text into a single shell word and runs a finished command line through popen, draining its
 * output before pclose collects the exit status.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace fixtures {

std::string ShellQuote(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        // it's becomes 'it'\''s', which the shell reads back as it's.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ShellResult RunShell(const std::string& commandLine) {
    ShellResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace fixtures

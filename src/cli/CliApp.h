#pragma once
// velvane-cli: the command-line companion. RunCli() parses the arguments, runs one command on the
// core and returns the exit status: 0 done, 1 an error (message on err), 2 bad usage.

#include <iosfwd>

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

#include "cli/CliApp.h"

#include <ostream>

int RunCli(int, const char* const*, std::ostream&, std::ostream&) { return 0; }

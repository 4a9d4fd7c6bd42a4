#include <csignal>
#include <iostream>

#include "cli/CliApp.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with an error we report and clean up after,
    // instead of killing the process with a half-written temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCli(argc, argv, std::cout, std::cerr);
}

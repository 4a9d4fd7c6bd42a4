#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "platform/ProcessStartup.h"

int main(int argc, char** argv) try {
    // A write past the file-size limit fails with an error we report and clean up after,
    // instead of killing the process with a half-written temporary file left behind.
    IgnoreFileSizeSignal();
    // `dump FILE -` writes the content byte for byte, and every system prints the same text.
    UseByteStandardStreams();
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return RunCli(static_cast<int>(pointers.size()), pointers.data(), std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    // Memory ran out outside a command (reading the arguments): a message, never an abort.
    std::fputs("velvane-cli: out of memory\n", stderr);
    return 1;
}

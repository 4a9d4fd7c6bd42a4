/*
 * Joins an error's message, the file it concerns and the system's reason into one text, shaped
 * "file: message (reason)".
 */
#include "cli/CliErrors.h"

TCliError::TCliError(const std::string& text, std::string note)
    : std::runtime_error(text), note_(std::move(note)) {}

std::string DescribeError(const EStreamError& error, const std::string& file) {
    std::string text = error.what();
    // An error that already names its file gets no second prefix.
    if (!file.empty() && error.NamedFile().empty()) {
        text = file + ": " + text;
    }
    if (error.SystemError()) {
        text += " (" + error.SystemError().message() + ")";
    }
    return text;
}

TCliError StandardOutputError(int errnoValue) {
    return TCliError(DescribeError(EWriteError(ErrnoCode(errnoValue)), "standard output"));
}

#pragma once
// How velvane-cli reports an error:
//
//   velvane-cli: out/city.bl4.2.bmp: Stream write error (No space left on device)
//
// the core's message as it stands, the file concerned in front of it (unless the message names
// a file itself) and, where a system call failed, the system's reason after it. Commands run
// each step that concerns one file inside Concerning(file, step).

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/StreamErrors.h"

// An error whose text is complete as it is reported (after "velvane-cli: "), with an optional
// second line of the same report.
class TCliError : public std::runtime_error {
public:
    explicit TCliError(const std::string& text, std::string note = {});
    const std::string& Note() const noexcept { return note_; }

private:
    std::string note_;
};

// The report text of a core error about file ("": no file concerned).
std::string DescribeError(const EStreamError& error, const std::string& file);

// Output that did not reach the standard output, errnoValue its reason (0: none known).
TCliError StandardOutputError(int errnoValue);

// Runs step and returns what it returns; a core error it raises comes out as a TCliError about
// file.
template <class Step> decltype(auto) Concerning(const std::string& file, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const EStreamError& e) {
        throw TCliError(DescribeError(e, file));
    }
}

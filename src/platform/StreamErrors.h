#pragma once
// The error classes of the byte streams. Every failure the core raises is an EStreamError
// (or derived), carrying a message meant to be shown to the user as it stands.
//
// Two optional details serve a caller that says more than the message (the CLI): the system's
// reason where a system call failed (SystemError(), e.g. "No space left on device" for a
// write), and the file that the message itself names (NamedFile(), e.g. for "Cannot open file
// %s"), so that such a caller does not name it twice. Neither changes what().

#include <stdexcept>
#include <string>
#include <system_error>

class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& message, std::error_code systemError = {});

    // An error whose message names fileName.
    static EStreamError NamingFile(const std::string& message, const std::string& fileName,
                                   std::error_code systemError = {});

    // The system's reason for the failure, or an empty code when no system call failed.
    const std::error_code& SystemError() const noexcept { return systemError_; }
    // The file the message names, or "".
    const std::string& NamedFile() const noexcept { return namedFile_; }

protected:
    EStreamError(const std::string& message, std::string namedFile, std::error_code systemError);

private:
    std::error_code systemError_;
    std::string namedFile_;
};

// Reasons of the program's own for refusing a file, carried as a system's reason is, so that a
// message reads "Cannot open file fifo.bl4 (not a regular file)".
enum class EFileRefusal {
    NotRegularFile = 1, // a FIFO, device, socket or the like where a file's bytes are wanted
    NoReader,           // a FIFO that no program reads from: writing would wait for ever
};
std::error_code FileRefusalCode(EFileRefusal refusal);

// An errno value as an error code (0 gives an empty code). errno values are the generic
// category's everywhere; Windows' GetLastError codes become the errno value they stand for
// where there is one, else stay in system_category (WindowsErrors.h).
std::error_code ErrnoCode(int errnoValue);

// "Stream read error": fewer bytes came than ReadBuffer asked for.
class EReadError : public EStreamError {
public:
    explicit EReadError(std::error_code systemError = {});
};

// "Stream write error": fewer bytes went out than WriteBuffer asked for.
class EWriteError : public EStreamError {
public:
    explicit EWriteError(std::error_code systemError = {});
};

// "Cannot open file %s".
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName, std::error_code systemError = {});
};

// "Cannot create file %s".
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName, std::error_code systemError = {});
};

// "Unsupported image file (required: %s)": an image importer does not read files of this kind
// (the size refusal is a plain EStreamError). Told apart so that an import can try the file
// another way, as a true-colour image for a paletted page.
class EUnsupportedImageFile : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// An image file of the right kind that cannot be read whole: cut short, or damaged inside
// ("Damaged PNG file: ..."). Told apart from EUnsupportedImageFile so that an import does not
// try a damaged file another way and report the other way's refusal instead.
class EDamagedImageFile : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Out of memory while expanding memory stream", also used where a size would not fit the
// streams' signed 32-bit sizes.
class EOutOfMemory : public EStreamError {
public:
    EOutOfMemory();
};

// The error's message with the system's reason after it where a system call failed ("Cannot
// open file x (Permission denied)"), for a record that keeps an error as text; any other
// exception gives its message alone.
std::string MessageWithReason(const std::exception& error);

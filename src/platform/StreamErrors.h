#pragma once
// The error classes of the byte streams. Every failure the core raises is an EStreamError
// (or derived), carrying a message meant to be shown to the user as it stands.

#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Stream read error": fewer bytes came than ReadBuffer asked for.
class EReadError : public EStreamError {
public:
    EReadError();
};

// "Stream write error": fewer bytes went out than WriteBuffer asked for.
class EWriteError : public EStreamError {
public:
    EWriteError();
};

// "Cannot open file %s".
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName);
};

// "Cannot create file %s".
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName);
};

// "Out of memory while expanding memory stream", also used where a size would not fit the
// streams' signed 32-bit sizes.
class EOutOfMemory : public EStreamError {
public:
    EOutOfMemory();
};

/*
 * Builds the messages and codes that the stream exceptions carry. The constructors of the derived
 * classes end in one of the two EStreamError ones; those that put a file name in the message also
 * store it apart. MessageWithReason later recovers the code by a dynamic_cast and joins its text
 * to the message.
 */
#include "platform/StreamErrors.h"

#include <utility>

EStreamError::EStreamError(const std::string& message, std::error_code systemError)
    : std::runtime_error(message), systemError_(systemError) {}

EStreamError::EStreamError(const std::string& message, std::string namedFile,
                           std::error_code systemError)
    : std::runtime_error(message), systemError_(systemError), namedFile_(std::move(namedFile)) {}

EStreamError EStreamError::NamingFile(const std::string& message, const std::string& fileName,
                                      std::error_code systemError) {
    // The braces call the protected constructor, which a static member may reach and outside
    // callers may not.
    return {message, fileName, systemError};
}

namespace {
class TFileRefusalCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "velvane file refusal"; }
    std::string message(int value) const override {
        switch (static_cast<EFileRefusal>(value)) {
        case EFileRefusal::NotRegularFile:
            return "not a regular file";
        case EFileRefusal::NoReader:
            return "a FIFO that no program reads from";
        }
        // Reached by a value outside the enumeration, which an error_code can carry as a plain
        // int.
        return "refused";
    }
};
} // namespace

std::error_code FileRefusalCode(EFileRefusal refusal) {
    // A code holds a pointer to its category, and categories compare by address, so one static
    // object serves every call.
    static const TFileRefusalCategory category;
    return {static_cast<int>(refusal), category};
}

std::error_code ErrnoCode(int errnoValue) {
    return errnoValue == 0 ? std::error_code()
                           : std::error_code(errnoValue, std::generic_category());
}

EReadError::EReadError(std::error_code systemError)
    : EStreamError("Stream read error", systemError) {}
EWriteError::EWriteError(std::error_code systemError)
    : EStreamError("Stream write error", systemError) {}
EFOpenError::EFOpenError(const std::string& fileName, std::error_code systemError)
    : EStreamError("Cannot open file " + fileName, fileName, systemError) {}
EFCreateError::EFCreateError(const std::string& fileName, std::error_code systemError)
    : EStreamError("Cannot create file " + fileName, fileName, systemError) {}
EOutOfMemory::EOutOfMemory() : EStreamError("Out of memory while expanding memory stream") {}

std::string MessageWithReason(const std::exception& error) {
    const auto* stream = dynamic_cast<const EStreamError*>(&error);
    // A code tests true when its value is not 0, so an EStreamError without a reason falls through
    // to the bare message.
    if (stream != nullptr && stream->SystemError()) {
        return std::string(error.what()) + " (" + stream->SystemError().message() + ")";
    }
    return error.what();
}

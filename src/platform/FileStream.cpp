#include "platform/FileStream.h"

#include <limits>
#include <utility>

#include "platform/StreamErrors.h"

TFileStream::TFileStream(THandle handle, std::string fileName)
    : handle_(handle), fileName_(std::move(fileName)) {}

TFileStream::~TFileStream() {
    CloseHandle();
}

int32_t TFileStream::CheckedSize() const {
    const int64_t size = FileSize64();
    if (size > std::numeric_limits<int32_t>::max()) {
        throw EStreamError::NamingFile("File too large (over 2 GiB): " + fileName_, fileName_);
    }
    return static_cast<int32_t>(size);
}

#include "platform/FileStream.h"

#include <limits>
#include <utility>

#include "platform/StreamErrors.h"

namespace {
// Repeats step (which moves bytes from the offset it is given) until count bytes have moved,
// the file ends or the system fails: a system call may move fewer bytes than asked.
template <typename Step> int32_t RepeatUntilDone(int32_t count, Step step) {
    int32_t done = 0;
    while (done < count) {
        const int32_t n = step(done);
        if (n <= 0) {
            break;
        }
        done += n;
    }
    return done;
}
} // namespace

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

int32_t TFileStream::Read(void* buffer, int32_t count) {
    auto* out = static_cast<char*>(buffer);
    lastError_ = {};
    return RepeatUntilDone(count, [&](int32_t done) { return ReadOnce(out + done, count - done); });
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    const auto* in = static_cast<const char*>(buffer);
    lastError_ = {};
    return RepeatUntilDone(count, [&](int32_t done) { return WriteOnce(in + done, count - done); });
}

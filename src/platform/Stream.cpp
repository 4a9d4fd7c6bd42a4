/*
 * Derives the size query and the exact-count transfers from the virtual Seek, Read and Write.
 */
#include "platform/Stream.h"

#include "platform/StreamErrors.h"

int32_t TStream::GetSize() {
    const int32_t position = Seek(0, soFromCurrent);
    const int32_t size = Seek(0, soFromEnd);
    // Without this seek the next Read would start at the end.
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    if (count != 0 && Read(buffer, count) != count) {
        throw EReadError(LastSystemError());
    }
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count != 0 && Write(buffer, count) != count) {
        throw EWriteError(LastSystemError());
    }
}

#pragma once
// TStream: the abstract byte stream every converter and container works through.
// Derived classes implement the four virtual operations; everything else is built on them.
// Sizes and positions are signed 32-bit, as the data files and image formats use them.

#include <cstdint>
#include <system_error>

class TStream {
public:
    enum : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

    virtual ~TStream() = default;

    // Copies up to count bytes into buffer; returns how many were copied.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // Moves the position (origin 0: from the start, 1: from here, 2: from the end).
    virtual int32_t Seek(int32_t offset, uint16_t origin) = 0;
    virtual void SetSize(int32_t newSize) = 0;
    // Why the last Read or Write moved fewer bytes than asked, where a system call failed
    // (a file stream's full disk, say); empty otherwise. ReadBuffer and WriteBuffer pass it on.
    virtual std::error_code LastSystemError() const { return {}; }

    // Direct access for streams that hold their bytes in memory, so that a converter reads and
    // writes them in place instead of through a copy; other streams return null, and so does a
    // request that Read or Write could not serve whole (the caller then uses ReadBuffer or
    // WriteBuffer, which raise the stream's error).
    // The next count bytes, passed over as Read would.
    virtual const uint8_t* ReadInPlace(int32_t /*count*/) { return nullptr; }
    // Room for count bytes at the position, taken as Write would take them (bytes skipped
    // between the size and the position read as zero), for the caller to fill at once.
    virtual uint8_t* WriteInPlace(int32_t /*count*/) { return nullptr; }

    // The size, found by a seek to the end and back.
    int32_t GetSize();
    int32_t GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(int32_t position) { Seek(position, soFromBeginning); }

    // Move exactly count bytes or raise EReadError / EWriteError.
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);

protected:
    TStream() = default;
    TStream(const TStream&) = default;
    TStream& operator=(const TStream&) = default;
};

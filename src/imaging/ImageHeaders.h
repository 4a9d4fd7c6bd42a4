#pragma once
// The fixed headers of the TGA and BMP files the converters write and read, packed to and
// unpacked from their little-endian byte form field by field, so that neither the host's byte
// order nor struct padding can leak into a file. The BMP information header is also the header
// of the preview bitmaps (TDibSection); the rest is internal to the imaging converters.

#include <array>
#include <cstdint>

namespace imaging {

inline uint16_t GetLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The 18-byte TGA header.
struct TTgaHeader {
    static constexpr int32_t ByteSize = 18;
    static constexpr uint8_t TopLeftOrigin = 0x20; // descriptor bit: rows stored top row first

    uint8_t IdLength = 0;
    uint8_t ColorMapType = 0;
    uint8_t ImageType = 0;
    uint16_t ColorMapFirst = 0;
    uint16_t ColorMapLength = 0;
    uint8_t ColorMapEntrySize = 0;
    uint16_t XOrigin = 0;
    uint16_t YOrigin = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t PixelDepth = 0;
    uint8_t Descriptor = 0;

    std::array<uint8_t, ByteSize> Pack() const {
        std::array<uint8_t, ByteSize> b{};
        b[0] = IdLength;
        b[1] = ColorMapType;
        b[2] = ImageType;
        PutLE16(&b[3], ColorMapFirst);
        PutLE16(&b[5], ColorMapLength);
        b[7] = ColorMapEntrySize;
        PutLE16(&b[8], XOrigin);
        PutLE16(&b[10], YOrigin);
        PutLE16(&b[12], Width);
        PutLE16(&b[14], Height);
        b[16] = PixelDepth;
        b[17] = Descriptor;
        return b;
    }

    static TTgaHeader Unpack(const uint8_t* b) {
        TTgaHeader h;
        h.IdLength = b[0];
        h.ColorMapType = b[1];
        h.ImageType = b[2];
        h.ColorMapFirst = GetLE16(&b[3]);
        h.ColorMapLength = GetLE16(&b[5]);
        h.ColorMapEntrySize = b[7];
        h.XOrigin = GetLE16(&b[8]);
        h.YOrigin = GetLE16(&b[10]);
        h.Width = GetLE16(&b[12]);
        h.Height = GetLE16(&b[14]);
        h.PixelDepth = b[16];
        h.Descriptor = b[17];
        return h;
    }
};

// The 14-byte BMP file header.
struct TBmpFileHeader {
    static constexpr int32_t ByteSize = 14;
    static constexpr uint16_t Signature = 0x4D42; // "BM" read as a little-endian word

    uint16_t bfType = Signature;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;

    std::array<uint8_t, ByteSize> Pack() const {
        std::array<uint8_t, ByteSize> b{};
        PutLE16(&b[0], bfType);
        PutLE32(&b[2], bfSize);
        PutLE16(&b[6], bfReserved1);
        PutLE16(&b[8], bfReserved2);
        PutLE32(&b[10], bfOffBits);
        return b;
    }

    static TBmpFileHeader Unpack(const uint8_t* b) {
        TBmpFileHeader h;
        h.bfType = GetLE16(&b[0]);
        h.bfSize = GetLE32(&b[2]);
        h.bfReserved1 = GetLE16(&b[6]);
        h.bfReserved2 = GetLE16(&b[8]);
        h.bfOffBits = GetLE32(&b[10]);
        return h;
    }
};

// The 40-byte BMP information header.
struct TBmpInfoHeader {
    static constexpr int32_t ByteSize = 40;

    uint32_t biSize = ByteSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;

    void PackInto(uint8_t* b) const {
        PutLE32(&b[0], biSize);
        PutLE32(&b[4], static_cast<uint32_t>(biWidth));
        PutLE32(&b[8], static_cast<uint32_t>(biHeight));
        PutLE16(&b[12], biPlanes);
        PutLE16(&b[14], biBitCount);
        PutLE32(&b[16], biCompression);
        PutLE32(&b[20], biSizeImage);
        PutLE32(&b[24], static_cast<uint32_t>(biXPelsPerMeter));
        PutLE32(&b[28], static_cast<uint32_t>(biYPelsPerMeter));
        PutLE32(&b[32], biClrUsed);
        PutLE32(&b[36], biClrImportant);
    }

    static TBmpInfoHeader Unpack(const uint8_t* b) {
        TBmpInfoHeader h;
        h.biSize = GetLE32(&b[0]);
        h.biWidth = static_cast<int32_t>(GetLE32(&b[4]));
        h.biHeight = static_cast<int32_t>(GetLE32(&b[8]));
        h.biPlanes = GetLE16(&b[12]);
        h.biBitCount = GetLE16(&b[14]);
        h.biCompression = GetLE32(&b[16]);
        h.biSizeImage = GetLE32(&b[20]);
        h.biXPelsPerMeter = static_cast<int32_t>(GetLE32(&b[24]));
        h.biYPelsPerMeter = static_cast<int32_t>(GetLE32(&b[28]));
        h.biClrUsed = GetLE32(&b[32]);
        h.biClrImportant = GetLE32(&b[36]);
        return h;
    }
};

// A BMP file's two headers, the bytes before its colour table or pixels.
inline constexpr int32_t BmpHeadersSize = TBmpFileHeader::ByteSize + TBmpInfoHeader::ByteSize;

} // namespace imaging

#include "ImageFiles.h"

namespace fixtures {

Bytes TgaHeader(const TgaHeaderFields& f) {
    Bytes b(18, 0);
    b[0] = f.idLength;
    b[1] = f.colorMapType;
    b[2] = f.imageType;
    Put16(b, 3, f.colorMapFirst);
    Put16(b, 5, f.colorMapLength);
    b[7] = f.colorMapEntrySize;
    Put16(b, 8, f.xOrigin);
    Put16(b, 10, f.yOrigin);
    Put16(b, 12, f.width);
    Put16(b, 14, f.height);
    b[16] = f.depth;
    b[17] = f.descriptor;
    return b;
}

Bytes BmpHeaders(const BmpHeaderFields& f, size_t infoSize, uint8_t fill) {
    Bytes b(14 + infoSize, 0);
    b[0] = static_cast<uint8_t>(f.type[0]);
    b[1] = static_cast<uint8_t>(f.type[1]);
    Put32(b, 14, f.biSize);
    Put32(b, 18, static_cast<uint32_t>(f.width));
    Put32(b, 22, static_cast<uint32_t>(f.height));
    Put16(b, 26, 1); // planes
    Put16(b, 28, f.bitCount);
    Put32(b, 30, f.compression);
    Put32(b, 34, f.sizeImage);
    Put32(b, 46, f.clrUsed);
    Put32(b, 50, f.clrImportant);
    for (size_t at = 54; at < b.size(); ++at) {
        b[at] = fill;
    }
    return b;
}

Bytes Rgb565Bytes(std::initializer_list<uint16_t> pixels) {
    Bytes b;
    b.reserve(pixels.size() * 2);
    for (const uint16_t p : pixels) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
    }
    return b;
}

} // namespace fixtures

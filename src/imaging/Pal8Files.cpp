// Paletted textures (8-bit indices and a 768-byte red, green, blue palette) to and from
// uncompressed colour-mapped TGA files and 8-bit BMP files with a colour table. Indices pass
// unchanged; only the palette entries change byte order (files hold blue, green, red).
// Importers build the whole palette and read every row in memory before writing either
// destination, so a refused or short file leaves both as they were. Rows are taken from and
// put into a memory stream's own memory where it offers it.

#include <algorithm>
#include <array>
#include <memory>

#include "imaging/ConverterSupport.h"
#include "imaging/ImageHeaders.h"
#include "imaging/ImageMessages.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"

using namespace imaging;

namespace {

constexpr int32_t TgaColorMapSize = 3 * PaletteEntries;
constexpr int32_t BmpColorTableSize = 4 * PaletteEntries;
constexpr int32_t TgaPixelsOffset = TTgaHeader::ByteSize + TgaColorMapSize;
constexpr int32_t BmpPixelsOffset = BmpHeadersSize + BmpColorTableSize;

TPalette ReadPalette(TStream& palette) {
    TPalette entries;
    palette.ReadBuffer(entries.data(), PaletteBytes);
    return entries;
}

// The texture's index rows as the file's rows (fileStride bytes each, padding zero), the
// texture's last row first.
void WriteFileRows(TStream& pixels, TStream& dest, int32_t fileStride, const TPixelLayout& layout) {
    WriteBottomUpRows(pixels, dest, fileStride, layout, [&](const uint8_t* indices, uint8_t* row) {
        std::copy_n(indices, layout.Width, row);
    });
}

// The one place an importer writes: after every check has passed and every row is read. The
// file's index rows (fileStride bytes each, padding included) go into texture order; topDown
// says the file's first row is the texture's top row, otherwise its last.
void WriteImport(TStream& pixels, TStream& palette, const TPalette& entries,
                 const uint8_t* fileRows, int32_t fileStride, bool topDown,
                 const TPixelLayout& layout) {
    palette.WriteBuffer(entries.data(), PaletteBytes);
    TOutputBytes texture(pixels, layout.TextureBytes);
    for (int32_t y = 0; y < layout.Height; ++y) {
        const int32_t textureY = topDown ? y : layout.Height - 1 - y;
        std::copy_n(fileRows + int64_t{y} * fileStride, layout.Width,
                    texture.Data() + int64_t{textureY} * layout.TextureRow);
    }
    texture.Finish();
}

} // namespace

void Pal8ToTga(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, 1, 1, TgaPixelsOffset);
    // The header holds 16-bit sizes; a larger texture would give a file that lies about itself.
    if (width > 0xFFFF || height > 0xFFFF) {
        RefuseSize(width, height);
    }
    TTgaHeader header;
    header.ColorMapType = 1;
    header.ImageType = 1;
    header.ColorMapLength = PaletteEntries;
    header.ColorMapEntrySize = 24;
    header.Width = static_cast<uint16_t>(width);
    header.Height = static_cast<uint16_t>(height);
    header.PixelDepth = 8;
    dest.WriteBuffer(header.Pack().data(), TTgaHeader::ByteSize);

    const auto entries = ReadPalette(palette);
    std::array<uint8_t, TgaColorMapSize> colorMap;
    RgbToBgrEntries(entries.data(), PaletteEntries, colorMap.data(), 3);
    dest.WriteBuffer(colorMap.data(), TgaColorMapSize);

    WriteFileRows(pixels, dest, layout.FileRow, layout);
}

void Pal8ToBmp(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, 1, 1, BmpPixelsOffset);
    TBmpFileHeader fileHeader;
    fileHeader.bfSize = static_cast<uint32_t>(BmpPixelsOffset + layout.PaddedPixels);
    fileHeader.bfOffBits = BmpPixelsOffset;
    dest.WriteBuffer(fileHeader.Pack().data(), TBmpFileHeader::ByteSize);

    // The information header and the colour table go out as one block.
    std::array<uint8_t, TBmpInfoHeader::ByteSize + BmpColorTableSize> block{};
    TBmpInfoHeader info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = 8;
    info.biSizeImage = static_cast<uint32_t>(layout.PaddedPixels);
    info.biClrUsed = PaletteEntries;
    info.biClrImportant = PaletteEntries;
    info.PackInto(block.data());
    const auto entries = ReadPalette(palette);
    RgbToBgrEntries(entries.data(), PaletteEntries, block.data() + TBmpInfoHeader::ByteSize, 4);
    dest.WriteBuffer(block.data(), static_cast<int32_t>(block.size()));

    WriteFileRows(pixels, dest, layout.PaddedRow, layout);
}

void TgaToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height) {
    std::array<uint8_t, TTgaHeader::ByteSize> raw;
    image.ReadBuffer(raw.data(), TTgaHeader::ByteSize);
    const auto header = TTgaHeader::Unpack(raw.data());
    const int32_t first = header.ColorMapFirst;
    const int32_t length = header.ColorMapLength;
    const bool acceptable = header.ColorMapType == 1 && header.ImageType == 1 && first <= 255 &&
                            length != 0 && first + length <= PaletteEntries &&
                            header.ColorMapEntrySize == 24 && header.PixelDepth == 8 &&
                            (header.Descriptor & ~TTgaHeader::TopLeftOrigin) == 0;
    if (!acceptable) {
        RefuseFile(PodConst::SUncompressedPal888);
    }
    const auto layout = MeasurePixels(width, height, 1, 1, TgaPixelsOffset);
    if (!layout || header.Width != width || header.Height != height) {
        RefuseSize(width, height);
    }
    SkipBytes(image, header.IdLength);

    // A file entry keeps its colour-map index; entries the file does not supply stay zero.
    std::array<uint8_t, TgaColorMapSize> colorMap;
    image.ReadBuffer(colorMap.data(), 3 * length);
    TPalette entries{};
    BgrEntriesToRgb(colorMap.data(), 3, length, entries.data() + 3 * static_cast<size_t>(first));

    const bool topDown = (header.Descriptor & TTgaHeader::TopLeftOrigin) != 0;
    std::unique_ptr<uint8_t[]> scratch;
    const uint8_t* rows = ReadBytes(image, layout->FilePixels, scratch);
    WriteImport(pixels, palette, entries, rows, layout->FileRow, topDown, *layout);
}

void BmpToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height) {
    const auto [fileHeader, info] = ReadBmpHeaders(image);
    if (info.biBitCount != 8 || info.biCompression != 0 || info.biClrUsed > PaletteEntries) {
        RefuseFile(PodConst::SUncompressedPal8888);
    }
    const bool topDown = info.biHeight < 0;
    const int64_t fileHeight = topDown ? -int64_t{info.biHeight} : int64_t{info.biHeight};
    const auto layout = MeasurePixels(width, height, 1, 1, BmpPixelsOffset);
    if (!layout || info.biWidth != width || fileHeight != height) {
        RefuseSize(width, height);
    }

    // A longer information header (a later version of the format) comes before the colour
    // table; skip the rest of it so the table is read where it actually starts.
    const int64_t infoSize = std::max<int64_t>(info.biSize, TBmpInfoHeader::ByteSize);
    SkipBytes(image, infoSize - TBmpInfoHeader::ByteSize);
    // A count of 0 is the format's way of saying "all 256 colours".
    const auto colorCount =
        info.biClrUsed == 0 ? PaletteEntries : static_cast<int32_t>(info.biClrUsed);
    std::array<uint8_t, BmpColorTableSize> table;
    image.ReadBuffer(table.data(), 4 * colorCount);
    TPalette entries{};
    BgrEntriesToRgb(table.data(), 4, colorCount, entries.data());

    // bfOffBits finds the pixels; when it points inside the headers or the colour table the
    // pixels are taken to follow the colour table directly.
    const int64_t tableEnd = TBmpFileHeader::ByteSize + infoSize + 4 * int64_t{colorCount};
    if (fileHeader.bfOffBits > tableEnd) {
        SkipBytes(image, fileHeader.bfOffBits - tableEnd);
    }

    // Every row with its padding, the last row's included.
    std::unique_ptr<uint8_t[]> scratch;
    const uint8_t* rows = ReadBytes(image, layout->PaddedPixels, scratch);
    WriteImport(pixels, palette, entries, rows, layout->PaddedRow, topDown, *layout);
}

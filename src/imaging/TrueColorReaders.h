#pragma once
// The one reader of uncompressed true-colour TGA and BMP files, shared by the direct-colour
// importers (which narrow each row to RGB565) and the remap onto a palette (which keeps the
// full 8 bits a channel). Opening checks the header and refuses what it does not read; the
// rows then come as blue, green, red, and the caller decides what to keep. Internal to the
// imaging converters.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/ConverterSupport.h"
#include "platform/Stream.h"

namespace imaging {

// The pixel depths a reader takes. The direct-colour importers read 24-bit files only; the
// remap also reads 32-bit ones, whose fourth byte (alpha, or unused) is dropped.
enum class TTrueColorDepths { Only24, Also32 };

// Receives one row of width pixels, blue, green, red, and the texture row it is (0 the top).
using TBgrRowSink = std::function<void(const uint8_t* bgr, int32_t textureY)>;

// One true-colour TGA or BMP file whose header has been read and checked; its rows follow.
// ReadAll reads them (the one step after opening that can fail), ForEachRow then hands them
// over.
class TTrueColorFile {
public:
    // A TGA file (image type 2, no colour map) of width x height pixels, from the stream's
    // position. Refuses any other kind with "Unsupported image file (required: <required>)"
    // and another size with the size message. textureBytesPerPixel is what the caller keeps of
    // a pixel, so that Layout() measures its buffer too.
    static TTrueColorFile OpenTga(TStream& image, TTrueColorDepths depths, const char* required,
                                  int32_t width, int32_t height, int32_t textureBytesPerPixel);

    // The same for an uncompressed BMP file of 24 bits a pixel, or with Also32 of 32 bits
    // (uncompressed, or with the bit fields of that layout: red 0x00FF0000, green 0x0000FF00,
    // blue 0x000000FF). A file without the "BM" signature is refused as not a Windows bitmap.
    // The pixels are found through bfOffBits, whatever length the information header has.
    static TTrueColorFile OpenBmp(TStream& image, TTrueColorDepths depths, const char* required,
                                  int32_t width, int32_t height, int32_t textureBytesPerPixel);

    const TPixelLayout& Layout() const { return layout_; }

    // Reads every row: in the stream's own memory where it holds them, else into a copy.
    void ReadAll();
    // Hands each row to the sink, in the file's order; after ReadAll.
    void ForEachRow(const TBgrRowSink& sink);
    // ReadAll, then each row handed to convert with the place of its texture row in pixels
    // (Layout().TextureRow bytes), which receives the whole texture at its position.
    using TRowConverter = std::function<void(const uint8_t* bgr, uint8_t* textureRow)>;
    void ConvertAll(TStream& pixels, const TRowConverter& convert);

private:
    TTrueColorFile(TStream& image, const TPixelLayout& layout, int32_t fileBytesPerPixel,
                   int32_t fileStride, bool topDown)
        : image_(image), layout_(layout), fileBytesPerPixel_(fileBytesPerPixel),
          fileStride_(fileStride), topDown_(topDown) {}

    TStream& image_;
    TPixelLayout layout_;
    int32_t fileBytesPerPixel_; // 3 or 4
    int32_t fileStride_;        // bytes of one file row, padding included
    bool topDown_;              // the file's first row is the texture's top row
    std::unique_ptr<uint8_t[]> scratch_;
    const uint8_t* rows_ = nullptr; // Height rows of fileStride_ bytes, once read
    std::vector<uint8_t> packed_;   // one row without its fourth bytes (32-bit files)
};

} // namespace imaging

// Textures to and from PNG files, through libpng. A direct-colour texture is written as 8-bit
// RGB, widened as the TGA and BMP exports widen it, and read from 8-bit RGB or RGBA (alpha
// ignored), narrowed as they narrow it. A paletted texture is written as an 8-bit indexed PNG
// with its 256 palette entries and read only from an indexed PNG (1, 2, 4 or 8 bits an index);
// indices pass unchanged and palette entries the file lacks become black. Interlaced files are
// read too. A file libpng cannot read, or of another kind, is refused as not the PNG the
// texture needs. Importers read the whole image before they write either destination.
//
// libpng reports errors by a long jump back to a setjmp. Every call that lets libpng run sets
// the jump first, in a function of TPngReader or TPngWriter that holds no object with a
// destructor; the callbacks never let an exception through libpng's frames but keep it for
// the converter to raise again once libpng has returned.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <exception>
#include <limits>

#include "imaging/ConverterSupport.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "platform/StreamErrors.h"

using namespace imaging;

namespace {

constexpr const char* kRgbPng = "8-bit RGB PNG";
constexpr const char* kIndexedPng = "8-bit indexed PNG";

// The stream libpng reads from or writes to, and the error it raised inside a callback.
struct TPngIo {
    TStream& Stream;
    std::exception_ptr Error;
};

void SilentWarning(png_structp, png_const_charp) {}

// libpng's default prints to standard error; the converters raise their own messages.
[[noreturn]] void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Reads exactly count bytes; false when the stream ends first.
bool ReadFully(TStream& stream, png_bytep out, png_size_t count) {
    while (count > 0) {
        const auto chunk =
            static_cast<int32_t>(std::min<png_size_t>(count, std::numeric_limits<int32_t>::max()));
        const int32_t read = stream.Read(out, chunk);
        if (read <= 0) {
            return false;
        }
        out += read;
        count -= static_cast<png_size_t>(read);
    }
    return true;
}

void ReadFromStream(png_structp png, png_bytep out, png_size_t count) {
    auto* io = static_cast<TPngIo*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        complete = ReadFully(io->Stream, out, count);
    } catch (...) {
        io->Error = std::current_exception();
    }
    if (!complete) {
        png_error(png, "read");
    }
}

void WriteToStream(png_structp png, png_bytep bytes, png_size_t count) {
    auto* io = static_cast<TPngIo*>(png_get_io_ptr(png));
    try {
        // libpng hands over a chunk's data, at most 2^31 - 1 bytes, at a time.
        io->Stream.WriteBuffer(bytes, static_cast<int32_t>(count));
        return;
    } catch (...) {
        io->Error = std::current_exception();
    }
    png_error(png, "write");
}

void NoFlush(png_structp) {}

// One read of a PNG file from a stream's position.
class TPngReader {
public:
    explicit TPngReader(TStream& image) : io_{image, nullptr} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
        info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw EOutOfMemory();
        }
        png_set_read_fn(png_, &io_, ReadFromStream);
    }
    ~TPngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;

    // Reads the chunks before the image data and checks them against the texture: the kind
    // first (indexed, or 8-bit RGB or RGBA), then the size. Raises the refusals.
    TPixelLayout Check(bool indexed, int32_t width, int32_t height) {
        if (!ReadInfo()) {
            Refuse(indexed);
        }
        const int colorType = png_get_color_type(png_, info_);
        const bool rgb = colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA;
        if (indexed ? colorType != PNG_COLOR_TYPE_PALETTE
                    : !(rgb && png_get_bit_depth(png_, info_) == 8)) {
            Refuse(indexed);
        }
        const auto layout = MeasurePixels(width, height, indexed ? 1 : 2, indexed ? 1 : 3, 0);
        if (!layout || png_get_image_width(png_, info_) != static_cast<png_uint_32>(width) ||
            png_get_image_height(png_, info_) != static_cast<png_uint_32>(height)) {
            RefuseSize(width, height);
        }
        return *layout;
    }

    // The file's palette into entries (red, green, blue), at most 256 of them; the rest as it is.
    void ReadPalette(TPalette& entries) const {
        png_colorp colors = nullptr;
        int count = 0;
        if (png_get_PLTE(png_, info_, &colors, &count) == 0) {
            return;
        }
        uint8_t* entry = entries.data();
        for (int i = 0; i < count && i < PaletteEntries; ++i, entry += 3) {
            entry[0] = colors[i].red;
            entry[1] = colors[i].green;
            entry[2] = colors[i].blue;
        }
    }

    // Reads the rows, top row first, fileRow bytes each (one byte an index, or blue, green,
    // red), and the chunks after them; a file that breaks off or is damaged is refused.
    void ReadRows(bool indexed, uint8_t* rows, const TPixelLayout& layout) {
        rowPointers_.resize(static_cast<size_t>(layout.Height));
        for (int32_t y = 0; y < layout.Height; ++y) {
            rowPointers_[static_cast<size_t>(y)] = rows + int64_t{y} * layout.FileRow;
        }
        if (!ReadImage(indexed, layout.FileRow)) {
            Refuse(indexed);
        }
    }

private:
    bool ReadInfo() {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        png_read_info(png_, info_);
        return true;
    }

    bool ReadImage(bool indexed, int32_t fileRow) {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        if (indexed) {
            png_set_packing(png_); // 1, 2 and 4-bit indices to one byte each
        } else {
            png_set_strip_alpha(png_);
            png_set_bgr(png_); // rows as the TGA and BMP converters hold them
        }
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != static_cast<png_size_t>(fileRow)) {
            return false;
        }
        png_read_image(png_, rowPointers_.data());
        png_read_end(png_, nullptr);
        return true;
    }

    // A stream error met by libpng passes unchanged; anything else is a file not of the kind.
    [[noreturn]] void Refuse(bool indexed) const {
        if (io_.Error) {
            std::rethrow_exception(io_.Error);
        }
        RefuseFile(indexed ? kIndexedPng : kRgbPng);
    }

    TPngIo io_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<png_bytep> rowPointers_;
};

// One write of a PNG file at a stream's position.
class TPngWriter {
public:
    explicit TPngWriter(TStream& dest) : io_{dest, nullptr} {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
        info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, nullptr);
            throw EStreamError("PNG encoding failed");
        }
        png_set_write_fn(png_, &io_, WriteToStream, NoFlush);
    }
    ~TPngWriter() { png_destroy_write_struct(&png_, &info_); }
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    // Writes the file: rows top row first, layout.FileRow bytes each, as blue, green, red, or
    // as indices into entries when there are entries.
    void Write(const uint8_t* rows, const TPalette* entries, const TPixelLayout& layout) {
        if (entries != nullptr) {
            const uint8_t* entry = entries->data();
            for (png_color& color : colors_) {
                color = {entry[0], entry[1], entry[2]};
                entry += 3;
            }
        }
        if (!WriteImage(rows, entries != nullptr, layout)) {
            if (io_.Error) {
                std::rethrow_exception(io_.Error);
            }
            throw EStreamError("PNG encoding failed");
        }
    }

private:
    bool WriteImage(const uint8_t* rows, bool indexed, const TPixelLayout& layout) {
        if (setjmp(png_jmpbuf(png_))) {
            return false;
        }
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(layout.Width),
                     static_cast<png_uint_32>(layout.Height), 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (indexed) {
            png_set_PLTE(png_, info_, colors_, PaletteEntries);
        }
        png_write_info(png_, info_);
        if (!indexed) {
            png_set_bgr(png_); // rows come blue, green, red
        }
        for (int32_t y = 0; y < layout.Height; ++y) {
            png_write_row(png_, rows + int64_t{y} * layout.FileRow);
        }
        png_write_end(png_, nullptr);
        return true;
    }

    TPngIo io_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_color colors_[PaletteEntries] = {};
};

} // namespace

void Rgb565ToPng(TStream& pixels, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, 2, 3, 0);
    auto row = NewBuffer(layout.TextureRow);
    auto file = NewBuffer(layout.FilePixels);
    for (int32_t y = 0; y < height; ++y) {
        pixels.ReadBuffer(row.data(), layout.TextureRow);
        ExpandRgb565Row(row.data(), file.data() + int64_t{y} * layout.FileRow, width);
    }
    TPngWriter(dest).Write(file.data(), nullptr, layout);
}

void Pal8ToPng(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, 1, 1, 0);
    TPalette entries;
    palette.ReadBuffer(entries.data(), PaletteBytes);
    auto file = NewBuffer(layout.FilePixels);
    pixels.ReadBuffer(file.data(), layout.FilePixels);
    TPngWriter(dest).Write(file.data(), &entries, layout);
}

void PngToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    TPngReader reader(image);
    const TPixelLayout layout = reader.Check(false, width, height);
    auto file = NewBuffer(layout.FilePixels);
    reader.ReadRows(false, file.data(), layout);
    auto texture = NewBuffer(layout.TextureBytes);
    for (int32_t y = 0; y < height; ++y) {
        ReduceBgrRow(file.data() + int64_t{y} * layout.FileRow,
                     texture.data() + int64_t{y} * layout.TextureRow, width);
    }
    pixels.WriteBuffer(texture.data(), layout.TextureBytes);
}

void PngToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    TPngReader reader(image);
    const TPixelLayout layout = reader.Check(false, width, height);
    auto file = NewBuffer(layout.FilePixels);
    reader.ReadRows(false, file.data(), layout);
    pixels.WriteBuffer(file.data(), layout.FilePixels);
}

void PngToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height) {
    TPngReader reader(image);
    const TPixelLayout layout = reader.Check(true, width, height);
    TPalette entries{}; // entries the file lacks are black
    reader.ReadPalette(entries);
    auto indices = NewBuffer(layout.TextureBytes);
    reader.ReadRows(true, indices.data(), layout);
    palette.WriteBuffer(entries.data(), PaletteBytes);
    pixels.WriteBuffer(indices.data(), layout.TextureBytes);
}

bool PngAvailable() {
    return true;
}

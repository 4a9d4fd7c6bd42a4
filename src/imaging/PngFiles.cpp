// Textures to and from PNG files, through libpng. A direct-colour texture is written as 8-bit
// RGB, widened as the TGA and BMP exports widen it, and read from 8-bit RGB or RGBA (alpha
// ignored), narrowed as they narrow it. A paletted texture is written as an 8-bit indexed PNG
// with its 256 palette entries and read only from an indexed PNG (1, 2, 4 or 8 bits an index);
// indices pass unchanged and palette entries the file lacks become black. Interlaced files are
// read too. A file without the PNG signature, or of another kind, is refused as not the PNG
// the texture needs; a PNG that breaks off or that libpng finds damaged is refused as damaged,
// with libpng's reason. Once the rows are complete, the image data still to come is measured
// from the chunk headers before libpng reads on: a file whose compressed image data goes on
// far past its rows (which could inflate to gigabytes of nothing) is refused as damaged without
// inflating it. Importers read the whole image before they write either destination.
//
// libpng reports errors by a long jump back to a setjmp. Every call that lets libpng run sets
// the jump first, in a function of TPngReader or TPngWriter that holds no object with a
// destructor; the callbacks never let an exception through libpng's frames but keep it for
// the converter to raise again once libpng has returned.

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <exception>
#include <limits>
#include <string>

#include "imaging/ConverterSupport.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "platform/StreamErrors.h"

using namespace imaging;

namespace {

constexpr const char* kRgbPng = "8-bit RGB PNG";
constexpr const char* kIndexedPng = "8-bit indexed PNG";

constexpr int64_t kSignatureBytes = 8;
constexpr int64_t kChunkHeaderBytes = 8; // length and type
constexpr int64_t kChunkCrcBytes = 4;
// Compressed image data allowed after the last row's: the end of the compressed stream and its
// checksum take a few bytes. libpng has read up to 8 KiB ahead of the rows as well, so no more
// than about 12 KiB is ever inflated past them.
constexpr int64_t kImageDataPastRows = 4096;

// Follows the chunks of the file as libpng reads it: where the next chunk starts, and where the
// data of the chunk being read ends when it is image data.
class TChunkTracker {
public:
    void Track(const uint8_t* bytes, int64_t count) {
        const int64_t end = consumed_ + count;
        for (int64_t at = consumed_; at < end;) {
            if (at < kSignatureBytes) {
                signature_[static_cast<size_t>(at)] = bytes[at - consumed_];
                ++at;
            } else if (at < nextChunk_) {
                at = std::min(end, nextChunk_);
            } else {
                const int64_t k = at - nextChunk_;
                header_[static_cast<size_t>(k)] = bytes[at - consumed_];
                ++at;
                if (k == kChunkHeaderBytes - 1) {
                    const int64_t length = (int64_t{header_[0]} << 24) | (header_[1] << 16) |
                                           (header_[2] << 8) | header_[3];
                    imageData_ = IsImageData(header_.data() + 4);
                    dataEnd_ = nextChunk_ + kChunkHeaderBytes + length;
                    nextChunk_ = dataEnd_ + kChunkCrcBytes;
                }
            }
        }
        consumed_ = end;
    }

    // The file began with the PNG signature: what goes wrong after it is damage, not another
    // kind of file.
    bool HasSignature() const {
        return consumed_ >= kSignatureBytes && png_sig_cmp(signature_.data(), 0, 8) == 0;
    }
    int64_t Consumed() const { return consumed_; }
    int64_t NextChunk() const { return nextChunk_; }
    // Image data bytes of the chunk being read that libpng has not read yet.
    int64_t ImageDataLeftInChunk() const {
        return imageData_ && dataEnd_ > consumed_ ? dataEnd_ - consumed_ : 0;
    }

    static bool IsImageData(const uint8_t* type) {
        return type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T';
    }

private:
    int64_t consumed_ = 0;                // bytes handed to libpng
    int64_t nextChunk_ = kSignatureBytes; // where the next chunk's header starts
    int64_t dataEnd_ = 0;                 // where the data of the chunk being read ends
    bool imageData_ = false;              // the chunk being read is image data (IDAT)
    std::array<uint8_t, kSignatureBytes> signature_{};
    std::array<uint8_t, kChunkHeaderBytes> header_{};
};

// The stream libpng reads from or writes to, the error it raised inside a callback, libpng's
// reason for the error it raised, and the chunks read so far.
struct TPngIo {
    TStream& Stream;
    std::exception_ptr Error;
    std::string Reason;
    TChunkTracker Chunks;
};

void SilentWarning(png_structp, png_const_charp) {}

// libpng's default prints to standard error; the converters raise their own messages, keeping
// libpng's reason for a damaged file.
[[noreturn]] void SilentError(png_structp png, png_const_charp message) {
    if (auto* io = static_cast<TPngIo*>(png_get_error_ptr(png)); io != nullptr) {
        io->Reason = message != nullptr ? message : "";
    }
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
        png_error(png, "the file is cut short");
    }
    io->Chunks.Track(out, static_cast<int64_t>(count));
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
    explicit TPngReader(TStream& image) : io_{image, nullptr, {}, {}}, start_(image.GetPosition()) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io_, SilentError, SilentWarning);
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
            RefuseFile(indexed ? kIndexedPng : kRgbPng);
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
        const int passes = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != static_cast<png_size_t>(fileRow)) {
            return false;
        }
        // As png_read_image does it, but the image data still to come is measured before the
        // last row, whose reading inflates whatever follows the rows.
        const auto height = static_cast<png_uint_32>(rowPointers_.size());
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                if (pass + 1 == passes && y + 1 == height && !ImageDataEndsWithRows(fileRow)) {
                    io_.Reason = "its image data goes on far past its rows";
                    return false;
                }
                png_read_row(png_, rowPointers_[y], nullptr);
            }
        }
        png_read_end(png_, nullptr);
        return true;
    }

    // Whether the compressed image data still to come, the last row's included, is no more
    // than that row and the end of the stream can take: measured from the chunk headers, read
    // here directly, before libpng would inflate it. The stream is left where libpng is.
    bool ImageDataEndsWithRows(int32_t fileRow) {
        // A row compresses to little more than its bytes (and its filter byte), even stored.
        const int64_t allowed = kImageDataPastRows + int64_t{fileRow} + fileRow / 8 + 64;
        TStream& stream = io_.Stream;
        const TChunkTracker& chunks = io_.Chunks;
        int64_t left = chunks.ImageDataLeftInChunk();
        int64_t at = chunks.NextChunk();
        std::array<uint8_t, kChunkHeaderBytes> header;
        while (left <= allowed && at <= std::numeric_limits<int32_t>::max() - start_) {
            stream.SetPosition(static_cast<int32_t>(start_ + at));
            if (stream.Read(header.data(), kChunkHeaderBytes) != kChunkHeaderBytes ||
                !TChunkTracker::IsImageData(header.data() + 4)) {
                break;
            }
            const int64_t length =
                (int64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
            left += length;
            at += kChunkHeaderBytes + length + kChunkCrcBytes;
        }
        stream.SetPosition(static_cast<int32_t>(start_ + chunks.Consumed()));
        return left <= allowed;
    }

    // A stream error met by libpng passes unchanged; a file with the PNG signature that libpng
    // could not read is damaged, with libpng's reason; anything else is a file not of the kind.
    [[noreturn]] void Refuse(bool indexed) const {
        if (io_.Error) {
            std::rethrow_exception(io_.Error);
        }
        if (io_.Chunks.HasSignature()) {
            throw EDamagedImageFile("Damaged PNG file: " + io_.Reason);
        }
        RefuseFile(indexed ? kIndexedPng : kRgbPng);
    }

    TPngIo io_;
    int64_t start_; // the stream's position where the file starts
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<png_bytep> rowPointers_;
};

// One write of a PNG file at a stream's position.
class TPngWriter {
public:
    explicit TPngWriter(TStream& dest) : io_{dest, nullptr, {}, {}} {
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

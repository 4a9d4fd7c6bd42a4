/*
 * Reads PNG files into plain pixel arrays and makes PNG files for tests, all in memory. ReadPng
 * and IndexedPng go through libpng, with callbacks that move bytes from and to a vector.
 * RgbPngWithExtraImageData instead assembles the chunks by hand around zlib output, so that the
 * image data can inflate to far more than the rows need. Errors inside libpng come back as long
 * jumps, which the code turns into std::runtime_error.
 */
#include "PngPixels.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fixtures {

namespace {

struct Source {
    const Bytes* bytes;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in ReadInfo or ReadRows, so the copy
    // below is skipped.
    if (source->at + count > source->bytes->size()) {
        png_error(png, "file cut short");
    }
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

// Passed as the warning handler only; the error handler stays null, which leaves libpng's own, and
// that one makes the long jump.
void Ignore(png_structp /*png*/, png_const_charp /*message*/) {}

// The read structures, destroyed however the read ends.
class Reader {
public:
    Reader()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Ignore)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {
        if (info_ == nullptr) {
            throw std::runtime_error("PNG: out of memory");
        }
    }
    ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Declared before info_, whose initialiser uses it.
    png_structp png_;
    png_infop info_;
};

// libpng reports an error by a long jump back to the setjmp, which must sit in a frame with
// nothing to destroy: each step that lets libpng run has a function of its own.
bool ReadInfo(png_structp png, png_infop info) {
    // Returns 0 at first and non-zero when libpng jumps back here.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixels fails too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

PngPixels ReadPng(const Bytes& file) {
    Reader r;
    Source source{&file, 0};
    png_set_read_fn(r.png_, &source, ReadFromMemory);
    if (!ReadInfo(r.png_, r.info_)) {
        throw std::runtime_error("PNG: damaged header");
    }
    const int type = png_get_color_type(r.png_, r.info_);
    // With these checks a row is exactly one byte per index or three per pixel, and png_read_image
    // needs a single pass.
    if (png_get_bit_depth(r.png_, r.info_) != 8 ||
        (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_PALETTE) ||
        png_get_interlace_type(r.png_, r.info_) != PNG_INTERLACE_NONE) {
        throw std::runtime_error("PNG: not an 8-bit RGB or indexed file");
    }
    PngPixels out;
    out.width = static_cast<int>(png_get_image_width(r.png_, r.info_));
    out.height = static_cast<int>(png_get_image_height(r.png_, r.info_));
    out.indexed = type == PNG_COLOR_TYPE_PALETTE;
    const size_t rowBytes = png_get_rowbytes(r.png_, r.info_);
    Bytes& pixels = out.indexed ? out.indices : out.rgb;
    pixels.resize(rowBytes * static_cast<size_t>(out.height));
    // Pointers into pixels, which must not be resized from here on.
    std::vector<png_bytep> rows(static_cast<size_t>(out.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + y * rowBytes;
    }
    if (!ReadRows(r.png_, rows.data())) {
        throw std::runtime_error("PNG: damaged pixels");
    }
    if (out.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(r.png_, r.info_, &entries, &count) == 0) {
            throw std::runtime_error("PNG: indexed without a palette");
        }
        // count may be below 256, so palette holds 3 * count bytes.
        for (int i = 0; i < count; ++i) {
            out.palette.insert(out.palette.end(),
                               {entries[i].red, entries[i].green, entries[i].blue});
        }
    }
    return out;
}

namespace {
void PutBigEndian32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The length counts the data alone, while the CRC covers type and data: for the 13 bytes of IHDR
// it runs over 17.
void PutChunk(Bytes& png, const char* type, const uint8_t* data, size_t size) {
    PutBigEndian32(png, static_cast<uint32_t>(size));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    PutBigEndian32(png, static_cast<uint32_t>(
                            crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// An 8-bit RGB PNG of the size holding the compressed image data, in chunks of 64 KiB.
Bytes PngOfImageData(int width, int height, const Bytes& data);

// Compresses data into out with the stream's state, ending with the given flush.
void Deflate(z_stream& stream, const uint8_t* data, size_t size, int flush, Bytes& out) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t buffer[65536];
    // A full buffer may mean more output is waiting, so the loop ends only when the input is used
    // up and room is left over.
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_in > 0 || stream.avail_out == 0);
}
} // namespace

namespace {
void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
void NoFlush(png_structp /*png*/) {}
} // namespace

Bytes IndexedPng(const Bytes& indices, const Bytes& palette, int entries, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Bytes out;
    // A null info is tested first, so png_jmpbuf never sees a null png. The branch also runs on a
    // later libpng error.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG: cannot write");
    }
    png_set_write_fn(png, &out, WriteToMemory, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        colours[static_cast<size_t>(i)] = {palette[3 * static_cast<size_t>(i)],
                                           palette[3 * static_cast<size_t>(i) + 1],
                                           palette[3 * static_cast<size_t>(i) + 2]};
    }
    png_set_PLTE(png, info, colours.data(), entries);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(indices.data() + static_cast<size_t>(y) * width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Follows the real rows with zeros in the same zlib stream. Large amounts are not compressed in
// full: one 16 MiB run is compressed once and its output repeated, then the stream is closed by
// hand.
Bytes RgbPngWithExtraImageData(const Bytes& rgb, int width, int height, uint64_t extraZeros) {
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        const auto row = rgb.begin() + static_cast<long>(y) * width * 3;
        rows.insert(rows.end(), row, row + width * 3);
    }
    z_stream stream{};
    deflateInit(&stream, 9);
    Bytes data;
    constexpr size_t kRun = size_t{16} << 20;
    if (extraZeros < kRun) {
        // Few enough to compress as they are.
        rows.resize(rows.size() + extraZeros, 0);
        Deflate(stream, rows.data(), rows.size(), Z_FINISH, data);
        deflateEnd(&stream);
        return PngOfImageData(width, height, data);
    }
    // Output may stay inside the stream here; the next sync flush brings it out.
    Deflate(stream, rows.data(), rows.size(), Z_NO_FLUSH, data);
    // 32 KiB of zeros first, so that every copy of the run below finds zeros behind it.
    const Bytes zeros(kRun, 0);
    Deflate(stream, zeros.data(), 32768, Z_SYNC_FLUSH, data);
    // A sync flush ends on a whole byte, so the run begins and ends at byte boundaries and can be
    // repeated as it is.
    const size_t runStart = data.size();
    Deflate(stream, zeros.data(), kRun, Z_SYNC_FLUSH, data);
    const Bytes run(data.begin() + static_cast<long>(runStart), data.end());
    deflateEnd(&stream);
    uint64_t zerosIn = 32768 + kRun;
    // Whole runs only: for 40 MiB asked, the loop adds one and stops at 32 MiB and 32 KiB.
    while (zerosIn + kRun <= extraZeros) {
        data.insert(data.end(), run.begin(), run.end());
        zerosIn += kRun;
    }
    // The last block, fixed codes, empty; then the checksum of everything inflated.
    data.push_back(0x03);
    // Ten bits in two bytes: the final flag, two bits of block type and seven zero bits that end
    // the block.
    data.push_back(0x00);
    uLong adler = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
    // Each zero byte adds the first sum, 1, to the second, which so equals the count modulo 65521:
    // 65536 zeros would give 0x000F0001.
    const uLong zerosAdler = ((zerosIn % 65521) << 16) | 1; // zeros leave the first sum at 1
    // Joins the two checksums as if the zeros had followed the rows, without a pass over them.
    adler = adler32_combine(adler, zerosAdler, static_cast<z_off_t>(zerosIn));
    PutBigEndian32(data, static_cast<uint32_t>(adler));
    return PngOfImageData(width, height, data);
}

namespace {
Bytes PngOfImageData(int width, int height, const Bytes& data) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    constexpr size_t kChunk = 65536;
    // Readers join the IDAT chunks into one stream, so the cuts may fall anywhere: 150000 bytes go
    // out as 65536, 65536 and 18928.
    for (size_t at = 0; at < data.size(); at += kChunk) {
        PutChunk(png, "IDAT", data.data() + at, std::min(kChunk, data.size() - at));
    }
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}
} // namespace

} // namespace fixtures

#include "PngPixels.h"

#include <png.h>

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
    if (source->at + count > source->bytes->size()) {
        png_error(png, "file cut short");
    }
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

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

    png_structp png_;
    png_infop info_;
};

// libpng reports an error by a long jump back to the setjmp, which must sit in a frame with
// nothing to destroy: each step that lets libpng run has a function of its own.
bool ReadInfo(png_structp png, png_infop info) {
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
        for (int i = 0; i < count; ++i) {
            out.palette.insert(out.palette.end(),
                               {entries[i].red, entries[i].green, entries[i].blue});
        }
    }
    return out;
}

} // namespace fixtures

#include "cli/PngImages.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "imaging/Rgb565Pixels.h"
#include "pbdf/PodConst.h"
#include "platform/StreamErrors.h"

namespace {
constexpr const char* kRgbPng = "8-bit RGB PNG";
constexpr const char* kIndexedPng = "8-bit indexed PNG";

// What the header says and the decoded rows; filled by DecodePng.
struct TPngData {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int ColorType = 0;
    int BitDepth = 0;
    std::vector<uint8_t> Palette; // RGB triples as the file has them
    std::vector<uint8_t> Rows;    // Height rows of Width x channels bytes (blue, green, red)
    int Channels = 0;
};

struct TReader {
    const uint8_t* Data;
    size_t Size;
    size_t Offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<TReader*>(png_get_io_ptr(png));
    if (count > reader->Size - reader->Offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->Data + reader->Offset, count);
    reader->Offset += count;
}

void SilentWarning(png_structp, png_const_charp) {}

// The library's default prints to stderr; the caller reports its own clear message instead.
[[noreturn]] void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Decodes with the library's own error jumps; no object with a destructor lives in this frame
// between setjmp and a jump (the outputs belong to the caller). Returns false for a file the
// library cannot read; wantIndexed decides which colour types are taken.
bool DecodePng(const std::vector<uint8_t>& file, bool wantIndexed, int32_t width, int32_t height,
               TPngData* data, const char** refusal) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw EOutOfMemory();
    }
    TReader reader{file.data(), file.size(), 0};
    png_bytep* volatile rowPointers = nullptr; // changed after setjmp: must be volatile
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, rowPointers);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    data->Width = png_get_image_width(png, info);
    data->Height = png_get_image_height(png, info);
    data->ColorType = png_get_color_type(png, info);
    data->BitDepth = png_get_bit_depth(png, info);
    const bool indexed = data->ColorType == PNG_COLOR_TYPE_PALETTE;
    const bool rgb =
        data->ColorType == PNG_COLOR_TYPE_RGB || data->ColorType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (wantIndexed ? !indexed : !(rgb && data->BitDepth == 8)) {
        *refusal = wantIndexed ? kIndexedPng : kRgbPng;
    } else if (data->Width != static_cast<uint32_t>(width) ||
               data->Height != static_cast<uint32_t>(height)) {
        *refusal = "size";
    }
    if (*refusal != nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    if (indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0) {
            count = 0;
        }
        data->Palette.resize(static_cast<size_t>(count) * 3);
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            data->Palette[3 * i] = entries[i].red;
            data->Palette[3 * i + 1] = entries[i].green;
            data->Palette[3 * i + 2] = entries[i].blue;
        }
        png_set_packing(png); // 1, 2 and 4-bit indices to one byte each
    } else {
        png_set_strip_alpha(png);
        png_set_bgr(png); // rows as the TGA/BMP converters hold them: blue, green, red
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    data->Channels = indexed ? 1 : 3;
    const size_t stride = static_cast<size_t>(data->Width) * static_cast<size_t>(data->Channels);
    data->Rows.resize(stride * data->Height);
    rowPointers = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * data->Height));
    for (uint32_t y = 0; y < data->Height; ++y) {
        rowPointers[y] = data->Rows.data() + y * stride;
    }
    png_read_image(png, rowPointers);
    png_read_end(png, nullptr);
    png_free(png, rowPointers);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct TWriter {
    std::vector<uint8_t>* Out;
};

void WriteToMemory(png_structp png, png_bytep bytes, png_size_t count) {
    auto* writer = static_cast<TWriter*>(png_get_io_ptr(png));
    writer->Out->insert(writer->Out->end(), bytes, bytes + count);
}

void NoFlush(png_structp) {}

// Encodes rows (Height rows of Width x channels bytes) as PNG; same setjmp discipline.
bool EncodePng(const uint8_t* rows, const uint8_t* palette, bool indexed, int32_t width,
               int32_t height, std::vector<uint8_t>* out) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    TWriter writer{out};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &writer, WriteToMemory, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    if (indexed) {
        for (size_t i = 0; i < 256; ++i) {
            entries[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        }
        png_set_PLTE(png, info, entries, 256);
    }
    png_write_info(png, info);
    if (!indexed) {
        png_set_bgr(png); // rows come blue, green, red, as the TGA/BMP converters hold them
    }
    const size_t stride = static_cast<size_t>(width) * (indexed ? 1 : 3);
    for (int32_t y = 0; y < height; ++y) {
        png_write_row(png, rows + static_cast<size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

std::vector<uint8_t> TexturePixelsToPng(const TMemoryStream& pixels, const TMemoryStream& palette,
                                        bool paletted, int32_t width, int32_t height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rows;
    if (paletted) {
        rows.assign(pixels.Memory(), pixels.Memory() + count);
    } else {
        // The channel widening of the TGA and BMP exports, row by row.
        rows.resize(count * 3);
        const auto w = static_cast<size_t>(width);
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
            imaging::ExpandRgb565Row(pixels.Memory() + 2 * w * y, rows.data() + 3 * w * y, width);
        }
    }
    std::vector<uint8_t> out;
    if (!EncodePng(rows.data(), paletted ? palette.Memory() : nullptr, paletted, width, height,
                   &out)) {
        throw EStreamError("PNG encoding failed");
    }
    return out;
}

void PngToTexturePixels(const std::vector<uint8_t>& png, bool paletted, int32_t width,
                        int32_t height, TMemoryStream& pixels, TMemoryStream& palette) {
    TPngData data;
    const char* refusal = nullptr;
    if (!DecodePng(png, paletted, width, height, &data, &refusal)) {
        throw EStreamError(PodConst::FormatText(PodConst::SUnsupportedImageFile,
                                                paletted ? kIndexedPng : kRgbPng));
    }
    if (refusal != nullptr && std::strcmp(refusal, "size") == 0) {
        throw EStreamError(
            PodConst::FormatSizeText(PodConst::SUnsupportedImageSize, width, height));
    }
    if (refusal != nullptr) {
        throw EStreamError(PodConst::FormatText(PodConst::SUnsupportedImageFile, refusal));
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (paletted) {
        palette.SetSize(768);
        std::fill_n(palette.Memory(), 768, uint8_t{0}); // entries the file lacks are black
        std::memcpy(palette.Memory(), data.Palette.data(),
                    std::min<size_t>(768, data.Palette.size()));
        pixels.SetSize(static_cast<int32_t>(count));
        std::memcpy(pixels.Memory(), data.Rows.data(), count);
    } else {
        // The channel narrowing of the TGA and BMP imports, row by row.
        pixels.SetSize(static_cast<int32_t>(count * 2));
        const auto w = static_cast<size_t>(width);
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
            imaging::ReduceBgrRow(data.Rows.data() + 3 * w * y, pixels.Memory() + 2 * w * y, width);
        }
    }
}

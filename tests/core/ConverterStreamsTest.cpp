// The converters take their input from, and put their output into, a memory stream's own
// memory; through any other stream they copy. Both ways give the same files, textures and
// bitmaps, written at the destination's position, row padding zero, and a short source raises
// the read error either way.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

// A stream over a memory stream that offers no direct access to its bytes.
class TCopyingStream : public TStream {
public:
    explicit TCopyingStream(TMemoryStream& inner) : inner_(inner) {}
    int32_t Read(void* buffer, int32_t count) override { return inner_.Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override {
        return inner_.Write(buffer, count);
    }
    int32_t Seek(int32_t offset, uint16_t origin) override { return inner_.Seek(offset, origin); }
    void SetSize(int32_t newSize) override { inner_.SetSize(newSize); }

private:
    TMemoryStream& inner_;
};

// Destinations that already hold bytes, written from position 1 on: the old second byte is
// overwritten and the first kept.
TMemoryStream Destination() {
    TMemoryStream dest = StreamOf(Bytes{0xAA, 0xBB, 0xCC});
    dest.SetPosition(1);
    return dest;
}

// What a conversion leaves in its destinations; sources and destinations are given either as
// the memory streams themselves or behind copying streams.
using Conversion = std::function<void(TStream& a, TStream& b, TStream& outA, TStream& outB)>;

struct Result {
    Bytes a, b;
    std::string error;
};

Result Convert(const Conversion& convert, const Bytes& a, const Bytes& b, bool inPlace) {
    TMemoryStream sourceA = StreamOf(a);
    TMemoryStream sourceB = StreamOf(b);
    TMemoryStream destA = Destination();
    TMemoryStream destB = Destination();
    TCopyingStream copyA(sourceA), copyB(sourceB), copyOutA(destA), copyOutB(destB);
    Result result;
    result.error = ErrorOf([&] {
        if (inPlace) {
            convert(sourceA, sourceB, destA, destB);
        } else {
            convert(copyA, copyB, copyOutA, copyOutB);
        }
    });
    result.a = BytesOf(destA);
    result.b = BytesOf(destB);
    return result;
}

} // namespace

TEST(ConverterStreams, InPlaceAndCopyingStreamsGiveTheSameBytes) {
    for (const int32_t width : {1, 3, 5, 8, 13, 21}) { // rows with and without padding
        const int32_t height = 3;
        SCOPED_TRACE(width);
        const Bytes rgb565 = RandomBytes(size_t{2} * width * height, 1);
        const Bytes indices = RandomBytes(size_t{1} * width * height, 2);
        const Bytes palette = RandomBytes(768, 3);

        // Exported files, then imported back; previews as their pixel bytes.
        const auto exportRgb = [&](auto exporter) -> Conversion {
            return [=](TStream& px, TStream&, TStream& out, TStream&) {
                exporter(px, out, width, height);
            };
        };
        const auto exportPal = [&](auto exporter) -> Conversion {
            return [=](TStream& px, TStream& pal, TStream& out, TStream&) {
                exporter(px, pal, out, width, height);
            };
        };
        const auto importRgb = [&](auto importer) -> Conversion {
            return [=](TStream& file, TStream&, TStream& px, TStream&) {
                file.SetPosition(1); // the file follows the destination's first byte
                importer(file, px, width, height);
            };
        };
        const auto importPal = [&](auto importer) -> Conversion {
            return [=](TStream& file, TStream&, TStream& px, TStream& pal) {
                file.SetPosition(1);
                importer(file, px, pal, width, height);
            };
        };
        const Conversion previewRgb = [=](TStream& px, TStream&, TStream& out, TStream&) {
            const TBitmapHandle bitmap = Rgb565ToDib(px, width, height);
            if (bitmap) { // none from a short texture
                out.WriteBuffer(bitmap->Bits.data(), static_cast<int32_t>(bitmap->Bits.size()));
            }
        };
        const Conversion previewPal = [=](TStream& px, TStream& pal, TStream& out, TStream&) {
            const TBitmapHandle bitmap = Pal8ToDib(px, pal, width, height);
            if (bitmap) { // none from a short texture
                out.WriteBuffer(bitmap->Bits.data(), static_cast<int32_t>(bitmap->Bits.size()));
            }
        };

        struct Case {
            const char* name;
            Conversion exporter;
            Conversion importer;
            bool paletted;
        };
        const Case cases[] = {
            {"RGB565 TGA", exportRgb(Rgb565ToTga), importRgb(TgaToRgb565), false},
            {"RGB565 BMP", exportRgb(Rgb565ToBmp), importRgb(BmpToRgb565), false},
            {"PAL8 TGA", exportPal(Pal8ToTga), importPal(TgaToPal8), true},
            {"PAL8 BMP", exportPal(Pal8ToBmp), importPal(BmpToPal8), true},
            {"RGB565 preview", previewRgb, nullptr, false},
            {"PAL8 preview", previewPal, nullptr, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Bytes& texture = c.paletted ? indices : rgb565;
            const Result inPlace = Convert(c.exporter, texture, palette, true);
            const Result copied = Convert(c.exporter, texture, palette, false);
            ASSERT_EQ(inPlace.error, "");
            EXPECT_EQ(inPlace.a, copied.a);
            EXPECT_EQ(inPlace.a[0], 0xAA);

            // A texture one byte short: the read error both ways, and the same bytes written.
            const Bytes shortTexture(texture.begin(), texture.end() - 1);
            const Result shortInPlace = Convert(c.exporter, shortTexture, palette, true);
            EXPECT_EQ(shortInPlace.error, c.importer ? "Stream read error" : "");
            EXPECT_EQ(shortInPlace.a, Convert(c.exporter, shortTexture, palette, false).a);

            if (c.importer) {
                const Result back = Convert(c.importer, inPlace.a, {}, true);
                ASSERT_EQ(back.error, "");
                EXPECT_EQ(back.a, Convert(c.importer, inPlace.a, {}, false).a);
                Bytes expected = {0xAA};
                expected.insert(expected.end(), texture.begin(), texture.end());
                EXPECT_EQ(back.a, expected);
                if (c.paletted) {
                    EXPECT_EQ(Bytes(back.b.begin() + 1, back.b.end()), palette);
                }
            }
        }
    }
}

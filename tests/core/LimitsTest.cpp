// Limits of the parsers: image headers with absurd sizes and offsets, PBDF files larger than a
// stream can hold or than their own blocks, rectangle names whose bytes are not text, and file
// names with spaces and non-ASCII characters.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/PodUtils.h"
#include "pbdf/PbdfCodec.h"
#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/BuildTarget.h"
#include "support/ImageFiles.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"

using fixtures::TempDir;

namespace {

using TBytes = fixtures::Bytes;

// An 18-byte TGA header: type 2 (24-bit) or type 1 (8-bit with a 256-entry 24-bit map).
TBytes TgaHeader(bool paletted, uint16_t width, uint16_t height) {
    const auto mapped = static_cast<uint8_t>(paletted ? 1 : 0);
    return fixtures::TgaHeader({0, mapped, static_cast<uint8_t>(paletted ? 1 : 2), 0,
                                static_cast<uint16_t>(paletted ? 256 : 0),
                                static_cast<uint8_t>(paletted ? 24 : 0), width, height,
                                static_cast<uint8_t>(paletted ? 8 : 24), 0});
}

// The 54 bytes of BMP file and information headers, 24-bit or 8-bit with 256 colours.
TBytes BmpHeaders(bool paletted, int32_t width, int32_t height, uint32_t offBits) {
    TBytes b =
        fixtures::BmpHeaders({"BM", 40, width, height, static_cast<uint16_t>(paletted ? 8 : 24), 0,
                              paletted ? 256u : 0u});
    fixtures::Put32(b, 10, offBits);
    return b;
}

// Runs the direct-colour or the paletted importer of the format on bytes for a 256 x 256
// texture; returns the error message, or "" when the file was taken. Destinations that an
// error leaves non-empty are reported as a failure.
std::string Import(bool bmp, bool paletted, const TBytes& file) {
    TMemoryStream image;
    image.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    image.SetPosition(0);
    TMemoryStream pixels;
    TMemoryStream palette;
    try {
        if (paletted) {
            bmp ? BmpToPal8(image, pixels, palette, 256, 256)
                : TgaToPal8(image, pixels, palette, 256, 256);
        } else {
            bmp ? BmpToRgb565(image, pixels, 256, 256) : TgaToRgb565(image, pixels, 256, 256);
        }
    } catch (const EStreamError& e) {
        EXPECT_EQ(pixels.Size(), 0);
        EXPECT_EQ(palette.Size(), 0);
        return e.what();
    }
    return "";
}

const std::string kWrongSize = "Unsupported image size (required: 256x256)";

} // namespace

// --- Image headers ------------------------------------------------------------------------

struct HeaderCase {
    const char* what;
    bool bmp;
    bool paletted;
    TBytes file;
};

TEST(ImageHeaderLimits, AbsurdSizesAreRefusedBeforeAnyAllocation) {
    const std::vector<HeaderCase> cases = {
        {"TGA 65535 x 65535", false, false, TgaHeader(false, 0xFFFF, 0xFFFF)},
        {"colour-mapped TGA 65535 x 65535", false, true, TgaHeader(true, 0xFFFF, 0xFFFF)},
        {"TGA 0 x 0", false, false, TgaHeader(false, 0, 0)},
        {"BMP INT_MIN x INT_MIN", true, false, BmpHeaders(false, INT_MIN, INT_MIN, 54)},
        {"8-bit BMP INT_MIN x INT_MIN", true, true, BmpHeaders(true, INT_MIN, INT_MIN, 1078)},
        // |INT_MIN| does not fit 32 bits: the height must not wrap to a negative or to 256.
        {"8-bit BMP 256 x INT_MIN", true, true, BmpHeaders(true, 256, INT_MIN, 1078)},
        {"BMP INT_MAX x -256", true, false, BmpHeaders(false, INT_MAX, -256, 54)},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(Import(c.bmp, c.paletted, c.file), kWrongSize) << c.what;
    }
}

// A pixel offset near 4 GiB is skipped by reading, never by allocating: the file ends first.
TEST(ImageHeaderLimits, HugePixelOffsetEndsInAReadError) {
    for (const bool paletted : {false, true}) {
        TBytes file = BmpHeaders(paletted, 256, 256, 0xFFFFFFFF);
        if (paletted) {
            file.resize(file.size() + 1024, 0x11); // the colour table
        }
        file.resize(file.size() + 256 * 256 * (paletted ? 1 : 3), 0x22); // every pixel row
        EXPECT_EQ(Import(true, paletted, file), "Stream read error") << paletted;
    }
}

// --- PBDF sizes ---------------------------------------------------------------------------

// A sparse file: 3 GiB long, next to no disk used. It is refused from its size alone, and the
// stream keeps the content of the file loaded before it.
TEST(PbdfLimits, FileLargerThanAStreamHoldsIsRefusedAndChangesNothing) {
    TempDir dir;
    const std::string small = dir.File("small.bl4");
    fixtures::WriteFile(small, fixtures::EncodeWords({4}, 0x4B21, 0));
    const std::string huge = dir.File("huge 3 GiB.bl4");
    fixtures::WriteFile(huge, {});
    std::error_code sizing;
    std::filesystem::resize_file(Utf8Path(huge), std::uintmax_t{3} << 30, sizing);
    if (sizing) {
        GTEST_SKIP() << "the file system cannot hold a sparse 3 GiB file";
    }

    TPodBdfStream stream;
    stream.LoadFromFile(small);
    try {
        stream.LoadFromFile(huge);
        FAIL() << "a 3 GiB file loaded";
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()), "File too large to load (over 2 GiB): " + huge);
    }
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.XorKey, 0x4B21u);
    try {
        CheckPbdfFile(huge);
        FAIL() << "a 3 GiB file checked";
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()), "File too large to load (over 2 GiB): " + huge);
    }

    TMemoryStream image;
    EXPECT_THROW(image.LoadFromFile(huge), EStreamError);
    EXPECT_EQ(image.Size(), 0);
}

// A block length given on entry that the file cannot have (1, longer than the file, the
// largest 32-bit value) decodes nothing outside the file's whole words, whatever the size
// around a block boundary.
TEST(PbdfLimits, GivenBlockLengthsStayInsideTheWords) {
    for (const int32_t length : {1, 2, 127, 128, 129, 4096, INT32_MAX}) {
        for (const int64_t size : {0, 3, 4, 508, 511, 512, 513, 515, 1024, 1027}) {
            const auto count = static_cast<size_t>(size / 4);
            // Exactly sized, so that AddressSanitizer reports any word read past the end.
            auto words = std::make_unique<uint32_t[]>(count + (count == 0));
            for (size_t i = 0; i < count; ++i) {
                words[i] = static_cast<uint32_t>(i * 0x9E3779B9u);
            }
            uint32_t key = 0x4B21;
            int32_t given = length;
            const auto result = Pbdf::DecodeFile(words.get(), size, key, given);
            EXPECT_LE(result.ContentBytes, count * 4) << length << " " << size;
        }
    }
}

// --- Names that are not text --------------------------------------------------------------

TEST(NameLimits, RectangleNamesKeepTheirBytesCutAt13) {
    fixtures::Content content;
    content.Fill(8).Directory({{fixtures::Rect{"\xE9t\xE9\xFF\x80.tga"}},
                               {fixtures::Rect{"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B"
                                               "\x8C\x8D\x8E\x8F.TGA"}}});
    content.Tail();
    const TPodTextures textures = content.Scan(1, 4);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].Rects.at(0).NameText(), "\xE9t\xE9\xFF\x80.tga");
    EXPECT_EQ(textures[1].Rects.at(0).NameText(),
              "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C");
}

// Bytes with the high bit set never fold into a marker letter: "\xAEtga" and ".\xF4ga" are no
// hits, so these directories are not found.
TEST(NameLimits, HighBytesAreNoMarkers) {
    for (const char* name : {"a\xAEtga", "a.\xF4ga", "a.\xD4GA", "\xF3ky_a"}) {
        fixtures::Content content;
        content.Fill(8).Directory({fixtures::Named(name)});
        content.Tail();
        EXPECT_TRUE(content.Scan(1, 4).empty()) << name;
    }
}

// --- Paths --------------------------------------------------------------------------------

// Folder and file names with spaces, UTF-8 and (where names are bytes, on POSIX) bytes that are
// not UTF-8 load, save, and appear unchanged in the messages that name them.
TEST(PathLimits, SpacesAndNonAsciiNamesLoadSaveAndShowInMessages) {
    std::vector<std::string> names = {"with space.bl4", "d\xC3\xA9j\xC3\xA0 vu \xC3\xBC.bl4",
                                      "\xE6\x97\xA5\xE6\x9C\xAC.bl4"};
    if (!fixtures::kBuiltForWindows) {
        names.push_back("\xE9t\xE9 latin1.bl4");
    }
    const TBytes file = fixtures::EncodeWords(fixtures::PlainWords(3, 128), 0x4B21, 128);
    for (const std::string& name : names) {
        TempDir dir;
        // Windows drops a space at the end of a name; POSIX keeps it.
        const std::string folder =
            dir.File(fixtures::kBuiltForWindows ? "dossier \xC3\xA9t\xC3\xA9"
                                                : "dossier \xC3\xA9t\xC3\xA9 ");
        std::filesystem::create_directories(Utf8Path(folder));
        const std::string path = folder + "/" + name;
        const std::string copy = folder + "/copie " + name;
        fixtures::WriteFile(path, file);

        TPodBdfStream stream;
        stream.LoadFromFile(path);
        EXPECT_EQ(stream.Size(), 3 * 127 * 4) << name;
        stream.SaveToFile(copy);
        EXPECT_EQ(fixtures::ReadFile(copy), file) << name;

        TBytes damaged = file;
        damaged[3 * 512 - 1] ^= 1;
        fixtures::WriteFile(path, damaged);
        stream.Reset();
        try {
            stream.LoadFromFile(path);
            ADD_FAILURE() << "a damaged checksum loaded: " << name;
        } catch (const EStreamError& e) {
            EXPECT_EQ(std::string(e.what()), "Checksum error while loading file \"" + path + "\"");
        }
        const std::string missing = folder + "/gone " + name;
        try {
            stream.LoadFromFile(missing);
            ADD_FAILURE() << "a missing file loaded: " << name;
        } catch (const EStreamError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
        }
    }
}

// A mod pack's zip read as hostile input: entry names only looked up, every image bounded by
// what its texture can need before it is inflated, and read no further than that whatever the
// zip claims; each image checked against the digest its entry names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mods/PackArchive.h"
#include "mods/PackWriter.h"
#include "platform/StreamErrors.h"
#include "support/StreamBytes.h"
#include "support/TempFiles.h"
#include "support/ZipFiles.h"

using namespace fixtures;

namespace {
// A texture's bytes from the random bytes of seed: pixels, and a palette when paletted.
TTextureBytes TextureOf(int side, bool paletted, unsigned seed) {
    TTextureBytes bytes;
    // A direct-colour pixel takes two bytes and a palette index one: side 128 gives 32768 bytes, a
    // paletted side of 256 gives 65536. Tests call this again with the same seed to get the bytes
    // they expect.
    const Bytes pixels = RandomBytes(static_cast<size_t>(side * side * (paletted ? 1 : 2)), seed);
    bytes.Pixels = StreamOf(pixels);
    if (paletted) {
        bytes.Palette = StreamOf(RandomBytes(768, seed + 1));
    }
    return bytes;
}

// The signature is built from side and paletted, not from bytes, so the caller must pass the
// values bytes was made with.
TPackEntry EntryFor(const char* file, uint32_t texture, int side, bool paletted,
                    const TTextureBytes& bytes) {
    TPackEntry entry;
    entry.File = file;
    // The kind is the extension without its dot: "data/city.bl4" gives "bl4".
    entry.Kind = std::string(file).substr(std::string(file).rfind('.') + 1);
    entry.Texture = texture;
    entry.Signature = {
        side, side, paletted ? TTextureForm::Paletted : TTextureForm::Rgb565, {"ROAD.TGA"}};
    // Seed 99 is used for no packed texture here, so the stock digest stands for other bytes than
    // the new one.
    entry.Stock = TextureBytesHash(TextureOf(side, paletted, 99));
    entry.New = TextureBytesHash(bytes);
    return entry;
}

// A pack of two entries, a direct-colour one and a paletted one, as the writer makes it.
Bytes WrittenPack(const TempDir& dir) {
    TPackWriter writer;
    const TTextureBytes direct = TextureOf(128, false, 1);
    const TTextureBytes paletted = TextureOf(256, true, 2);
    // The order of the two calls is relied on: the tests read entry 0 as the direct-colour texture
    // and entry 1 as the paletted one.
    writer.Add(EntryFor("data/city.bl4", 2, 128, false, direct), direct);
    writer.Add(EntryFor("data/pal.bl3", 0, 256, true, paletted), paletted);
    // The zip also stays in dir, where a test reads it a second time as a plain zip.
    const std::string file = dir.File("pack.zip");
    writer.Write(file, {"Two", "", ""});
    return ReadFile(file);
}

TPackArchive OpenInMemory(const Bytes& zip) {
    return TPackArchive(std::make_unique<TMemoryStream>(StreamOf(zip)));
}

// Sets the uncompressed size the zip's headers (local and central) claim for name.
void ClaimSize(Bytes& zip, const std::string& name, uint32_t size) {
    // Headers are found by scanning for their signatures byte by byte. The bound keeps the fixed
    // part of either kind, 30 or 46 bytes, inside the buffer.
    for (size_t at = 0; at + 46 < zip.size(); ++at) {
        const uint32_t signature = Get32(zip, at);
        const bool local = signature == 0x04034b50;
        const bool central = signature == 0x02014b50;
        if (!local && !central) {
            continue;
        }
        // The name follows the fixed part of its header; its length is a little-endian 16-bit
        // field at 26 in a local header and at 28 in a central one.
        const size_t nameAt = at + (local ? 30 : 46);
        const size_t nameLength = zip[at + (local ? 26 : 28)] | zip[at + (local ? 27 : 29)] << 8;
        if (std::string(zip.begin() + static_cast<long>(nameAt),
                        zip.begin() + static_cast<long>(nameAt + nameLength)) == name) {
            // The data and the compressed size stay as they are, so the claim no longer agrees
            // with what the entry holds.
            Put32(zip, at + (local ? 22 : 24), size);
        }
    }
}
} // namespace

TEST(PackArchive, GivesBackTheBytesTheWriterTook) {
    TempDir dir;
    const TPackArchive pack = OpenInMemory(WrittenPack(dir));
    // An assertion that ends the test, as the lines below index both entries.
    ASSERT_EQ(pack.Manifest().Entries.size(), 2u);
    EXPECT_EQ(pack.Manifest().Info.Name, "Two");
    EXPECT_EQ(pack.Manifest().Entries[0].Image, "textures/data/city.bl4.2.png");
    EXPECT_TRUE(pack.EntryBytes(0) == TextureOf(128, false, 1));
    EXPECT_TRUE(pack.EntryBytes(1) == TextureOf(256, true, 2));
    // The zip holds the manifest and one PNG per entry, which any zip tool lists.
    const std::vector<ZipEntry> entries = ZipEntries(ReadFile(dir.File("pack.zip")));
    // The manifest comes first and the images follow in the order they were added; the refusal
    // cases below pick entries by these positions.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "velvane-pack.json");
    EXPECT_EQ(entries[2].name, "textures/data/pal.bl3.0.png");
    EXPECT_EQ(Bytes(entries[2].bytes.begin(), entries[2].bytes.begin() + 4),
              (Bytes{0x89, 'P', 'N', 'G'}));
}

TEST(PackArchive, RefusesHostileZipsSayingWhy) {
    TempDir dir;
    // Position 0 is the manifest, 1 the image of data/city.bl4 and 2 that of data/pal.bl3.
    const std::vector<ZipEntry> good = ZipEntries(WrittenPack(dir));
    const std::string image = "textures/data/city.bl4.2.png";
    // The bound of a 128 x 128 texture's image.
    const int64_t bound = MaxPackImageBytes(128, 128);
    // Opening reads the manifest, while an image is looked at when its entry is read, so a bad
    // image must let the pack open and fail later.
    struct Case {
        const char* what;
        std::function<Bytes()> zip;
        std::string openError;  // opening the pack
        std::string entryError; // reading entry 0, when it opens
    };
    // Rebuilds the good zip with one entry's bytes exchanged. The names in it differ, so bytes is
    // moved from once.
    const auto with = [&](const std::string& name, Bytes bytes) {
        std::vector<ZipEntry> entries = good;
        for (ZipEntry& e : entries) {
            if (e.name == name) {
                e.bytes = std::move(bytes);
            }
        }
        return ZipOf(entries);
    };
    // The manifest bomb is 20 << 20 = 20971520 spaces against a limit of 16777216 bytes; the image
    // bomb is a single byte over its bound.
    const Case cases[] = {
        {"not a zip", [] { return BytesOfText("PK but not really"); },
         "not a mod pack: Not a zip archive", ""},
        {"no manifest",
         [&] {
             return ZipOf({good[1], good[2]});
         },
         "not a mod pack: the zip holds no velvane-pack.json", ""},
        {"a manifest bomb", [&] { return with("velvane-pack.json", Bytes(20 << 20, ' ')); },
         "velvane-pack.json: 20971520 bytes, more than a manifest can need (at most 16777216)", ""},
        {"an image bomb", [&] { return with(image, Bytes(bound + 1, 0)); }, "",
         image + ": " + std::to_string(bound + 1) +
             " bytes, more than a PNG image of its texture can need (at most " +
             std::to_string(bound) + ")"},
        {"an image that runs on past the size the zip claims",
         [&] {
             // The claim of 1000 is below the bound, so a check of the claimed size lets it
             // through; the mismatch shows when the data are read.
             Bytes zip = with(image, Bytes(bound, 0));
             ClaimSize(zip, image, 1000);
             return zip;
         },
         "", image + ": its data do not have the size the zip claims (damaged pack)"},
        {"no image",
         [&] {
             return ZipOf({good[0], good[2]});
         },
         "", image + ": not in the pack"},
        {"another image", [&] { return with(image, good[2].bytes); }, "",
         image + ": Unsupported image file (required: 8-bit RGB PNG)"},
        {"an image of other pixels",
         [&] {
             TempDir other;
             TPackWriter writer;
             // Seed 5 instead of 1 gives a valid image of the right size and form, which leaves
             // the digest as the one thing that can tell it apart.
             const TTextureBytes bytes = TextureOf(128, false, 5);
             writer.Add(EntryFor("data/city.bl4", 2, 128, false, bytes), bytes);
             writer.Write(other.File("other.zip"), {"Other", "", ""});
             return with(image, ZipEntries(ReadFile(other.File("other.zip")))[1].bytes);
         },
         "", image + ": not the texture its entry names (damaged pack)"},
    };
    for (const Case& c : cases) {
        const Bytes zip = c.zip();
        // Stays empty when opening throws, because the lambda is left before entry 0 is read. The
        // inner ErrorOf keeps an image's error from counting as an opening error.
        std::string entryError;
        const std::string openError = ErrorOf([&] {
            const TPackArchive pack = OpenInMemory(zip);
            entryError = ErrorOf([&] { pack.EntryBytes(0); });
        });
        EXPECT_EQ(openError, c.openError) << c.what;
        EXPECT_EQ(entryError, c.entryError) << c.what;
    }
}

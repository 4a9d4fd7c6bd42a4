// Comparing a texture of two versions of a data file: which textures differ, by how many
// pixels, whether the shared palette changed, when another texture stands at an index, and the
// difference picture.
#include <gtest/gtest.h>

#include <functional>

#include "WorkspaceFixtures.h"
#include "platform/StreamErrors.h"
#include "workspace/TextureDiff.h"

using namespace wsfix;

namespace {
// Stock and current files of the same content, the current one then changed by edit.
struct Versions {
    TextureFile layout;
    TPodFile stock;
    TPodFile current;

    Versions(bool paletted, const std::function<void(TextureFile&)>& edit,
             std::vector<std::string> names = {"a.tga", "b.tga", "c.tga"}) {
        layout = MakeTextureFile(paletted, names);
        LoadInMemory(layout.content, layout.Ext(), stock);
        TextureFile changed = layout;
        edit(changed);
        LoadInMemory(changed.content, changed.Ext(), current);
    }
};

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
} // namespace

TEST(TextureDiff, CountsTheChangedPixelsOfEachTexture) {
    struct Case {
        const char* what;
        bool paletted;
        std::function<void(TextureFile&)> edit;
        std::vector<std::pair<size_t, int64_t>> changed; // index, pixels
        int32_t paletteEntries;
    };
    const Case cases[] = {
        {"nothing", false, [](TextureFile&) {}, {}, 0},
        {"direct colour: one byte of texture 1, two words of texture 2",
         false,
         [](TextureFile& f) {
             f.content[f.pixData[1] + 11] ^= 0x80;
             f.content[f.pixData[2]] ^= 1;
             f.content[f.pixData[2] + 2 * (128 * 128 - 1)] ^= 1;
         },
         {{1, 1}, {2, 2}},
         0},
        {"paletted: indices of texture 0",
         true,
         [](TextureFile& f) {
             for (size_t i = 0; i < 5; ++i) {
                 f.content[f.pixData[0] + 1000 + i] ^= 0xFF;
             }
         },
         {{0, 5}},
         0},
        // Entry 3 is used by the pixels whose index is 3: 256 x 256 / 256 of each texture.
        {"paletted: one palette entry, shared by the whole directory",
         true,
         [](TextureFile& f) { f.content[f.palData + 3 * 3 + 1] ^= 1; },
         {{0, 256}, {1, 256}, {2, 256}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Versions v(c.paletted, c.edit);
        const TFileDiff diff = DiffPodFiles(v.stock, v.current);
        EXPECT_EQ(diff.StockTextures, 3u);
        EXPECT_EQ(diff.CurrentTextures, 3u);
        ASSERT_EQ(diff.Differences.size(), c.changed.size());
        for (size_t k = 0; k < c.changed.size(); ++k) {
            const TTextureDiff& d = diff.Differences[k];
            EXPECT_EQ(d.Index, c.changed[k].first);
            EXPECT_EQ(d.Change, TTextureChange::Changed);
            EXPECT_EQ(d.ChangedPixels, c.changed[k].second);
            EXPECT_EQ(d.ChangedPaletteEntries, c.paletteEntries);
        }
    }
}

TEST(TextureDiff, AnotherTextureAtAnIndexIsNotComparedPixelByPixel) {
    // The same directory but for one rectangle name, one more texture, or another form.
    const TextureFile stock = MakeTextureFile(false, {"a.tga", "b.tga"});
    struct Case {
        const char* what;
        TextureFile current;
        const char* ext;
        std::vector<std::pair<size_t, TTextureChange>> expected;
    };
    const Case cases[] = {
        {"renamed rectangle",
         MakeTextureFile(false, {"a.tga", "x.tga"}),
         ".bv4",
         {{1, TTextureChange::OtherTexture}}},
        {"one texture more",
         MakeTextureFile(false, {"a.tga", "b.tga", "c.tga"}),
         ".bv4",
         {{2, TTextureChange::OnlyInCurrent}}},
        {"one texture fewer",
         MakeTextureFile(false, {"a.tga"}),
         ".bv4",
         {{1, TTextureChange::OnlyInStock}}},
        {"paletted and larger",
         MakeTextureFile(true, {"a.tga", "b.tga"}),
         ".bv3",
         {{0, TTextureChange::OtherTexture}, {1, TTextureChange::OtherTexture}}},
    };
    TPodFile before;
    LoadInMemory(stock.content, ".bv4", before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPodFile after;
        LoadInMemory(c.current.content, c.ext, after);
        const TFileDiff diff = DiffPodFiles(before, after);
        ASSERT_EQ(diff.Differences.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_EQ(diff.Differences[k].Index, c.expected[k].first);
            EXPECT_EQ(diff.Differences[k].Change, c.expected[k].second);
            EXPECT_EQ(diff.Differences[k].ChangedPixels, 0);
        }
    }
    EXPECT_EQ(TextureShapeText(before.Textures[0]), "128x128 RGB565, 1 rectangle");
}

TEST(TextureDiff, BytesOutsideTheContentAreUnreadableNotRead) {
    // The scan does not check where pixels lie: a texture whose pixels run past the end of one
    // file is reported, and neither file is read outside its content.
    const Versions v(false, [](TextureFile&) {});
    TPodFile cut;
    LoadInMemory(v.layout.content, ".bv4", cut);
    cut.Stream.SetSize(static_cast<int32_t>(v.layout.pixData[2] + 100));
    const TFileDiff diff = DiffPodFiles(v.stock, cut);
    ASSERT_EQ(diff.Differences.size(), 1u);
    EXPECT_EQ(diff.Differences[0].Index, 2u);
    EXPECT_EQ(diff.Differences[0].Change, TTextureChange::Unreadable);
    EXPECT_THROW(DifferencePicture(v.stock, cut, 2), EStreamError);
}

TEST(TextureDiff, DifferencePictureShowsChangedPixelsAndFadesTheRest) {
    // Direct colour: pixel 5 of texture 1 becomes pure red.
    const Versions direct(false, [](TextureFile& f) {
        f.content[f.pixData[1] + 10] = 0x00;
        f.content[f.pixData[1] + 11] = 0xF8;
    });
    const TDiffPicture picture = DifferencePicture(direct.stock, direct.current, 1);
    EXPECT_EQ(picture.Width, 128);
    EXPECT_EQ(picture.Height, 128);
    ASSERT_EQ(picture.Pixels.size(), 2u * 128 * 128);
    EXPECT_EQ(WordAt(picture.Pixels, 10), 0xF800);
    // Every other pixel is a light grey: equal channels, at least 176 in 8 bits.
    for (size_t i : {size_t{0}, size_t{4}, size_t{6}, size_t{128 * 128 - 1}}) {
        const uint16_t w = WordAt(picture.Pixels, 2 * i);
        EXPECT_EQ(w >> 11, (w >> 6) & 0x1F) << i;
        EXPECT_EQ(w >> 11, w & 0x1F) << i;
        EXPECT_GE((w >> 11) << 3, 176) << i;
    }
    // Paletted: a changed index shows in the colour of its new entry.
    const Versions paletted(true, [](TextureFile& f) { f.content[f.pixData[0]] = 200; });
    const TDiffPicture p = DifferencePicture(paletted.stock, paletted.current, 0);
    ASSERT_EQ(p.Pixels.size(), 2u * 256 * 256);
    const uint16_t entry200 = ((200 >> 3) << 11) | ((55 >> 2) << 5) | (100 >> 3);
    EXPECT_EQ(WordAt(p.Pixels, 0), entry200);
    EXPECT_NE(WordAt(p.Pixels, 2), entry200);

    const Versions renamed(false, [](TextureFile&) {}, {"a.tga"});
    TPodFile other;
    LoadInMemory(MakeTextureFile(false, {"z.tga"}).content, ".bv4", other);
    EXPECT_THROW(DifferencePicture(renamed.stock, other, 0), EStreamError);
}

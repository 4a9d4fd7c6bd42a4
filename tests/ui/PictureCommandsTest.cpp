// Export and Import through the picture dialogs: files written, content patched in place.

#include <QImage>
#include <QPushButton>

#include <algorithm>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "support/ImageFiles.h"

namespace {

// The image file of RGB565 pixels (side x side), built from the layouts apart from the
// converters: what Export must write, and files for Import to read.
std::vector<uint8_t> DirectImage(const std::vector<uint8_t>& pixels, bool bmp, int side = 256) {
    // One side serves as width and height, so pixels must hold side x side x 2 bytes: 131072 for
    // the default 256, 32768 for the 128 that the wrong-size case passes.
    return bmp ? fixtures::TrueColourBmp(pixels, side, side)
               : fixtures::TrueColourTga(pixels, side, side);
}

// Fixed at 256 x 256, unlike DirectImage: pixels holds 65536 one-byte indices, which is what
// Pal8Bands makes by default, and palette 256 entries of three bytes.
std::vector<uint8_t> PalettedImage(const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette, bool bmp) {
    return bmp ? fixtures::ColourMappedBmp(pixels, palette, 256, 256)
               : fixtures::ColourMappedTga(pixels, palette, 256, 256);
}

// Copies count bytes of the decoded content, starting at offset, into a vector of its own, so the
// result does not change when a later import patches the stream. The caller keeps offset + count
// within Size(); nothing is checked here.
std::vector<uint8_t> ContentBytes(const TPodBdfStream& stream, int32_t offset, int32_t count) {
    return {stream.Memory() + offset, stream.Memory() + offset + count};
}

TEST_F(MainFormTest, ExportWritesTheWholeTextureInTheFormatOfTheChosenEntry) {
    const auto direct = winfix::DirectCircuit();
    const auto paletted = winfix::PalettedCircuit();
    struct Case {
        const char* what;
        const char* file;
        int index;
        bool bmp;
        const char* written; // the name typed is out<index>.bmp
        const char* preset;  // in the type last confirmed
    };
    // The order of the cases matters, because each preset shows the type confirmed by the case
    // before it: the second confirms BMP, so the third is offered track.bl3.0.bmp; the third
    // confirms TGA, so the fourth is offered track.bl3.0.tga.
    for (const Case& c :
         {Case{"direct, TGA entry, .bmp name", "track.bl4", 1, false, "out1.bmp.tga",
               "track.bl4.0.tga"},
          Case{"direct, BMP entry", "track.bl4", 2, true, "out2.bmp", "track.bl4.0.tga"},
          Case{"paletted, TGA entry", "track.bl3", 1, false, "out1.bmp.tga", "track.bl3.0.bmp"},
          Case{"paletted, BMP entry", "track.bl3", 2, true, "out2.bmp", "track.bl3.0.tga"}}) {
        SCOPED_TRACE(c.what);
        const bool isPaletted = QString(c.file).endsWith(".bl3");
        const auto& fixture = isPaletted ? paletted : direct;
        Open(Write(c.file, fixture.file.bytes));
        // A rectangle is selected, not its texture, yet the file expected below holds all 256 x
        // 256 pixels: the export goes by the texture the rectangle belongs to.
        Select(Child(0, 0));

        QString presetName;
        // The typed name ends in .bmp for both entries. With the TGA entry that is the wrong
        // extension, and it is kept with the right one added after it: out1.bmp.tga.
        const QString out = Path(QString("out%1.bmp").arg(c.index));
        // Stands in for the user at the dialog; returning true confirms it. The preset has to be
        // read first, since the lambda then overwrites FileName.
        form->ExpoDialog->Executor = [&](TFileDialog& shown) {
            presetName = shown.FileName;
            shown.ChooseType(c.index);
            shown.FileName = out;
            return true;
        };
        Click(form->ExpoButton);

        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(presetName, c.preset);
        const auto& content = fixture.file.content;
        // 65536 pixels of one byte (an index) or two (RGB565), cut from the fixture's own content
        // and not from the form's, so a loading error cannot cancel out an export error.
        const auto pixels = std::vector<uint8_t>(content.begin() + fixture.pixData[0],
                                                 content.begin() + fixture.pixData[0] +
                                                     (isPaletted ? 1 : 2) * 65536);
        const auto expected =
            isPaletted
                ? PalettedImage(pixels,
                                std::vector<uint8_t>(content.begin() + fixture.palData,
                                                     content.begin() + fixture.palData + 768),
                                c.bmp)
                : DirectImage(pixels, c.bmp);
        EXPECT_EQ(Read(Path(c.written)), expected);
    }
}

// Runs six exports in one session and then lists the folder. A typed extension that matches the
// chosen type in any letter case is kept as typed; another one stays in the name and the type's
// own is added.
TEST_F(MainFormTest, AnExportedFileGetsTheExtensionOfTheChosenType) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Child(0, 0));
    struct Case {
        const char* typed; // empty: the preset name as it stands
        int index;
        const char* written;
    };
    for (const Case& c : {Case{"", 1, "track.bl4.0.tga"}, Case{"", 2, "track.bl4.0.bmp"},
                          Case{"x.BMP", 2, "x.BMP"}, Case{"y.Tga", 1, "y.Tga"},
                          Case{"z.bmp", 1, "z.bmp.tga"}, Case{"w.tga", 2, "w.tga.bmp"}}) {
        SCOPED_TRACE(std::string(c.typed) + " entry " + std::to_string(c.index));
        form->ExpoDialog->Executor = [&](TFileDialog& shown) {
            // The type is chosen before FileName is read, and the second case depends on it: the
            // preset must by then end in .bmp. Left as track.bl4.0.tga it would be treated like
            // w.tga and be written as track.bl4.0.tga.bmp.
            shown.ChooseType(c.index);
            shown.FileName = *c.typed != '\0' ? Path(c.typed) : Path(shown.FileName);
            return true;
        };
        Click(form->ExpoButton);
        const std::vector<uint8_t> file = Read(Path(c.written));
        // An assertion, because the checks below index bytes 0 to 2. A TGA header alone takes 18
        // bytes, so a file with a header and no pixels fails too.
        ASSERT_GT(file.size(), 18u);
        // A bitmap starts with "BM"; our TGA files are uncompressed true colour (type 2).
        EXPECT_EQ(c.index == 2, file[0] == 'B' && file[1] == 'M');
        // In a bitmap, byte 2 is the low byte of the file size, so it could be 2 by chance. With a
        // 54-byte header and 256 x 256 x 3 bytes of pixels the size is 196662 = 0x30036, and the
        // byte is 0x36.
        EXPECT_EQ(c.index == 1, file[2] == 2);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Comparing the whole listing also catches stray files, such as a z.bmp left beside z.bmp.tga:
    // the opened file and one file per case, seven in all.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"track.bl4", "track.bl4.0.bmp", "track.bl4.0.tga", "w.tga.bmp", "x.BMP",
                           "y.Tga", "z.bmp.tga"}));
}

TEST_F(MainFormTest, ThePictureDialogsDefaultExtensionFollowsTheChosenEntry) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Node(0));
    // Collects across all three showings below, so the second comparison repeats the first two
    // entries before the new ones.
    QStringList seen;
    form->ExpoDialog->Executor = [&](TFileDialog& shown) {
        seen << shown.DefaultExt();
        shown.ChooseType(2);
        seen << shown.DefaultExt();
        shown.FileName = Path("typed");
        return true;
    };
    Click(form->ExpoButton);
    EXPECT_EQ(seen, QStringList({"tga", "bmp"}));
    // A name typed without extension got the new one, and the file is a bitmap.
    EXPECT_EQ(Read(Path("typed.bmp")).at(0), 'B');

    // The next showing starts on the entry and extension last confirmed; Import keeps its own.
    form->ExpoDialog->Executor = [&](TFileDialog& shown) {
        seen << shown.DefaultExt() << QString::number(shown.FilterIndex());
        return false;
    };
    Click(form->ExpoButton);
    // Import starts on "All images", which adds no extension to a name typed without one.
    form->ImpoDialog->Executor = [&](TFileDialog& shown) {
        seen << shown.DefaultExt();
        // The entries are numbered differently in the two dialogs: bmp is entry 2 in Export but
        // entry 3 in Import, where "All images" comes first.
        shown.ChooseType(3);
        seen << shown.DefaultExt();
        return false;
    };
    Click(form->ImpoButton);
    EXPECT_EQ(seen, QStringList({"tga", "bmp", "bmp", "2", "", "bmp"}));
    // A cancelled showing forgets the entry picked in it.
    EXPECT_EQ(form->ImpoDialog->FilterIndex(), 0);
}

TEST_F(MainFormTest, ImportPatchesTheContentAndShowsTheTextureAgain) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Child(0, 2));
    // The tint is XORed into every pixel, so the four bands keep their shape but change colour;
    // the top left one goes from 0xF800 to 0xE882.
    const auto newPixels = winfix::Rgb565Bands(256, 0x1082);
    Answer(*form->ImpoDialog, Write("new.bmp", DirectImage(newPixels, true)), 2);

    Click(form->ImpoButton);

    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ContentBytes(form->Document->Content(), fixture.pixData[0], 131072), newPixels);
    // Texture 1 and everything else is untouched.
    EXPECT_EQ(ContentBytes(form->Document->Content(), fixture.pixData[1], 131072),
              std::vector<uint8_t>(fixture.file.content.begin() + fixture.pixData[1],
                                   fixture.file.content.begin() + fixture.pixData[1] + 131072));
    // The texture's details (with the line in plain words) and its new pixels, no outline; the
    // rectangle stays selected.
    EXPECT_EQ(MemoLines().size(), 7);
    EXPECT_EQ(MemoLines()[1], "  Width  : $00000100");
    EXPECT_EQ(form->RectImage->Picture(), nullptr);
    EXPECT_EQ(form->TexsTreeView->Selected(), Child(0, 2));
    EXPECT_EQ(ShownTexture(256).pixel(10, 10), Rgb565Colour(0xF800 ^ 0x1082));
    EXPECT_EQ(Enabled(), "11111");

    // Dump writes the content as it now is.
    Answer(*form->DumpDialog, Path("after.dmp"));
    // Runs after the import on purpose: a dump taken from the file on disk or from a copy made at
    // loading would still hold the old pixels.
    Click(form->DumpButton);
    EXPECT_EQ(Read(Path("after.dmp")),
              ContentBytes(form->Document->Content(), 0, form->Document->Content().Size()));
}

// Sends texture 1 out and back through each of the three formats, for both kinds of file. Direct
// colour must survive being widened to 8 bits a channel and packed again, paletted textures must
// return both indices and colours, and the comparison spans the whole content, so a write at a
// wrong offset shows as well.
TEST_F(MainFormTest, ExportThenImportLeavesTheContentAsItWas) {
    for (const char* name : {"track.bl4", "track.bl3"}) {
        for (int index : {1, 2, 3}) {
            SCOPED_TRACE(std::string(name) + " entry " + std::to_string(index));
            const auto fixture = QString(name).endsWith(".bl3") ? winfix::PalettedCircuit()
                                                                : winfix::DirectCircuit();
            Open(Write(name, fixture.file.bytes));
            Select(Node(1));
            Answer(*form->ExpoDialog, Path("round"), index);
            Click(form->ExpoButton);
            // "round" is typed without an extension, so the file's name depends on the entry that
            // was chosen in Export.
            const QString written = Path(index == 3   ? "round.png"
                                         : index == 2 ? "round.bmp"
                                                      : "round.tga");
            Answer(*form->ImpoDialog, written, index);
            Click(form->ImpoButton);
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
            EXPECT_EQ(ContentBytes(form->Document->Content(), 0, form->Document->Content().Size()),
                      fixture.file.content);
        }
    }
}

TEST_F(MainFormTest, PngExportAndImportCarryThePixelsAsQtReadsAndWritesThem) {
    // Direct colour: 8-bit RGB, each pixel the RGB565 colour widened.
    const auto direct = winfix::DirectCircuit();
    Open(Write("track.bl4", direct.file.bytes));
    Select(Node(1));
    Answer(*form->ExpoDialog, Path("direct"), 3);
    Click(form->ExpoButton);
    QImage image(Path("direct.png"), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_FALSE(image.hasAlphaChannel());
    const auto pixels = ContentBytes(form->Document->Content(), direct.pixData[1], 131072);
    // Mismatches are counted and checked once, so a broken conversion reports one number instead
    // of up to 65536 failures.
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Two bytes a pixel in rows of 256, low byte first: pixel (1, 1) is number 257 and
            // starts at byte 514.
            const size_t at = 2 * static_cast<size_t>(y * 256 + x);
            const auto p = static_cast<uint16_t>(pixels[at] | pixels[at + 1] << 8);
            wrong += image.pixel(x, y) != Rgb565Colour(p);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Painted over by Qt and imported: the content holds the new colours.
    image = image.convertToFormat(QImage::Format_RGB888);
    image.fill(QColor(0x10, 0x20, 0x30));
    Answer(*form->ImpoDialog, Write("painted.png", QtPng(image)), 3);
    Click(form->ImpoButton);
    // With the channels cut to their top 5, 6 and 5 bits, (0x10, 0x20, 0x30) becomes 2, 8 and 6,
    // which packs to 0x1106 and is stored as the bytes 06 11.
    const uint16_t painted = Rgb565(QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(ContentBytes(form->Document->Content(), direct.pixData[1], 2),
              std::vector<uint8_t>({uint8_t(painted), uint8_t(painted >> 8)}));
    EXPECT_EQ(ShownTexture(256).pixel(200, 200), Rgb565Colour(painted));

    // Paletted: an indexed PNG with the directory's 256 colours and the texture's indices.
    form->OnAskSaveChanges = [](const QString&, bool) { return TSaveChangesAnswer::Discard; };
    const auto paletted = winfix::PalettedCircuit();
    // The import above changed the first document, so opening another file can raise the question
    // about saving; the Discard answer set beforehand lets the load go on.
    Open(Write("track.bl3", paletted.file.bytes));
    Select(Node(0));
    Answer(*form->ExpoDialog, Path("paletted.png"), 3);
    Click(form->ExpoButton);
    image = QImage(Path("paletted.png"), "PNG");
    // An assertion, because colorTable() and pixelIndex() below are meaningful for an indexed
    // image; a PNG expanded to RGB has to stop the test here.
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    const auto palette = winfix::Palette();
    ASSERT_EQ(image.colorTable().size(), 256);
    EXPECT_EQ(image.colorTable()[2], qRgb(palette[6], palette[7], palette[8]));
    // Column 200 lies in the last band: 200 * 4 / 256 = 3, plus 1 gives index 4.
    EXPECT_EQ(image.pixelIndex(200, 5), 4);
    // Qt changes an index and a colour; the import takes both.
    image.setPixel(0, 0, 7);
    // Entry 7 lies outside the 1 to 4 that Pal8Bands draws with, so its new colour belongs to the
    // one edited pixel and disturbs no other.
    image.setColor(7, qRgb(1, 2, 3));
    Answer(*form->ImpoDialog, Write("edited.png", QtPng(image)), 3);
    Click(form->ImpoButton);
    EXPECT_EQ(form->Document->Content().Memory()[paletted.pixData[0]], 7);
    // Entry 7 starts 7 x 3 = 21 bytes into the palette.
    EXPECT_EQ(ContentBytes(form->Document->Content(), paletted.palData + 21, 3),
              std::vector<uint8_t>({1, 2, 3}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Imports into texture 0 and then looks at texture 1. The two share their directory's palette, so
// new colours brought in through one must show in the other, whose indices were not written.
TEST_F(MainFormTest, ImportIntoAPalettedTextureRecoloursItsDirectory) {
    const auto fixture = winfix::PalettedCircuit();
    Open(Write("track.bl3", fixture.file.bytes));
    Select(Node(0));
    const auto palette = winfix::Palette(0x3C);
    Answer(*form->ImpoDialog, Write("new.tga", PalettedImage(winfix::Pal8Bands(), palette, false)),
           1);
    Click(form->ImpoButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    Select(Node(1));
    // Pixel (10, 10) is in the first band, index 1, hence palette bytes 3 to 5. The shade turns
    // (200, 10, 10) into (244, 54, 54).
    EXPECT_EQ(ShownTexture(256).pixel(10, 10), qRgb(palette[3], palette[4], palette[5]));
}

TEST_F(MainFormTest, ImportRefusesAnImageThatDoesNotFitAndChangesNothing) {
    const auto direct = winfix::DirectCircuit();
    const auto paletted = winfix::PalettedCircuit();
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> image;
        int index;
        QString message;
    };
    const Case cases[] = {
        {"wrong size", "track.bl4", DirectImage(winfix::Rgb565Bands(128), false, 128), 1,
         "Unsupported image size (required: 256x256)"},
        {"24-bit image into a paletted texture", "track.bl3",
         DirectImage(winfix::Rgb565Bands(256), false), 1,
         "Unsupported image file (required: Uncompressed PAL888)"},
        {"24-bit bitmap into a paletted texture", "track.bl3",
         DirectImage(winfix::Rgb565Bands(256), true), 2,
         "Unsupported image file (required: Uncompressed PAL8888)"},
        {"RGB PNG into a paletted texture", "track.bl3",
         QtPng(QImage(256, 256, QImage::Format_RGB888)), 3,
         "Unsupported image file (required: 8-bit indexed PNG)"},
        {"PNG of the wrong size", "track.bl4", QtPng(QImage(256, 128, QImage::Format_RGB888)), 3,
         "Unsupported image size (required: 256x256)"},
        {"not a picture",
         "track.bl4",
         {1, 2, 3},
         1,
         "Image file cut short: it ends before its pixels do"},
    };
    // A true-colour image of the right size for a paletted texture shows its refusal in the
    // question that offers a remap; cancelled, it changes nothing either.
    QStringList refusals;
    // The handler keeps a reference to refusals, which therefore has to be declared outside the
    // loop and emptied for each case.
    form->OnAskRemap = [&refusals](const QString&, const QString& refusal) {
        refusals << refusal;
        return TRemapAnswer::Cancel;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& fixture = QString(c.file).endsWith(".bl3") ? paletted : direct;
        // Reopening gives each case the unmodified content, so a wrongly accepted image cannot
        // spoil the cases after it.
        Open(Write(c.file, fixture.file.bytes));
        Select(Child(0, 0));
        errors.clear();
        refusals.clear();
        // The extension .img names no picture format, so the refusals cannot come from the file's
        // name.
        Answer(*form->ImpoDialog, Write("wrong.img", c.image), c.index);
        Click(form->ImpoButton);
        // A refusal may arrive as an error or inside the remap question. Joining both lists
        // demands exactly one message in total, so one shown in both places fails.
        EXPECT_EQ(errors + refusals, QStringList({c.message}));
        EXPECT_EQ(ContentBytes(form->Document->Content(), 0, form->Document->Content().Size()),
                  fixture.file.content);
        // The view stays as it was: the rectangle, its outline.
        EXPECT_EQ(MemoLines()[1].left(9), "  Name  :");
        EXPECT_NE(form->RectImage->Picture(), nullptr);
        EXPECT_EQ(Enabled(), "11111");
    }
}

// Takes one texture through the three answers in turn: Cancel, Nearest and Dither, then Nearest
// again. The handler reads answer by reference, so the test switches behaviour by assigning it
// before the next import.
TEST_F(MainFormTest, ATrueColourImageForAPalettedTextureIsMappedOntoItsPaletteOnRequest) {
    const auto fixture = winfix::PalettedCircuit();
    Open(Write("track.bl3", fixture.file.bytes));
    Select(Node(0));
    QStringList asked;
    TRemapAnswer answer = TRemapAnswer::Cancel;
    form->OnAskRemap = [&](const QString& name, const QString& refusal) {
        asked << name + ": " + refusal;
        return answer;
    };
    const auto importPng = [&](const QImage& image) {
        Answer(*form->ImpoDialog, Write("painted.png", QtPng(image)), 3);
        Click(form->ImpoButton);
    };
    // Reads the index stored in the content, not the pixel on screen: (127, 255) is byte 255 * 256
    // + 127 = 65407 of texture 0.
    const auto index = [&](int x, int y) {
        return form->Document->Content().Memory()[fixture.pixData[0] + y * 256 + x];
    };
    // Left half near entry 1 (200, 10, 10), right half near entry 3 (10, 10, 200).
    QImage halves(256, 256, QImage::Format_RGB888);
    // Each channel is 10 away from entry 1, and the right half equally far from entry 3. No pixel
    // matches a palette colour exactly, so an exact lookup would not pass.
    halves.fill(QColor(190, 20, 20));
    for (int y = 0; y < 256; ++y) {
        for (int x = 128; x < 256; ++x) {
            halves.setPixelColor(x, y, QColor(20, 20, 190));
        }
    }

    // Cancelled: the refusal was shown in the question, and nothing changes.
    importPng(halves);
    EXPECT_EQ(asked,
              QStringList({"track.bl3.0: Unsupported image file (required: 8-bit indexed PNG)"}));
    EXPECT_EQ(ContentBytes(form->Document->Content(), 0, form->Document->Content().Size()),
              fixture.file.content);
    EXPECT_FALSE(form->isWindowModified());

    answer = TRemapAnswer::Nearest;
    importPng(halves);
    EXPECT_EQ(index(0, 0), 1);
    // Columns 127 and 128 are the two sides of the edge between the halves, so a mapping shifted
    // by one column fails here or on the next check.
    EXPECT_EQ(index(127, 255), 1);
    EXPECT_EQ(index(128, 0), 3);
    EXPECT_EQ(index(255, 255), 3);
    // The preview shows the palette's (10, 10, 200), not the imported (20, 20, 190).
    EXPECT_EQ(ShownTexture(256).pixel(200, 9), qRgb(10, 10, 200));
    EXPECT_TRUE(form->isWindowModified());

    // Dithered, a dark olive nearest to black (0) comes out as a mix of entries with the
    // image's mean colour; nearest makes it all black.
    QImage olive(256, 256, QImage::Format_RGB888);
    olive.fill(QColor(60, 60, 3));
    answer = TRemapAnswer::Dither;
    importPng(olive);
    const auto palette = winfix::Palette();
    double red = 0;
    double green = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Sums the colours the chosen indices stand for. A mix can reach the mean: three
            // pixels in ten of entry 4 (200, 200, 10) with the rest black average exactly (60, 60,
            // 3).
            red += palette[3 * index(x, y)];
            green += palette[3 * index(x, y) + 1];
        }
    }
    EXPECT_NEAR(red / 65536, 60, 2);
    EXPECT_NEAR(green / 65536, 60, 2);
    answer = TRemapAnswer::Nearest;
    importPng(olive);
    // Entries 5 to 255 of the test palette are black as well, so expecting 0 also settles ties:
    // among equal colours the lowest index is taken.
    EXPECT_EQ(index(77, 77), 0);
    EXPECT_EQ(std::count(form->Document->Content().Memory() + fixture.pixData[0],
                         form->Document->Content().Memory() + fixture.pixData[0] + 65536, 0),
              65536);

    // The palette, shared with texture 1, is the same throughout; the other texture untouched.
    EXPECT_EQ(ContentBytes(form->Document->Content(), fixture.palData, 768), palette);
    EXPECT_EQ(ContentBytes(form->Document->Content(), fixture.pixData[1], 65536),
              winfix::Pal8Bands());
    // One question per import, two with halves and two with olive. An answer is not remembered,
    // not even when Nearest was given before.
    EXPECT_EQ(asked.size(), 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(MainFormTest, CancellingExportOrImportChangesNothing) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Child(0, 1));
    const QStringList lines = MemoLines();
    Cancel(*form->ExpoDialog);
    Cancel(*form->ImpoDialog);
    Click(form->ExpoButton);
    Click(form->ImpoButton);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(MemoLines(), lines);
    // The opened file alone in the folder shows that the cancelled export left nothing behind, not
    // even an empty file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"track.bl4"}));
    EXPECT_EQ(ContentBytes(form->Document->Content(), 0, form->Document->Content().Size()),
              fixture.file.content);
}

TEST_F(MainFormTest, ExportAndImportWithoutASelectedTextureDoNothing) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    // No dialog shows: the fixture fails the test if one does.
    form->ExpoButtonClick();
    // The handlers are called directly because Qt ignores a click on a disabled button, and both
    // buttons are disabled while no texture is selected. The handlers' own check is what is
    // tested.
    form->ImpoButtonClick();
    // The added node carries the number 7 while the document has textures 0 and 1. Something is
    // now selected, so the handlers must check the number against the document's textures and not
    // just for a selection.
    form->TexsTreeView->AddNodes({{"foreign", 7, {}}});
    Select(Node(2));
    form->ExpoButtonClick();
    form->ImpoButtonClick();
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace

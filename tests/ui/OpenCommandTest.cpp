// The Open command: file report, tree, dialog settings and enabling, on good and bad files.

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QUndoStack>

#include <clocale>
#include <string>

#include "MainFormFixture.h"
#include "WindowFiles.h"

namespace {

// Size in decimal grouped by threes with the system's separator.
QString Grouped(uint32_t size) {
    const QString digits = QString::number(size);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += QLocale::system().groupSeparator();
        }
        grouped += digits[i];
    }
    return grouped;
}

QString Hex(uint32_t value) {
    return QString("%1").arg(value, 8, 16, QChar('0')).toUpper();
}

TEST_F(MainFormTest, OpenShowsTheReportTreeAndEnablesDumpAndSave) {
    const auto fixture = winfix::DirectCircuit();
    const QString path = Write("track.bl4", fixture.file.bytes);
    const auto size = static_cast<uint32_t>(fixture.file.content.size());
    ASSERT_GT(size, 1000u);

    Open(path, 2);

    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(MemoLines(),
              QStringList({"", "  XorKey     : $00004B21", "  BlockLength: $00001000",
                           "  Size       : $" + Hex(size) + " (" + Grouped(size) + " Bytes)", "",
                           "  Typ: Circuit", "  Ver: 4", "  Ext: '.bl4'", "  Key: $00004B21",
                           "  Len: $00001000"}));
    ASSERT_EQ(form->TexsTreeView->NodeCount(), 2);
    EXPECT_EQ(TTreeView::NodeText(Node(0)), "track.bl4.0");
    EXPECT_EQ(TTreeView::NodeText(Node(1)), "track.bl4.1");
    ASSERT_EQ(form->TexsTreeView->model()->rowCount(Node(0)), 3);
    EXPECT_EQ(form->TexsTreeView->model()->rowCount(Node(1)), 0);
    EXPECT_EQ(TTreeView::NodeText(Child(0, 0)), "brick.tga");
    EXPECT_EQ(TTreeView::NodeText(Child(0, 1)), "wall.tga");
    EXPECT_EQ(TTreeView::NodeText(Child(0, 2)), "wall.tga");
    for (const QModelIndex& node : {Node(0), Child(0, 0), Child(0, 1), Child(0, 2)}) {
        EXPECT_EQ(TTreeView::NodeData(node), 0);
    }
    EXPECT_EQ(TTreeView::NodeData(Node(1)), 1);
    EXPECT_EQ(Enabled(), "11100");
    EXPECT_TRUE(form->TexsTreeView->updatesEnabled());

    // The other dialogs now name the opened file and its folder.
    const QString folder = dir.path() + "/";
    EXPECT_EQ(form->OpenEdit->text(), "track.bl4");
    EXPECT_EQ(form->OpenEdit->toolTip(), path);
    EXPECT_EQ(form->DumpDialog->FileName, "track.bl4.dmp");
    EXPECT_EQ(form->SaveDialog->FileName, "track.bl4");
    EXPECT_EQ(form->SaveDialog->FilterIndex(), 2);
    EXPECT_EQ(form->OpenDialog->FilterIndex(), 2);
    for (TFileDialog* dialog :
         std::initializer_list<TFileDialog*>{form->DumpDialog.get(), form->SaveDialog.get(),
                                             form->ImpoDialog.get(), form->ExpoDialog.get()}) {
        EXPECT_EQ(dialog->InitialDir, folder);
    }
}

TEST_F(MainFormTest, SaveIsOfferedForBlockedFilesWithA16BitKeyOnly) {
    struct Case {
        const char* name;
        uint32_t key;
        uint32_t blockLength;
        const char* enabled;
        const char* typeLine;
        int lines; // 12 with the warning of a file unlike its kind
    };
    for (const Case& c : {Case{"blocked.bl4", 0x4B21, 128, "11100", "  Typ: Circuit", 12},
                          Case{"chained.bl8", 0x7A64, 0x900, "11100", "  Typ: Circuit", 10},
                          Case{"unblocked.bl4", 0x4B21, 0, "11000", "  Typ: Circuit", 12},
                          Case{"widekey.bv4", 0x12345, 128, "11000", "  Typ: Voiture", 12},
                          Case{"track.bak", 0x4B21, 128, "11100", "  Typ: Unknown", 10}}) {
        SCOPED_TRACE(c.name);
        Open(Write(c.name, winfix::DirectCircuit(c.key, c.blockLength).file.bytes));
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(form->Document->Content().XorKey, c.key);
        EXPECT_EQ(form->Document->Content().BlockLength, static_cast<int32_t>(c.blockLength));
        EXPECT_EQ(Enabled(), c.enabled);
        ASSERT_EQ(MemoLines().size(), c.lines);
        EXPECT_EQ(MemoLines()[5], c.typeLine);
    }
    // The kind row of an unknown extension is the default row.
    EXPECT_EQ(MemoLines().mid(6),
              QStringList({"  Ver: 0", "  Ext: '.*'", "  Key: $00000000", "  Len: $00000000"}));
}

TEST_F(MainFormTest, CancellingOpenKeepsTheOpenFile) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Child(0, 0));
    const QStringList lines = MemoLines();
    Cancel(*form->OpenDialog);
    Click(form->OpenButton);
    EXPECT_EQ(MemoLines(), lines);
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 2);
    EXPECT_NE(form->ViewImage->Picture(), nullptr);
    EXPECT_EQ(Enabled(), "11111");
    EXPECT_EQ(form->OpenEdit->text(), "track.bl4");
}

TEST_F(MainFormTest, AFailedLoadAfterAGoodOneLeavesOnlyOpen) {
    struct Case {
        const char* name;
        bool present;
        QString message;
    };
    auto damaged = winfix::DirectCircuit().file.bytes;
    damaged[2 * 0x1000 * 4 - 4] ^= 1; // the checksum of block 2
    const QString bad = Path("bad.bl4");
    // (A file that cannot be opened at all leaves the window as it was: WindowFaultTest.)
    for (const Case& c :
         {Case{"checksum", true, "Checksum error while loading file \"" + bad + "\""}}) {
        SCOPED_TRACE(c.name);
        errors.clear();
        QFile::remove(bad);
        if (c.present) {
            Write("bad.bl4", damaged);
        }
        Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
        Select(Child(0, 1));
        ASSERT_EQ(Enabled(), "11111");

        Open(bad);

        EXPECT_EQ(errors, QStringList({c.message}));
        EXPECT_EQ(Enabled(), "10000");
        EXPECT_TRUE(MemoLines().isEmpty());
        EXPECT_EQ(form->TexsTreeView->NodeCount(), 0);
        EXPECT_TRUE(form->TexsTreeView->updatesEnabled());
        EXPECT_TRUE(form->Document->Textures().empty());
        EXPECT_EQ(form->ViewImage->Picture(), nullptr);
        EXPECT_EQ(form->RectImage->Picture(), nullptr);
        EXPECT_EQ(form->OpenEdit->text(), "bad.bl4");
        EXPECT_EQ(form->DumpDialog->FileName, "bad.bl4.dmp");
    }
}

TEST_F(MainFormTest, AScanErrorKeepsTheReportAndAllowsDumpButShowsNoTree) {
    fixtures::Content content = winfix::CircuitContent();
    content.Directory({{{"first.tga", 0, 0, 255, 255}}});
    content.Append(winfix::Rgb565Bands(256));
    // A second directory whose second texture has a negative rectangle count.
    content.Word(2).Word(0).Word(1).Record({"bad.tga", 0, 0, 255, 255}).Word(0xFFFFFFFF);
    Open(Write(
        "broken.bl4",
        fixtures::EncodePbdf(content.Bytes(), winfix::CircuitKey, winfix::CircuitBlock).bytes));

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(MemoLines().size(), 10);
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 0);
    EXPECT_TRUE(form->TexsTreeView->updatesEnabled());
    EXPECT_EQ(Enabled(), "11100");
}

TEST_F(MainFormTest, OpeningTheSameFileTwiceGivesTheSameReportAndTree) {
    const QString path = Write("track.bl3", winfix::PalettedCircuit().file.bytes);
    Open(path);
    const QStringList lines = MemoLines();
    Select(Node(1));
    Open(path);
    EXPECT_EQ(MemoLines(), lines);
    ASSERT_EQ(form->TexsTreeView->NodeCount(), 2);
    EXPECT_EQ(TTreeView::NodeText(Node(1)), "track.bl3.1");
    EXPECT_EQ(TTreeView::NodeText(Child(1, 0)), "road.bmp");
    EXPECT_FALSE(form->TexsTreeView->Selected().isValid());
    EXPECT_EQ(Enabled(), "11100");
}

// A user whose locale groups thousands with a dot. The system locale is read once per process,
// so this suite runs in a ctest entry of its own under LC_ALL=de_DE.UTF-8.
class GermanLocaleTest : public MainFormTest {};

TEST_F(GermanLocaleTest, TheReportGroupsTheSizeWithTheLocalesSeparator) {
    if (qEnvironmentVariable("LC_ALL") != "de_DE.UTF-8") {
        GTEST_SKIP() << "runs in its own ctest entry, under LC_ALL=de_DE.UTF-8";
    }
    if (std::string(std::setlocale(LC_NUMERIC, nullptr)) != "de_DE.UTF-8") {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup installs it)";
    }
    const auto fixture = winfix::DirectCircuit();
    const auto size = static_cast<uint32_t>(fixture.file.content.size());
    ASSERT_EQ(size, 278460u);
    Open(Write("track.bl4", fixture.file.bytes));
    ASSERT_EQ(MemoLines().size(), 10);
    EXPECT_EQ(MemoLines()[3], "  Size       : $00043FBC (278.460 Bytes)");
}

} // namespace

// A file that does not look like the kind its extension names (here the first block's checksum
// with one bit flipped, so that it loads without blocks) opens as ever, and says so after the
// report; a file of its kind gets no such line.
TEST_F(MainFormTest, AFileThatDoesNotLookLikeItsKindSaysSoAfterTheReport) {
    auto flipped = winfix::DirectCircuit().file.bytes;
    flipped[4 * winfix::CircuitBlock - 4] ^= 0x10;
    Open(Write("demo.bl4", flipped));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "demo.bl4 does not look like a Circuit file: expected key $4B21 in "
                         "blocks of $1000 words, found key $4B21 without blocks; the checksum of "
                         "its first block does not match, the likely cause");
    EXPECT_EQ(Enabled(), "11000"); // dumped as ever; no blocks, so no Save
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    EXPECT_EQ(MemoLines().size(), 10);
}

// A second directory found inside the first texture's pixels: the report says which textures
// share bytes, and an import that would change one through the other is refused, naming both.
TEST_F(MainFormTest, TexturesThatShareBytesAreReportedAndNotImportedThrough) {
    fixtures::Content content = winfix::CircuitContent();
    content.Directory({{{"outer.tga", 0, 0, 255, 255}}});
    content.Fill(1000, 0x11);
    content.Directory({{{"inner.tga", 0, 0, 255, 255}}}); // 128 x 128: the second hit
    content.Append(winfix::Rgb565Bands(256));
    const QString path = Write(
        "nested.bl4",
        fixtures::EncodePbdf(content.Bytes(), winfix::CircuitKey, winfix::CircuitBlock).bytes);
    Open(path);
    ASSERT_EQ(form->TexsTreeView->NodeCount(), 2);
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[11], "2 textures share bytes with another (nested.bl4.0, nested.bl4.1): an "
                         "import into one would change the other, and is refused");
    // An edited image of texture 1: refused, and the file stays as it is.
    Select(Node(1));
    const QString image = Path("inner.tga");
    Answer(*form->ExpoDialog, image);
    Click(form->ExpoButton);
    auto bytes = Read(image);
    bytes[18] ^= 0xF8;
    Write("inner.tga", bytes);
    errors.clear();
    Answer(*form->ImpoDialog, image);
    Click(form->ImpoButton);
    EXPECT_EQ(errors, QStringList({"Cannot import into texture 1: it shares bytes with texture 0, "
                                   "which the import would change too"}));
    EXPECT_FALSE(form->Document->UndoStack()->canUndo());
}

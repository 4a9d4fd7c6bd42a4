// Undo and redo of the changes to the content: each import is one step that puts back exactly
// the bytes it replaced (the shared palette too) and shows them, each change a single write;
// the modified mark follows the stack's clean state across a Save; the texture's menu names
// the steps; Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y reach them from anywhere in the window.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

#include <functional>
#include <utility>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "support/ImageFiles.h"

namespace {

class UndoTest : public MainFormTest {
protected:
    std::vector<uint8_t> Content() const {
        return {form->Document->Content().Memory(),
                form->Document->Content().Memory() + form->Document->Content().Size()};
    }

    // Imports a 24-bit TGA of RGB565 pixels into texture 0, through its node.
    void ImportDirect(const QString& name, const std::vector<uint8_t>& pixels) {
        Select(Node(0));
        Answer(*form->ImpoDialog, Write(name, fixtures::TrueColourTga(pixels, 256, 256)), 1);
        Click(form->ImpoButton);
    }

    const winfix::TextureFile direct = winfix::DirectCircuit();
};

TEST_F(UndoTest, UndoAndRedoPutBackTheBytesOfEachImportExactly) {
    Open(Write("track.bl4", direct.file.bytes));
    Activate();
    const std::vector<uint8_t> loaded = Content();
    ImportDirect("a.tga", winfix::Rgb565Bands(256, 0x1082));
    const std::vector<uint8_t> afterA = Content();
    ImportDirect("b.tga", winfix::Rgb565Bands(256, 0x2104));
    const std::vector<uint8_t> afterB = Content();
    ASSERT_NE(afterA, loaded);
    ASSERT_NE(afterB, afterA);
    // An import of the texture's own bytes is no step.
    ImportDirect("same.tga", winfix::Rgb565Bands(256, 0x2104));
    EXPECT_EQ(form->Document->UndoStack()->count(), 2);

    struct Step {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        const std::vector<uint8_t>& content;
        bool modified;
    };
    const Step steps[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, afterA, true},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, loaded, false},
        {"Ctrl+Z with nothing to undo", Qt::Key_Z, Qt::ControlModifier, loaded, false},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, afterA, true},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, afterB, true},
        {"Ctrl+Y with nothing to redo", Qt::Key_Y, Qt::ControlModifier, afterB, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        Key(step.key, step.modifiers);
        EXPECT_EQ(Content(), step.content);
        EXPECT_EQ(form->isWindowModified(), step.modified);
        // The shown texture follows, the node still selected.
        const uint8_t* shown = step.content.data() + direct.pixData[0];
        EXPECT_EQ(ShownTexture(256).pixel(3, 3),
                  Rgb565Colour(static_cast<uint16_t>(shown[2 * (3 * 256 + 3)] |
                                                     shown[2 * (3 * 256 + 3) + 1] << 8)));
        EXPECT_EQ(form->TexsTreeView->Selected(), Node(0));
    }
    // A new import after an undo drops the steps that could be redone.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ImportDirect("c.tga", winfix::Rgb565Bands(256, 0x0841));
    EXPECT_FALSE(form->Document->UndoStack()->canRedo());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Content(), afterA);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(UndoTest, TheMarkFollowsTheSavedStateAndOpeningAFileStartsAnew) {
    const QString path = Write("track.bl4", direct.file.bytes);
    Open(path);
    ImportDirect("a.tga", winfix::Rgb565Bands(256, 0x1082));
    Answer(*form->SaveDialog, path);
    Click(form->SaveButton);
    const std::vector<uint8_t> saved = Read(path);
    EXPECT_FALSE(form->isWindowModified());

    // Undone past the save and redone back to it: marked, then not; the question follows.
    QStringList asked;
    form->OnAskSaveChanges = [&asked](const QString& name, bool) {
        asked << name;
        return TSaveChangesAnswer::Cancel;
    };
    form->UndoClick();
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_EQ(Content(), direct.file.content);
    form->close();
    EXPECT_EQ(asked, QStringList({"track.bl4"}));
    EXPECT_TRUE(form->isVisible());
    form->RedoClick();
    EXPECT_FALSE(form->isWindowModified());

    // A change after the save, undone: back at the saved state, nothing to ask.
    ImportDirect("b.tga", winfix::Rgb565Bands(256, 0x2104));
    EXPECT_TRUE(form->isWindowModified());
    form->UndoClick();
    EXPECT_FALSE(form->isWindowModified());
    Answer(*form->SaveDialog, path);
    Click(form->SaveButton);
    EXPECT_EQ(Read(path), saved);

    // Opening a file, this one again, leaves nothing to undo or redo.
    form->UndoClick();
    ASSERT_TRUE(form->Document->UndoStack()->canRedo());
    asked.clear();
    form->OnAskSaveChanges = [&asked](const QString& name, bool) {
        asked << name;
        return TSaveChangesAnswer::Discard;
    };
    Open(path);
    EXPECT_EQ(asked, QStringList({"track.bl4"}));
    EXPECT_EQ(form->Document->UndoStack()->count(), 0);
    EXPECT_FALSE(form->isWindowModified());
    const std::vector<uint8_t> opened = Content();
    form->UndoClick();
    EXPECT_EQ(Content(), opened);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    form->close();
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(UndoTest, UndoPutsBackTheSharedPaletteForEveryTextureOfTheDirectory) {
    const auto paletted = winfix::PalettedCircuit();
    Open(Write("track.bl3", paletted.file.bytes));
    const auto oldPalette = winfix::Palette();
    const auto newPalette = winfix::Palette(0x3C);
    Select(Node(0));
    std::vector<uint8_t> pixels = winfix::Pal8Bands();
    pixels[0] = 4;
    Answer(*form->ImpoDialog,
           Write("new.tga", fixtures::ColourMappedTga(pixels, newPalette, 256, 256)), 1);
    Click(form->ImpoButton);
    // Texture 1 shows the new palette; undone while it is shown, it shows the old one again.
    Select(Node(1));
    const auto colour = [](const std::vector<uint8_t>& palette, int index) {
        return qRgb(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
    };
    EXPECT_EQ(ShownTexture(256).pixel(10, 10), colour(newPalette, 1));
    form->UndoClick();
    EXPECT_EQ(Content(), paletted.file.content);
    EXPECT_EQ(ShownTexture(256).pixel(10, 10), colour(oldPalette, 1));
    form->RedoClick();
    EXPECT_EQ(ShownTexture(256).pixel(10, 10), colour(newPalette, 1));
    EXPECT_EQ(form->Document->Content().Memory()[paletted.pixData[0]], 4);
    EXPECT_TRUE(std::equal(newPalette.begin(), newPalette.end(),
                           form->Document->Content().Memory() + paletted.palData));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(UndoTest, EachChangeWritesTheTexturesBytesOnceThroughItsStep) {
    // The document signals each write of a texture's bytes: an import must be one write (its
    // step's first redo), as must each undo and redo; an import that changes nothing, none.
    const auto paletted = winfix::PalettedCircuit();
    Open(Write("track.bl3", paletted.file.bytes));
    using Writes = std::vector<std::pair<int, bool>>; // texture, palette changed
    Writes writes;
    QObject::connect(
        form->Document, &TPodDocument::TextureChanged, form.get(),
        [&writes](int texture, bool palette) { writes.emplace_back(texture, palette); });
    std::vector<uint8_t> pixels = winfix::Pal8Bands();
    pixels[0] = 4;
    const auto import = [&](int texture, const std::vector<uint8_t>& palette) {
        Select(Node(texture));
        Answer(*form->ImpoDialog,
               Write("new.tga", fixtures::ColourMappedTga(pixels, palette, 256, 256)), 1);
        Click(form->ImpoButton);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        Writes writes;
    };
    const Step steps[] = {
        {"an import with a new palette", [&] { import(0, winfix::Palette(0x3C)); }, {{0, true}}},
        {"an import with the same palette",
         [&] { import(1, winfix::Palette(0x3C)); },
         {{1, false}}},
        {"an import of the texture's own bytes", [&] { import(1, winfix::Palette(0x3C)); }, {}},
        {"undo", [&] { form->UndoClick(); }, {{1, false}}},
        {"undo", [&] { form->UndoClick(); }, {{0, true}}},
        {"redo", [&] { form->RedoClick(); }, {{0, true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        writes.clear();
        step.run();
        EXPECT_EQ(writes, step.writes);
    }
    EXPECT_EQ(form->Document->UndoStack()->count(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(UndoTest, TheTexturesMenuNamesTheStepsToUndoAndRedo) {
    Open(Write("track&co.bl4", direct.file.bytes));
    EXPECT_EQ(form->UndoAction->text(), "&Undo");
    EXPECT_FALSE(form->UndoAction->isEnabled());
    EXPECT_FALSE(form->RedoAction->isEnabled());
    EXPECT_EQ(form->UndoAction->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(form->RedoAction->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_EQ(form->TextureMenu->actions().value(0), form->UndoAction);

    ImportDirect("a.tga", winfix::Rgb565Bands(256, 0x1082));
    // The node's text, its ampersand shown as one.
    EXPECT_EQ(form->Document->UndoStack()->undoText(), "Import track&co.bl4.0");
    EXPECT_EQ(form->UndoAction->text(), "&Undo Import track&&co.bl4.0");
    EXPECT_TRUE(form->UndoAction->isEnabled());
    form->UndoAction->trigger();
    EXPECT_EQ(Content(), direct.file.content);
    EXPECT_EQ(form->UndoAction->text(), "&Undo");
    EXPECT_FALSE(form->UndoAction->isEnabled());
    EXPECT_EQ(form->RedoAction->text(), "&Redo Import track&&co.bl4.0");
    form->RedoAction->trigger();
    EXPECT_NE(Content(), direct.file.content);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

} // namespace

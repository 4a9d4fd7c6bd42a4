// The window's mod pack commands as a player and a modder use them: a pack made in the window
// from an edited copy of the demo files applies to a fresh copy and comes off byte for byte; a
// pack that cannot apply says why and writes nothing; the open document's unsaved changes are
// never written over; the open file shows the pack's textures once it is applied or removed.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <filesystem>
#include <map>

#include "MainFormFixture.h"
#include "mods/ModPacks.h"
#include "platform/MemoryStream.h"
#include "support/GameFolder.h"
#include "ui/FileDialogs.h"
#include "ui/ModPackCommands.h"
#include "ui/ModPackDialogs.h"

namespace fs = std::filesystem;

namespace {

using FileBytes = std::map<std::string, std::vector<uint8_t>>;

// The data files under root by relative path: the journal and backups left out.
FileBytes DataFiles(const QString& root) {
    FileBytes files;
    const fs::path base = QFile::encodeName(root).toStdString();
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        // Names are relative to root and use forward slashes on every platform, so maps taken from
        // two different folders compare equal when their files do, and the prefix test below works
        // everywhere. Only a .velvane folder directly under root is left out: "data/.velvane/x"
        // would be kept.
        const std::string name = entry.path().lexically_relative(base).generic_string();
        if (entry.is_regular_file() && !name.starts_with(".velvane/") && !name.ends_with(".bak")) {
            // The whole content goes into the map, so comparing two maps finds changed bytes as
            // well as files added or lost.
            files[name] = fixtures::ReadFile(entry.path().string());
        }
    }
    return files;
}

// The bytes of texture index as the document holds them.
TTextureBytes DocumentTexture(TPodDocument& document, int index) {
    return ReadTextureBytes(document.Content(), document.Texture(index));
}

// Each question the commands may ask goes through a hook, and by default each hook fails the test.
// A test therefore installs an answer for just the questions it expects, and an unexpected one
// shows up as a failure instead of a dialog waiting for a user.
class ModPackCommandsTest : public MainFormTest {
protected:
    // The base set-up has to run first, as it provides the form that packs is taken from. In a
    // build without mod packs, GTEST_SKIP leaves this method at once and the test body is not run,
    // so packs stays null without being used.
    void SetUp() override {
        MainFormTest::SetUp();
        if (!ModPacksAvailable()) {
            GTEST_SKIP() << "built without mod packs";
        }
        packs = form->ModPacks;
        Unanswered(*packs->PackDialog);
        packs->OnChooseFolder = [](const QString&, const QString&) {
            ADD_FAILURE() << "asked for a folder";
            return QString();
        };
        // The hooks that return a value use ADD_FAILURE, which records the failure and goes on;
        // the ASSERT macros return without a value and would not compile here. Returning false
        // declines, so the command is not confirmed after an unexpected question.
        packs->OnConfirmApply = [](TApplyPackDialog&) {
            ADD_FAILURE() << "asked to apply a pack";
            return false;
        };
        packs->OnShowModPacks = [](TModPacksDialog&) { ADD_FAILURE() << "showed the packs"; };
        packs->OnAskCreatePack = [](TCreatePackDialog&) {
            ADD_FAILURE() << "asked to create a pack";
            return false;
        };
        packs->OnAskQuestion = [](const QString& text) {
            ADD_FAILURE() << "asked " << text.toStdString();
            return false;
        };
    }

    fs::path FsPath(const QString& name) const {
        return QFile::encodeName(Path(name)).toStdString();
    }

    // Writes the stock game under dir/name.
    QString StockGame(const QString& name) {
        fixtures::GameFolder().WriteTo(FsPath(name));
        return Path(name);
    }

    // A pack (dir/name.zip) of the stock game with edit applied, made by the core.
    QString MakePack(const QString& name, const std::function<void(fixtures::GameFolder&)>& edit) {
        // The stock folder has one fixed name, so a test that makes two packs writes the same
        // files there twice. The edited copy is named after the pack, which keeps the edits of one
        // pack out of the other.
        const QString stock = StockGame(QStringLiteral("stock"));
        fixtures::GameFolder edited;
        edit(edited);
        edited.WriteTo(FsPath(QStringLiteral("modder-") + name));
        const QString pack = Path(name + QStringLiteral(".zip"));
        // The pack's own name is the file name without ".zip": a pack made as "walls" is the one
        // the window's messages call "walls". The other two texts are left empty.
        CreateModPack(pack.toStdString(), Path(QStringLiteral("modder-") + name).toStdString(),
                      stock.toStdString(), {name.toStdString(), "", ""});
        return pack;
    }

    // Runs Apply Mod Pack on pack and game; answer sees the dialog and says whether to apply.
    void Apply(const QString& pack, const QString& game,
               const std::function<bool(TApplyPackDialog&)>& answer) {
        // The answers must be in place before the action is triggered, because the whole command,
        // its dialog included, runs inside trigger().
        Answer(*packs->PackDialog, pack);
        packs->OnChooseFolder = [game](const QString&, const QString&) { return game; };
        bool shown = false;
        // Records that the dialog came up, since a command that stopped earlier would otherwise
        // skip every expectation in answer without failing the test.
        packs->OnConfirmApply = [&](TApplyPackDialog& dialog) {
            shown = true;
            return answer(dialog);
        };
        packs->ApplyModPackAction->trigger();
        EXPECT_TRUE(shown) << "the pack's dialog was not shown";
        // The confirm hook refers to shown and answer, which end with this call, so it has to be
        // replaced before returning. It also makes a later unexpected dialog fail the test again.
        SetUp_Unanswered();
    }

    // Runs Mod Packs on game and removes the pack on row row.
    void Remove(const QString& game, int row) {
        packs->OnChooseFolder = [game](const QString&, const QString&) { return game; };
        // The dialog is usable only while this hook runs, so the removal is done from inside it. A
        // failed ASSERT leaves the hook alone, not the test; the lambda returns nothing, which is
        // what allows ASSERT here.
        packs->OnShowModPacks = [row](TModPacksDialog& dialog) {
            ASSERT_GT(dialog.Packs->topLevelItemCount(), row);
            // The row must be current before the button is checked: removal works on the selected
            // pack.
            dialog.Packs->setCurrentItem(dialog.Packs->topLevelItem(row));
            ASSERT_TRUE(dialog.RemoveButton->isEnabled());
            dialog.RemoveButton->click();
        };
        packs->ModPacksAction->trigger();
        SetUp_Unanswered();
    }

    // Puts back the failing defaults that Apply and Remove replace. OnAskCreatePack and
    // OnAskQuestion are left as they are, so an answer a test installs for those two stays in
    // force across later Apply and Remove calls.
    void SetUp_Unanswered() {
        Unanswered(*packs->PackDialog);
        packs->OnChooseFolder = [](const QString&, const QString&) {
            ADD_FAILURE() << "asked for a folder";
            return QString();
        };
        packs->OnConfirmApply = [](TApplyPackDialog&) {
            ADD_FAILURE() << "asked to apply a pack";
            return false;
        };
        packs->OnShowModPacks = [](TModPacksDialog&) { ADD_FAILURE() << "showed the packs"; };
    }

    // One text per entry in the dialog's order, joining column 0 (file and texture) with column 3
    // (state), as in "demo_chained.bl8, texture 1: would apply". Columns 1 and 2 hold the
    // pictures, which HasPictures checks.
    static QStringList States(const TApplyPackDialog& dialog) {
        QStringList states;
        for (int i = 0; i < dialog.Entries->topLevelItemCount(); ++i) {
            states.append(dialog.Entries->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                          dialog.Entries->topLevelItem(i)->text(3));
        }
        return states;
    }

    static bool HasPictures(const TApplyPackDialog& dialog, int row) {
        const QTreeWidgetItem* item = dialog.Entries->topLevelItem(row);
        return !item->icon(1).isNull() && !item->icon(2).isNull();
    }

    // Belongs to the form; set in SetUp and not deleted here.
    TModPackCommands* packs = nullptr;
};

// A modder's round trip on a demo file in the window's document: texture index exported as a
// BMP, its first pixel rows changed, imported back and saved (the first save keeps NAME.bak).
void EditLikeAModder(const QString& file, int index) {
    // Uses a document of its own, so the window's open file, selection and undo steps are not
    // touched.
    TPodDocument document;
    document.Load(file);
    TMemoryStream bmp;
    document.Export(index, TImageFormat::Bmp, bmp);
    uint8_t* bytes = bmp.Memory();
    // A BMP header keeps the offset of its pixels at byte 10, low byte first. Three of its four
    // bytes are enough for offsets below 16 MiB: 0x36, 0x04, 0x00 give 0x36 | 0x400 = 1078.
    const uint32_t pixels = bytes[10] | bytes[11] << 8 | bytes[12] << 16;
    for (uint32_t i = 0; i < 768; ++i) {
        // Flips the five high bits and keeps the three low ones, so 0x10 becomes 0xE8. No byte can
        // keep its value, whatever the picture holds. The picture needs at least 768 bytes of
        // pixel data.
        bytes[pixels + i] ^= 0xF8;
    }
    // Back to the header: the export left the position after the last byte it wrote.
    bmp.SetPosition(0);
    // Any other result would mean that there is no edit to save. ASSERT leaves only this helper,
    // so the calling test goes on and has to check the files itself.
    ASSERT_EQ(document.Import(index, TImageFormat::Bmp, bmp), TPodDocument::TImportResult::Changed);
    ASSERT_TRUE(document.Save(file, [](const QString&) { return false; }));
}

} // namespace

TEST_F(ModPackCommandsTest, APackMadeFromEditedDemoFilesAppliesToAFreshCopyAndComesOffByteForByte) {
    // Without the recursive option, fs::copy creates the target folder and copies the files
    // directly inside the source, not its subfolders.
    fs::copy(VELVANE_SAMPLES_DIR, FsPath(QStringLiteral("modder")));
    fs::copy(VELVANE_SAMPLES_DIR, FsPath(QStringLiteral("fresh")));
    const QString modder = Path(QStringLiteral("modder"));
    const QString fresh = Path(QStringLiteral("fresh"));
    EditLikeAModder(modder + QStringLiteral("/demo_circuit.bl4"), 2);
    EditLikeAModder(modder + QStringLiteral("/demo_chained.bl8"), 1);
    const FileBytes original = DataFiles(fresh);
    const FileBytes edited = DataFiles(modder);
    // Guards the rest of the test: with equal maps, the later comparisons would hold even if
    // applying and removing did nothing.
    ASSERT_NE(original, edited);

    // The File menu offers the three commands.
    for (QAction* action :
         {packs->ApplyModPackAction, packs->ModPacksAction, packs->CreateModPackAction}) {
        EXPECT_TRUE(form->FileMenu->actions().contains(action)) << action->text().toStdString();
    }

    // Create Mod Pack: the stock versions are the NAME.bak files the first saves kept.
    const QString pack = Path(QStringLiteral("sunset.zip"));
    packs->OnAskCreatePack = [&](TCreatePackDialog& dialog) {
        dialog.GameFolder->setText(modder);
        // An empty stock folder is a valid choice here, because both edited files have a backup
        // beside them.
        dialog.StockFolder->clear();
        dialog.Name->setText(QStringLiteral("Red sunset"));
        dialog.Author->setText(QStringLiteral("Ann"));
        dialog.PackFile->setText(pack);
        EXPECT_TRUE(dialog.CreateButton->isEnabled()) << dialog.Problem->text().toStdString();
        return true;
    };
    packs->CreateModPackAction->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Must stop the test on failure, as takeFirst on an empty list is not allowed. Taking the
    // message out also leaves the list empty for the next command's message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.takeFirst(),
              QStringLiteral("demo_chained.bl8: texture 1\ndemo_circuit.bl4: texture 2\n\nWrote ") +
                  QDir::toNativeSeparators(pack) +
                  QStringLiteral(": \"Red sunset\", 2 textures from 2 files."));

    // Apply Mod Pack on the fresh copy: both entries would apply, each with its two pictures.
    Apply(pack, fresh, [](TApplyPackDialog& dialog) {
        EXPECT_EQ(States(dialog), QStringList({"demo_chained.bl8, texture 1: would apply",
                                               "demo_circuit.bl4, texture 2: would apply"}));
        EXPECT_TRUE(HasPictures(dialog, 0));
        EXPECT_TRUE(HasPictures(dialog, 1));
        // The box exists only when an entry was changed by another pack; on a fresh copy there is
        // nothing to replace.
        EXPECT_EQ(dialog.ReplaceBox, nullptr);
        EXPECT_TRUE(dialog.ApplyButton->isEnabled()) << dialog.Reason->text().toStdString();
        return true;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(messages.takeFirst(),
              QStringLiteral("Applied \"Red sunset\": 2 textures written in 2 files."));
    // The fresh copy now equals the modder's folder in every data file, not only in the two
    // textures. Backups and the journal may differ, as DataFiles leaves them out.
    EXPECT_EQ(DataFiles(fresh), edited);
    // Asks the core directly, so the result does not rest on the window's own message.
    EXPECT_TRUE(CheckModPack(TPackArchive(pack.toStdString()), fresh.toStdString()).AllApplied());

    // Applied again: the dialog says so and Apply is disabled.
    Apply(pack, fresh, [](TApplyPackDialog& dialog) {
        EXPECT_EQ(States(dialog), QStringList({"demo_chained.bl8, texture 1: applied already",
                                               "demo_circuit.bl4, texture 2: applied already"}));
        EXPECT_FALSE(dialog.ApplyButton->isEnabled());
        EXPECT_EQ(dialog.Reason->text(), QStringLiteral("The pack is applied already."));
        return false;
    });

    // Mod Packs lists it; Remove brings back the originals.
    Remove(fresh, 0);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(messages.takeFirst(), QStringLiteral("Removed \"Red sunset\": 2 textures put back."));
    EXPECT_EQ(DataFiles(fresh), original);
    EXPECT_TRUE(ListModPacks(fresh.toStdString()).Packs.empty());
}

TEST_F(ModPackCommandsTest, APackThatCannotApplyShowsWhyAndWritesNothing) {
    const QString pack = MakePack(QStringLiteral("walls"), [](fixtures::GameFolder& game) {
        game.Edit("data/city.bl4", 1, 0x55);
        game.Edit("cars/car.bv4", 0, 0x55);
    });
    // Another version of the game: the car's texture is not the one the pack was made for.
    fixtures::GameFolder other;
    // The car's texture now differs from both the stock one (0x33 was written over it) and the
    // pack's (0x55), so its entry is neither ready to apply nor applied already. The city file
    // stays stock, which shows that one bad entry holds back the whole pack.
    other.Edit("cars/car.bv4", 0, 0x33);
    other.WriteTo(FsPath(QStringLiteral("other")));
    const QString game = Path(QStringLiteral("other"));
    const FileBytes before = DataFiles(game);

    Apply(pack, game, [](TApplyPackDialog& dialog) {
        EXPECT_EQ(States(dialog),
                  QStringList({"cars/car.bv4, texture 0: not the texture "
                               "this pack was made for (already changed by another mod, or "
                               "another version of the game)",
                               "data/city.bl4, texture 1: would apply"}));
        EXPECT_FALSE(dialog.ApplyButton->isEnabled());
        EXPECT_TRUE(dialog.Reason->text().startsWith(QStringLiteral("1 entry cannot apply")))
            << dialog.Reason->text().toStdString();
        return true; // Apply is disabled: confirming does not write
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(DataFiles(game), before);
    // DataFiles skips the journal folder and the backups, so the comparison above would not notice
    // them; they are checked by name.
    EXPECT_FALSE(Exists(game + QStringLiteral("/.velvane")));
    EXPECT_FALSE(Exists(game + QStringLiteral("/cars/car.bv4.bak")));
}

TEST_F(ModPackCommandsTest, TheOpenFileShowsThePacksTexturesOnceAppliedAndRemoved) {
    const QString pack = MakePack(QStringLiteral("walls"), [](fixtures::GameFolder& game) {
        game.Edit("data/city.bl4", 1, 0x55);
    });
    const QString game = StockGame(QStringLiteral("game"));
    Open(game + QStringLiteral("/data/city.bl4"));
    Select(Node(1));
    const TTextureBytes stock = DocumentTexture(*form->Document, 1);
    // The pack was made from a single edit, so entry 0 is texture 1 of the city file.
    const TTextureBytes brought = TPackArchive(pack.toStdString()).EntryBytes(0);
    const QImage stockShown = ShownTexture(256);

    Apply(pack, game, [](TApplyPackDialog& dialog) { return dialog.ApplyButton->isEnabled(); });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(DocumentTexture(*form->Document, 1) == brought);
    // Taking in the new texture from disk must not count as an edit by the user, or the next
    // command on this file would be refused for unsaved changes.
    EXPECT_FALSE(form->Document->IsModified());
    // The same node is selected, and the preview shows the new texture.
    EXPECT_EQ(form->TexsTreeView->Selected(), Node(1));
    EXPECT_NE(ShownTexture(256), stockShown);

    Remove(game, 0);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(DocumentTexture(*form->Document, 1) == stock);
    EXPECT_EQ(ShownTexture(256), stockShown);
}

TEST_F(ModPackCommandsTest, UnsavedChangesToTheOpenFileAreNeverWrittenOver) {
    const QString pack = MakePack(QStringLiteral("walls"), [](fixtures::GameFolder& game) {
        game.Edit("data/city.bl4", 1, 0x55);
    });
    const QString game = StockGame(QStringLiteral("game"));
    const QString city = game + QStringLiteral("/data/city.bl4");
    // Unsaved changes: texture 0 of the open file imported from texture 1's picture.
    auto changeDocument = [this] {
        // The change is made to texture 0 while the pack brings texture 1, so the refusals below
        // show that the whole file is protected, not just the texture the pack writes. The two
        // pictures must differ, or the import would not report Changed.
        TMemoryStream image;
        form->Document->Export(1, TImageFormat::Bmp, image);
        image.SetPosition(0);
        ASSERT_EQ(form->Document->Import(0, TImageFormat::Bmp, image),
                  TPodDocument::TImportResult::Changed);
    };

    // Apply: refused in its dialog, with the reason, and not written when confirmed anyway.
    Open(city);
    changeDocument();
    // Read from disk, so the unsaved change is not part of it.
    FileBytes before = DataFiles(game);
    Apply(pack, game, [](TApplyPackDialog& dialog) {
        EXPECT_FALSE(dialog.ApplyButton->isEnabled());
        EXPECT_EQ(dialog.Reason->text(),
                  QStringLiteral("city.bl4 has unsaved changes in the window, and the pack "
                                 "\"walls\" changes that file: save or undo the changes first."));
        return true;
    });
    EXPECT_EQ(DataFiles(game), before);
    EXPECT_TRUE(form->Document->IsModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // Remove: applied while the document was unchanged, then changed again; refused.
    form->Document->UndoStack()->undo();
    // The one import is one undo step, so a single undo brings the document back to its saved
    // state and the pack can apply.
    ASSERT_FALSE(form->Document->IsModified());
    Apply(pack, game, [](TApplyPackDialog& dialog) { return dialog.ApplyButton->isEnabled(); });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    changeDocument();
    // Taken again because applying the pack has changed the city file since the first copy.
    before = DataFiles(game);
    Remove(game, 0);
    // Applying gives its refusal inside the dialog and leaves errors empty; removing reports it as
    // an error instead.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.takeFirst(),
              QStringLiteral("city.bl4 has unsaved changes in the window, and the pack \"walls\" "
                             "changes that file: save or undo the changes first. Nothing was "
                             "written."));
    EXPECT_EQ(DataFiles(game), before);
    EXPECT_TRUE(form->Document->IsModified());
    // The refused removal must leave the journal alone too: the pack is still listed and can be
    // removed later.
    EXPECT_EQ(ListModPacks(game.toStdString()).Packs.size(), 1u);
}

TEST_F(ModPackCommandsTest,
       APackOverAnotherPacksTextureAppliesOnlyWhenTickedAndItsRemovalAsksFirst) {
    const QString first = MakePack(QStringLiteral("first"), [](fixtures::GameFolder& game) {
        game.Edit("data/city.bl4", 1, 0x55);
    });
    // Both packs are made from the same stock game and change the same texture to different bytes,
    // so the second finds neither its stock version nor its own once the first is applied.
    const QString second = MakePack(QStringLiteral("second"), [](fixtures::GameFolder& game) {
        game.Edit("data/city.bl4", 1, 0x66);
    });
    const QString game = StockGame(QStringLiteral("game"));
    Apply(first, game, [](TApplyPackDialog& dialog) { return dialog.ApplyButton->isEnabled(); });

    Apply(second, game, [](TApplyPackDialog& dialog) {
        EXPECT_EQ(States(dialog),
                  QStringList({"data/city.bl4, texture 1: changed by the pack \"first\", applied "
                               "before"}));
        EXPECT_FALSE(dialog.ApplyButton->isEnabled());
        EXPECT_FALSE(dialog.Reason->text().isEmpty());
        // The null check comes before the box is used, and returns by hand because ASSERT cannot
        // be used in a lambda that returns bool.
        if (dialog.ReplaceBox == nullptr) {
            ADD_FAILURE() << "no way to apply over the first pack";
            return false;
        }
        dialog.ReplaceBox->setChecked(true);
        EXPECT_TRUE(dialog.ApplyButton->isEnabled()) << dialog.Reason->text().toStdString();
        return true;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The message from applying the first pack is still in the list, so the newest one is taken
    // from the end.
    EXPECT_EQ(messages.takeLast(),
              QStringLiteral("Applied \"second\": 1 texture written in 1 file."));
    EXPECT_TRUE(CheckModPack(TPackArchive(second.toStdString()), game.toStdString()).AllApplied());

    // The first pack's texture was replaced since: removing it names the conflict and asks;
    // declined, nothing is written.
    const FileBytes before = DataFiles(game);
    QString asked;
    packs->OnAskQuestion = [&asked](const QString& text) {
        asked = text;
        return false;
    };
    // Row 0 is the pack applied first, and Remove leaves the question hook above in place.
    Remove(game, 0);
    EXPECT_TRUE(asked.contains(QStringLiteral("data/city.bl4, texture 1"))) << asked.toStdString();
    EXPECT_EQ(messages.takeLast(),
              QStringLiteral("Nothing was written: the pack \"first\" is still applied."));
    EXPECT_EQ(DataFiles(game), before);
    EXPECT_EQ(ListModPacks(game.toStdString()).Packs.size(), 2u);
}

TEST_F(ModPackCommandsTest, CreateModPackSaysWhatIsMissingAndReplacesAPackOnlyWhenAllowed) {
    const QString stock = StockGame(QStringLiteral("stock"));
    fixtures::GameFolder edited;
    edited.Edit("data/city.bl4", 1, 0x55);
    edited.WriteTo(FsPath(QStringLiteral("modder")));
    const QString modder = Path(QStringLiteral("modder"));
    // The old content is three plain bytes and not a pack, so it is easy to tell whether the file
    // was replaced.
    const QString pack = Write(QStringLiteral("walls.zip"), {'o', 'l', 'd'});

    struct Case {
        QString game, stock, name, packFile, problem;
    };
    // Every case breaks one thing, and the fields checked before it are filled in well enough to
    // get past. The third case names the same folder twice, the last a pack file in a folder that
    // is not there.
    const Case cases[] = {
        {"", "", "Walls", pack, "Choose the game folder that holds the changed files."},
        {Path("none"), "", "Walls", pack,
         "The game folder " + QDir::toNativeSeparators(Path("none")) + " is not a folder."},
        {modder, modder, "Walls", pack,
         "The stock folder is the game folder itself: choose the game as shipped, kept "
         "elsewhere, or leave it empty."},
        {modder, stock, "", pack, "The pack's name is empty."},
        {modder, stock, "Walls", "", "Choose the pack file to write."},
        {modder, stock, "Walls", Path("none/walls.zip"),
         "The folder of the pack file " + QDir::toNativeSeparators(Path("none/walls.zip")) +
             " does not exist."},
    };
    for (const Case& c : cases) {
        packs->OnAskCreatePack = [&c](TCreatePackDialog& dialog) {
            dialog.GameFolder->setText(c.game);
            dialog.StockFolder->setText(c.stock);
            dialog.Name->setText(c.name);
            dialog.PackFile->setText(c.packFile);
            EXPECT_EQ(dialog.Problem->text(), c.problem);
            EXPECT_FALSE(dialog.CreateButton->isEnabled());
            return true; // Create is disabled: confirming writes nothing
        };
        packs->CreateModPackAction->trigger();
        // Confirming with the button disabled reports one error. The list is emptied so that the
        // next case counts only its own.
        EXPECT_EQ(errors.size(), 1);
        errors.clear();
    }

    // An existing pack file is replaced only when the user allows it.
    packs->OnAskCreatePack = [&](TCreatePackDialog& dialog) {
        dialog.GameFolder->setText(modder);
        dialog.StockFolder->setText(stock);
        dialog.Name->setText(QStringLiteral("Walls"));
        dialog.PackFile->setText(pack);
        return dialog.CreateButton->isEnabled();
    };
    int asked = 0;
    bool allow = false;
    // Reads allow each time it is called, so changing the variable between the two triggers is
    // enough to change the answer.
    packs->OnAskQuestion = [&](const QString&) {
        ++asked;
        return allow;
    };
    packs->CreateModPackAction->trigger();
    EXPECT_EQ(asked, 1);
    // The refusal leaves the old bytes as they were, which also shows that the file is not emptied
    // before the question is asked.
    EXPECT_EQ(Read(pack), (std::vector<uint8_t>{'o', 'l', 'd'}));
    allow = true;
    packs->CreateModPackAction->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The file now opens as a pack, with one entry for the one edited texture.
    EXPECT_EQ(TPackArchive(pack.toStdString()).Manifest().Entries.size(), 1u);
}

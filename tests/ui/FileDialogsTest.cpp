// The file dialog objects: the remembered filter entry, the Qt dialog they show, and what the
// save dialogs refuse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/FileDialogs.h"

namespace {

const QString Pictures = "TARGA Image (*.tga)|*.tga|Windows Bitmap (*.bmp)|*.bmp";

TEST(FileDialogTest, RemembersTheEntryOfAConfirmedShowingOnly) {
    TSaveDialog dialog(nullptr);
    dialog.Filter = Pictures;
    std::vector<int> seen;
    QObject::connect(&dialog, &TFileDialog::TypeChanged,
                     [&] { seen.push_back(dialog.FilterIndex()); });

    // Index 0 shows the first entry; picking the same entry again is no change.
    dialog.Executor = [&](TFileDialog& shown) {
        seen.push_back(shown.FilterIndex());
        shown.ChooseType(1);
        shown.ChooseType(2);
        return false;
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen, std::vector<int>({1, 2}));
    EXPECT_EQ(dialog.FilterIndex(), 0);

    dialog.Executor = [](TFileDialog& shown) {
        shown.ChooseType(2);
        shown.FileName = "/tmp/x.bmp";
        return true;
    };
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FilterIndex(), 2);
    EXPECT_EQ(dialog.FileName, "/tmp/x.bmp");

    // Outside a showing a type change reports nothing.
    seen.clear();
    dialog.ChooseType(1);
    EXPECT_TRUE(seen.empty());
}

TEST(FileDialogTest, ShowsAQtDialogConfiguredFromItsProperties) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TSavePictureDialog dialog(nullptr);
    dialog.Filter = Pictures;
    dialog.SetFilterIndex(2);
    dialog.InitialDir = folder.path();
    dialog.FileName = "track.bl4.3";
    dialog.SetDefaultExt("bmp");
    dialog.Options = ofOverwritePrompt | ofForceShowHidden | ofEnableSizing;

    const std::unique_ptr<QFileDialog> shown = dialog.CreateQtDialog();
    EXPECT_EQ(shown->nameFilters(),
              QStringList({"TARGA Image (*.tga) (*.tga)", "Windows Bitmap (*.bmp) (*.bmp)"}));
    // Qt names the chosen entry by the text its type list shows.
    EXPECT_EQ(dialog.EntryOfQtFilter(shown->selectedNameFilter()), 2);
    EXPECT_EQ(dialog.EntryOfQtFilter("TARGA Image (*.tga)"), 1);
    EXPECT_EQ(dialog.EntryOfQtFilter("Windows Bitmap (*.bmp) (*.bmp)"), 2);
    EXPECT_EQ(QDir(shown->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(shown->defaultSuffix(), "bmp");
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(shown->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(shown->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(shown->filter().testFlag(QDir::Hidden));

    TOpenDialog open(nullptr);
    open.Options = ofFileMustExist;
    EXPECT_EQ(open.CreateQtDialog()->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open.CreateQtDialog()->acceptMode(), QFileDialog::AcceptOpen);
}

TEST(FileDialogTest, SaveDialogsRefuseReadOnlyFilesAndMissingFolders) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString readOnly = folder.filePath("locked.bl4");
    const QString writable = folder.filePath("open.bl4");
    for (const QString& path : {readOnly, writable}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));

    TSaveDialog save(nullptr);
    save.Options = ofPathMustExist | ofNoReadOnlyReturn;
    EXPECT_FALSE(save.RefusalOf(readOnly).isEmpty());
    EXPECT_FALSE(save.RefusalOf(folder.filePath("none/new.bl4")).isEmpty());
    EXPECT_TRUE(save.RefusalOf(writable).isEmpty());
    EXPECT_TRUE(save.RefusalOf(folder.filePath("new.bl4")).isEmpty());

    // The export dialog does not refuse read-only files.
    TSavePictureDialog expo(nullptr);
    expo.Options = ofPathMustExist;
    EXPECT_TRUE(expo.RefusalOf(readOnly).isEmpty());
}

TEST(FileDialogTest, TheFinalNameCarriesTheTypesExtension) {
    struct Case {
        const char* chosen;
        const char* extension;
        bool typeRule;
        const char* final;
    };
    for (const Case& c :
         {Case{"/d/track.bl4.1", "tga", true, "/d/track.bl4.1.tga"},
          Case{"/d/x.BMP", "bmp", true, "/d/x.BMP"}, Case{"/d/x.bmp", "tga", true, "/d/x.bmp.tga"},
          Case{"/d/x.tga.bmp", "bmp", true, "/d/x.tga.bmp"},
          Case{"/d/plain", "bmp", true, "/d/plain.bmp"}, Case{"/d/dot.", "tga", true, "/d/dot.tga"},
          Case{"/d/x.tga", "", true, "/d/x.tga"},
          // Without the rule only a name with no dot at all gets the extension.
          Case{"/d/track.bl4", "dmp", false, "/d/track.bl4"},
          Case{"/d/track", "dmp", false, "/d/track.dmp"}}) {
        TSaveDialog dialog(nullptr);
        dialog.Options = c.typeRule ? TOpenOptions{ofAddTypeExtension} : TOpenOptions{0};
        dialog.SetDefaultExt(c.extension);
        EXPECT_EQ(dialog.FinalName(c.chosen), c.final) << c.chosen << " " << c.extension;
    }
}

TEST(FileDialogTest, TheQtDialogChecksAndAsksAboutTheFinalName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"track.bl4.1", "old.tga", "locked.tga"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("locked.tga"), QFile::ReadOwner));

    TSavePictureDialog dialog(nullptr);
    dialog.Filter = Pictures;
    dialog.InitialDir = folder.path();
    dialog.SetDefaultExt("tga");
    dialog.Options = ofOverwritePrompt | ofPathMustExist | ofNoReadOnlyReturn | ofAddTypeExtension;
    QStringList asked;
    QStringList refused;
    dialog.OnAskReplace = [&](const QString& path) {
        asked << QFileInfo(path).fileName();
        return false;
    };
    dialog.OnRefused = [&](const QString& text) { refused << text; };
    // Any message box Qt itself would show is closed again, so a fault cannot hang the test.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a message box showed: " << modal->metaObject()->className();
            modal->close();
        }
    });
    guard.start(200);
    auto accepts = [&](const QString& typed) {
        const std::unique_ptr<QFileDialog> shown = dialog.CreateQtDialog();
        shown->selectFile(typed);
        static_cast<QDialog&>(*shown).accept(); // as the Save button does
        return shown->result() == QDialog::Accepted;
    };

    // track.bl4.1 exists but the file written is track.bl4.1.tga: nothing to ask.
    EXPECT_TRUE(accepts("track.bl4.1"));
    EXPECT_EQ(dialog.AcceptedName(folder.filePath("track.bl4.1")),
              folder.filePath("track.bl4.1.tga"));
    EXPECT_TRUE(asked.isEmpty());
    // The final name exists: the question is about it, and No keeps the dialog open.
    EXPECT_FALSE(accepts("old"));
    EXPECT_EQ(asked, QStringList({"old.tga"}));
    // The final name is read-only: refused before any question.
    EXPECT_FALSE(accepts("locked"));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.value(0).startsWith("locked.tga is read-only"))
        << refused.value(0).toStdString();
    EXPECT_EQ(asked.size(), 1);
}

} // namespace

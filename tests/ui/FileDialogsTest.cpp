// The file dialog objects: the remembered filter entry, the Qt dialog they show, and what the
// save dialogs refuse.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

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

} // namespace

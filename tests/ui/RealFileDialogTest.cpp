// The commands through the real Qt file dialog, as the user meets it: no executor stands in for
// the dialog; a timer plays the user while it shows, picking an entry of the type list with
// the keyboard, typing a name and pressing the dialog's accept button. What the dialog hands
// back (the name with its default extension, the entry chosen) decides what the command does.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "imaging/PodUtils.h"
#include "support/ImageFiles.h"

namespace {

class RealFileDialogTest : public MainFormTest {
protected:
    struct Seen {
        bool shown = false;
        QString suffixAfterPick; // the dialog's default suffix once the entry is picked
        int questions = 0;       // questions answered with Yes
    };

    // Runs command with dialog shown for real. While it shows, the user moves the type list
    // to entry (from 1; 0 leaves it), types name into the name field and presses the accept
    // button; a question (whether to replace a file) is answered with Yes. Whatever goes
    // wrong, the dialog is closed, so the test never waits on it.
    Seen RunWithDialog(TFileDialog& dialog, const std::function<void()>& command, int entry,
                       const QString& name) {
        dialog.Executor = nullptr;
        Seen seen;
        // Two timers: a question shows while the first one's handler still runs (inside the
        // accept button's click), and a timer does not fire again until its handler returns.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                shown != nullptr && !seen.shown) {
                seen.shown = true;
                PlayUser(shown, entry, name, seen);
            }
        });
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++seen.questions;
                QAbstractButton* yes = question->button(QMessageBox::Yes);
                yes != nullptr ? yes->click() : question->reject();
            }
        });
        user.start(10);
        answer.start(10);
        command();
        Unanswered(dialog);
        EXPECT_TRUE(seen.shown) << "no file dialog was shown";
        return seen;
    }

    // A key pressed and released on widget, typing text where it has some.
    static void Press(QWidget* widget, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }

    // A user typing the name of a file in the dialog's folder waits until the dialog lists it:
    // before that, the dialog cannot tell that the name is an existing file, and offers no Open.
    static void WaitUntilListed(QFileDialog* shown, const QString& name) {
        auto* model = shown->findChild<QFileSystemModel*>();
        const QString path = shown->directory().absoluteFilePath(name);
        if (model == nullptr || name.contains(QLatin1Char('/')) || !QFileInfo::exists(path)) {
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!model->index(path).isValid() && waited.elapsed() < 3000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    static void PlayUser(QFileDialog* shown, int entry, const QString& name, Seen& seen) {
        auto* types = shown->findChild<QComboBox*>("fileTypeCombo");
        auto* nameField = shown->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = shown->findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* accept = nullptr;
        if (buttons != nullptr) {
            accept = buttons->button(shown->acceptMode() == QFileDialog::AcceptSave
                                         ? QDialogButtonBox::Save
                                         : QDialogButtonBox::Open);
        }
        if (types == nullptr || nameField == nullptr || accept == nullptr) {
            ADD_FAILURE() << "the file dialog lacks its type list, name field or accept button";
            shown->reject();
            return;
        }
        if (entry > 0) {
            // One key press per step, as the user moves through the list.
            const int steps = entry - 1 - types->currentIndex();
            for (int i = 0; i < std::abs(steps); ++i) {
                Press(types, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
        }
        seen.suffixAfterPick = shown->defaultSuffix();
        WaitUntilListed(shown, name);
        // The dialog active and its name field focused, as under the user's hands: the dialog
        // follows what is typed only into a focused field.
        shown->activateWindow();
        QApplication::setActiveWindow(shown);
        nameField->setFocus();
        nameField->selectAll();
        for (const QChar c : name) {
            Press(nameField, Qt::Key_unknown, c);
        }
        Click(accept);
        if (shown->isVisible()) {
            ADD_FAILURE() << "the file dialog did not accept " << name.toStdString();
            shown->reject();
        }
    }
};

TEST_F(RealFileDialogTest, OpenLoadsTheTypedFileAndKeepsTheChosenEntry) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    // Entry 2 lists the circuit kinds.
    RunWithDialog(
        *form->OpenDialog, [&] { Click(form->OpenButton); }, 2, track);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(form->OpenEdit->text(), "track.bl4");
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 2);
    EXPECT_EQ(MemoLines().value(5), "  Typ: Circuit");
    EXPECT_EQ(form->OpenDialog->FilterIndex(), 2);
    EXPECT_EQ(form->SaveDialog->FilterIndex(), 2);
    EXPECT_EQ(form->SaveDialog->InitialDir, dir.path() + "/");
}

TEST_F(RealFileDialogTest, ExportFollowsTheEntryChosenWhileTheDialogShows) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Child(0, 1));
    const std::vector<uint8_t> pixels(fixture.file.content.begin() + fixture.pixData[0],
                                      fixture.file.content.begin() + fixture.pixData[0] + 131072);
    // The bitmap entry, a name without extension: the dialog adds "bmp" as soon as the entry
    // is picked, and the file is a bitmap.
    const auto bitmap = RunWithDialog(
        *form->ExpoDialog, [&] { Click(form->ExpoButton); }, 2, "typed");
    EXPECT_EQ(bitmap.suffixAfterPick, "bmp");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(Read(Path("typed.bmp")), fixtures::TrueColourBmp(pixels, 256, 256));
    EXPECT_EQ(form->ExpoDialog->FilterIndex(), 2);
    // Back to the TGA entry: the next showing starts on the bitmap entry, the user moves up.
    const auto targa = RunWithDialog(
        *form->ExpoDialog, [&] { Click(form->ExpoButton); }, 1, "again");
    EXPECT_EQ(targa.suffixAfterPick, "tga");
    EXPECT_EQ(Read(Path("again.tga")), fixtures::TrueColourTga(pixels, 256, 256));
    EXPECT_EQ(form->ExpoDialog->FilterIndex(), 1);
    // A name with a dot, or with another type's extension, gets the chosen entry's extension
    // after the dialog closes; a name already ending with it in any case keeps it.
    const struct {
        int entry;
        QString typed;
        const char* written;
    } names[] = {{0, "track.bl4.1", "track.bl4.1.tga"},
                 {0, "paint.bmp", "paint.bmp.tga"},
                 {2, "upper.BMP", "upper.BMP"}};
    for (const auto& name : names) {
        SCOPED_TRACE(name.written);
        RunWithDialog(
            *form->ExpoDialog, [&] { Click(form->ExpoButton); }, name.entry, name.typed);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_TRUE(Exists(Path(name.written)));
    }
    EXPECT_FALSE(Exists(Path("track.bl4.1")));
    EXPECT_FALSE(Exists(Path("paint.bmp")));
}

TEST_F(RealFileDialogTest, ExportKeepsTheTextureIndexWhenTheTypeChanges) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Node(1));
    // The proposed name accepted as the dialog shows it once another entry is picked: only its
    // extension changed.
    std::vector<std::pair<int, QString>> picks = {{2, "track.bl4.1.bmp"}};
    if (PngAvailable()) {
        picks.emplace_back(3, "track.bl4.1.png");
    }
    for (const auto& [entry, written] : picks) {
        SCOPED_TRACE(written.toStdString());
        RunWithDialog(
            *form->ExpoDialog, [&] { Click(form->ExpoButton); }, entry, QString());
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_TRUE(Exists(Path(written)));
    }
    EXPECT_FALSE(Exists(Path("track.bl4.bmp")));
}

TEST_F(RealFileDialogTest, ImportReadsTheTypedFileUnderTheChosenEntry) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Node(1));
    const auto newPixels = winfix::Rgb565Bands(256, 0x1082);
    Write("new.bmp", fixtures::TrueColourBmp(newPixels, 256, 256));
    // Entry 3: the bitmaps (entry 1 lists every picture).
    RunWithDialog(
        *form->ImpoDialog, [&] { Click(form->ImpoButton); }, 3, "new.bmp");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const uint8_t* memory = form->Document->Content().Memory() + fixture.pixData[1];
    EXPECT_EQ(std::vector<uint8_t>(memory, memory + 131072), newPixels);
    EXPECT_EQ(form->ImpoDialog->FilterIndex(), 3);
}

TEST_F(RealFileDialogTest, SaveWritesANewFileAndReplacesAnOldOneAfterAskingKeepingTheBackup) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    Open(track);
    const auto fresh = RunWithDialog(
        *form->SaveDialog, [&] { Click(form->SaveButton); }, 0, "copy.bl4");
    EXPECT_EQ(fresh.questions, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(Read(Path("copy.bl4")), fixture.file.bytes);
    EXPECT_FALSE(Exists(Path("copy.bl4.bak")));
    // Over the opened file: the dialog asks, the user confirms, the old file becomes the backup.
    // The file was rewritten on disk after it was opened, so the window also asks about that.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    Write("track.bl4", old);
    int changedOnDisk = 0;
    form->OnAskReplaceChangedFile = [&](const QString&) { return ++changedOnDisk > 0; };
    const auto over = RunWithDialog(
        *form->SaveDialog, [&] { Click(form->SaveButton); }, 0, "track.bl4");
    EXPECT_EQ(over.questions, 1);
    EXPECT_EQ(changedOnDisk, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(Read(track), fixture.file.bytes);
    EXPECT_EQ(Read(track + ".bak"), old);
}

} // namespace

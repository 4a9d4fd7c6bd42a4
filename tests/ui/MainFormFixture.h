#pragma once
// The fixture of the window suites: a real TMainForm on the offscreen platform, shown, whose
// file dialogs, message box, error box and questions are answered by the test. A dialog or a
// question that shows without an answer prepared fails the test and is cancelled, and no
// editor is started unless a test says which, so nothing ever waits. Every test starts with
// empty settings.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TempFiles.h"
#include "ui/ImageControl.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/PodDocument.h"
#include "ui/StatusLine.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

// Qt's own entry for platform key events, as its test library uses it: the key goes the whole
// way a typed key goes (shortcuts, the focus widget, propagation to the window).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorep = false,
                                    ushort count = 1);

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings().clear();
        form = std::make_unique<TMainForm>();
        form->OnErrorBox = [this](const QString& text) { errors.append(text); };
        form->OnShowMessage = [this](const QString& text) { messages.append(text); };
        for (TFileDialog* dialog : Dialogs()) {
            Unanswered(*dialog);
        }
        form->OnAskSaveChanges = [](const QString& name, bool) {
            ADD_FAILURE() << "asked to save changes to " << name.toStdString();
            return TSaveChangesAnswer::Cancel;
        };
        form->OnAskReplaceChangedFile = [](const QString& name) {
            ADD_FAILURE() << "asked to replace " << name.toStdString() << ", changed on disk";
            return false;
        };
        form->OnAskEditorCommand = [](const QString&) {
            ADD_FAILURE() << "asked for the editor's command";
            return std::optional<QString>();
        };
        form->OnAskRemap = [](const QString& name, const QString&) {
            ADD_FAILURE() << "asked how to bring a true-colour image onto " << name.toStdString();
            return TRemapAnswer::Cancel;
        };
        form->OnLaunchEditor = [](const QString& file) {
            ADD_FAILURE() << "an editor was started on " << file.toStdString();
            return QStringLiteral("no editor in this test");
        };
        form->show();
    }

    void TearDown() override { form.reset(); }

    std::vector<TFileDialog*> Dialogs() const {
        return {form->OpenDialog.get(), form->DumpDialog.get(), form->SaveDialog.get(),
                form->ImpoDialog.get(), form->ExpoDialog.get()};
    }

    // --- the user's answers to the dialogs ---

    static void Unanswered(TFileDialog& dialog) {
        dialog.Executor = [](TFileDialog&) {
            ADD_FAILURE() << "a file dialog was shown without a prepared answer";
            return false;
        };
    }

    // The user picks entry index (0: leaves the type as it is) and confirms name.
    void Answer(TFileDialog& dialog, const QString& name, int index = 0) {
        dialog.Executor = [name, index](TFileDialog& shown) {
            if (index > 0) {
                shown.ChooseType(index);
            }
            shown.FileName = name;
            return true;
        };
    }

    void Cancel(TFileDialog& dialog) {
        dialog.Executor = [](TFileDialog&) { return false; };
    }

    // --- files ---

    QString Path(const QString& name) const { return dir.filePath(name); }

    QString Write(const QString& name, const std::vector<uint8_t>& bytes) const {
        const QString path = Path(name);
        fixtures::WriteFile(QFile::encodeName(path).toStdString(), bytes);
        return path;
    }

    static std::vector<uint8_t> Read(const QString& path) {
        return fixtures::ReadFile(QFile::encodeName(path).toStdString());
    }

    static bool Exists(const QString& path) { return QFile::exists(path); }

    // --- the user at the window ---

    // A mouse click in the middle of the button, as the user gives it: a disabled button
    // ignores it.
    static void Click(QAbstractButton* button) {
        const QPointF centre = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    }

    // Opens path through OpenButton, with the dialog's type entry index (0: as it is).
    void Open(const QString& path, int index = 0) {
        Answer(*form->OpenDialog, path, index);
        Click(form->OpenButton);
        Unanswered(*form->OpenDialog);
    }

    // Makes the window the active one, so that keys reach it as typed keys do.
    void Activate() {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeWindow() != form.get() && waited.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_EQ(QApplication::activeWindow(), form.get());
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
        QWindow* window = form->windowHandle();
        ASSERT_NE(window, nullptr);
        qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
    }

    void Select(const QModelIndex& node) {
        if (!node.isValid()) {
            form->TexsTreeView->clearSelection();
        } else {
            form->TexsTreeView->Select(node);
        }
    }

    QModelIndex Node(int texture) const { return form->TexsTreeView->Node(texture); }

    QModelIndex Child(int texture, int rect) const {
        return form->TexsTreeView->Child(texture, rect);
    }

    QStringList MemoLines() const { return form->InfoMemo->Lines(); }

    // The enabled state of Open, Dump, Save, Import and Export, as a string of 0 and 1.
    std::string Enabled() const {
        std::string states;
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(form->OpenButton),
                                        static_cast<QAbstractButton*>(form->DumpButton),
                                        static_cast<QAbstractButton*>(form->SaveButton),
                                        static_cast<QAbstractButton*>(form->ImpoButton),
                                        static_cast<QAbstractButton*>(form->ExpoButton)}) {
            states += button->isEnabled() ? '1' : '0';
        }
        return states;
    }

    // The window's area between its menu bar and its status bar, where its controls lie.
    QSize ControlsArea() const {
        return form->size() - QSize(0, form->MenuBar->height() + form->StatusBar->height());
    }

    // Resizes the window so that its controls get area.
    void ResizeControlsArea(QSize area) { form->resize(area + form->size() - ControlsArea()); }

    // Where the preview's images lie in the view panel.
    QRect ImageBounds() const {
        return {form->ViewImage->mapTo(form->ViewPanel, QPoint(0, 0)), form->ViewImage->size()};
    }

    // The view panel as the user sees it where the preview lies: the texture, and the outline
    // over it. Pixel (0, 0) of the result is the top-left pixel of a texture of side pixels.
    QImage ShownTexture(int side) const {
        const QRect images = ImageBounds();
        const QPoint origin =
            images.topLeft() + QPoint((images.width() - side) / 2, (images.height() - side) / 2);
        return form->ViewPanel->grab(QRect(origin, QSize(side, side))).toImage();
    }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    QStringList errors;
    QStringList messages;
};

// The colour a preview shows for an RGB565 pixel: channels widened by shifts alone.
inline QRgb Rgb565Colour(uint16_t p) {
    return qRgb((p & 0xF800) >> 8, (p & 0x07E0) >> 3, (p & 0x001F) << 3);
}

// The RGB565 word an imported pixel of colour becomes: channels narrowed by shifts alone.
inline uint16_t Rgb565(QColor colour) {
    return static_cast<uint16_t>((colour.red() >> 3) << 11 | (colour.green() >> 2) << 5 |
                                 colour.blue() >> 3);
}

// A PNG file as Qt writes image, as an image editor would save it.
inline std::vector<uint8_t> QtPng(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return {data.begin(), data.end()};
}

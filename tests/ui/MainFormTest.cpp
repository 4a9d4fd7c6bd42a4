// The window at start-up: its controls, dialogs, keyboard, layout and the PBDF filter.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include "MainFormFixture.h"
#include "ui/PodFilter.h"

namespace {

// The filter string alternates display text and pattern list, separated by bars. The first pair
// joins the 20 patterns of the nine kinds after it, in the same order, so a new extension has to
// show up in its own kind and in both halves of the first pair.
TEST(PodFilterTest, IsBuiltWholeFromTheFileKindTable) {
    const std::string expected =
        "POD Binary Data Files (*.bl3;*.bl4;*.bl6;*.bl8;*.bl9;*.bv3;*.bv4;*.bv6;*.bv8;*.bv9;"
        "*.ch3;*.ch4;*.bp3;*.bi2;*.bmd;*.bbm;*.bvb;*.bre;*.brh;*.brt)|"
        "*.bl3;*.bl4;*.bl6;*.bl8;*.bl9;*.bv3;*.bv4;*.bv6;*.bv8;*.bv9;*.ch3;*.ch4;*.bp3;*.bi2;"
        "*.bmd;*.bbm;*.bvb;*.bre;*.brh;*.brt|"
        "POD Circuit (*.bl3;*.bl4;*.bl6;*.bl8;*.bl9)|*.bl3;*.bl4;*.bl6;*.bl8;*.bl9|"
        "POD Voiture (*.bv3;*.bv4;*.bv6;*.bv8;*.bv9)|*.bv3;*.bv4;*.bv6;*.bv8;*.bv9|"
        "POD Chrome (*.ch3;*.ch4)|*.ch3;*.ch4|"
        "POD Police (*.bp3)|*.bp3|"
        "POD Shadow (*.bi2)|*.bi2|"
        "POD Message (*.bmd)|*.bmd|"
        "POD Bitmap (*.bbm)|*.bbm|"
        "POD Video (*.bvb)|*.bvb|"
        "POD Record (*.bre;*.brh;*.brt)|*.bre;*.brh;*.brt|"
        "All Files (*.*)|*";
    EXPECT_EQ(BuildPodFilter(), expected);
    // This measures the literal above, not the built string: an edit that changes the literal's
    // length fails here until the number is changed as well.
    EXPECT_EQ(expected.size(), 640u);
}

TEST(PodFilterTest, BecomesElevenQtNameFiltersShowingTheDisplayTexts) {
    const QStringList filters =
        TFileDialog::QtNameFilters(QString::fromStdString(BuildPodFilter()));
    // A fatal check, because entries 1 and 10 are read next and a shorter list would be indexed
    // past its end.
    ASSERT_EQ(filters.size(), 11);
    // The display text keeps its own bracket with semicolons; the bracket Qt matches files with is
    // added after it, with the patterns separated by spaces.
    EXPECT_EQ(filters[1], "POD Circuit (*.bl3;*.bl4;*.bl6;*.bl8;*.bl9) "
                          "(*.bl3 *.bl4 *.bl6 *.bl8 *.bl9)");
    // A lone "*" also lists files without an extension.
    EXPECT_EQ(filters[10], "All Files (*.*) (*)");
}

TEST_F(MainFormTest, StartsEmptyWithOnlyOpenEnabled) {
    // The caption as the window shows it (windowTitle() also holds the modified mark's "[*]").
    EXPECT_EQ(form->windowHandle()->title(), "Velvane (experimental)");
    EXPECT_EQ(Enabled(), "10000");
    EXPECT_TRUE(form->ExitButton->isEnabled());
    EXPECT_FALSE(form->ExitButton->isVisible());
    EXPECT_TRUE(form->OpenEdit->text().isEmpty());
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 0);
    EXPECT_TRUE(MemoLines().isEmpty());
    EXPECT_EQ(form->ViewImage->Picture(), nullptr);
    EXPECT_EQ(form->RectImage->Picture(), nullptr);
    // The document object exists before any file is opened, so it can be asked for its content and
    // textures, and both are empty.
    EXPECT_EQ(form->Document->Content().Size(), 0);
    EXPECT_TRUE(form->Document->Textures().empty());
}

TEST_F(MainFormTest, ControlsCarryTheirCaptionsHintsAndAccelerators) {
    struct Case {
        QAbstractButton* button;
        const char* caption;
        const char* hint;
    };
    // Each entry names Case because a range-for over a braced list has to deduce one element type
    // from its entries.
    for (const Case& c :
         {Case{form->OpenButton, "&Open PBDF", "Open POD Binary Data File"},
          Case{form->DumpButton, "&Dump Stream", "Dump (decrypted) content to file"},
          Case{form->SaveButton, "&Save PBDF", ""},
          Case{form->ImpoButton, "&Import", "Import image from file"},
          Case{form->ExpoButton, "&Export", "Export image to file"},
          Case{form->ExitButton, "E&xit", ""}}) {
        // text() returns the caption with its ampersand, so this also pins the accelerator letter:
        // Export takes E and Exit takes X.
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->toolTip(), c.hint) << c.caption;
    }
    EXPECT_EQ(form->TexsLabel->text(), "&Textures");
    // The buddy is what makes the label's Alt+T move the focus to the tree; without it the
    // underlined T would do nothing.
    EXPECT_EQ(form->TexsLabel->buddy(), form->TexsTreeView);
    EXPECT_EQ(form->TexsLabel->toolTip(), "Texture descriptions found in file");
    EXPECT_TRUE(form->OpenEdit->isReadOnly());
    EXPECT_EQ(form->TexsTreeView->indentation(), 19);
    EXPECT_EQ(form->TexsTreeView->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(form->RectImage->Transparent());
}

TEST_F(MainFormTest, DialogsArePreparedAsDesigned) {
    const QString pbdf = QString::fromStdString(BuildPodFilter());
    const QString pictures =
        "TARGA Image (*.tga)|*.tga|Windows Bitmap (*.bmp)|*.bmp|PNG Image (*.png)|*.png";
    struct Case {
        TFileDialog* dialog;
        QString filter;
        QString defaultExt;
        TFileDialog::TKind kind;
        // Kept as a field of its own because it does not follow from the kind: export is a Save
        // dialog too, yet it does not carry this option.
        bool refusesReadOnly;
    };
    using K = TFileDialog::TKind;
    for (const Case& c :
         {Case{form->OpenDialog.get(), pbdf, "", K::Open, false},
          Case{form->SaveDialog.get(), pbdf, "", K::Save, true},
          Case{form->DumpDialog.get(), "Dump File (*.dmp)|*.dmp", "dmp", K::Save, true},
          Case{form->ImpoDialog.get(),
               "All images (*.tga *.bmp *.png)|*.tga;*.bmp;*.png|" + pictures, "", K::Open, false},
          Case{form->ExpoDialog.get(), pictures, "", K::Save, false}}) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(c.dialog->Filter, c.filter);
        EXPECT_EQ(c.dialog->DefaultExt(), c.defaultExt);
        EXPECT_EQ(c.dialog->Kind(), c.kind);
        EXPECT_EQ(c.dialog->FilterIndex(), 0);
        EXPECT_TRUE(c.dialog->FileName.isEmpty());
        EXPECT_TRUE(c.dialog->InitialDir.isEmpty());
        EXPECT_EQ((c.dialog->Options & ofNoReadOnlyReturn) != 0, c.refusesReadOnly);
        // These two options do follow from the kind: the three Save dialogs ask before
        // overwriting, and the two Open dialogs accept existing files only.
        EXPECT_EQ((c.dialog->Options & ofOverwritePrompt) != 0, c.kind == K::Save);
        EXPECT_EQ((c.dialog->Options & ofFileMustExist) != 0, c.kind == K::Open);
        EXPECT_NE(c.dialog->Options & ofForceShowHidden, 0u);
    }
    EXPECT_TRUE(form->ImpoDialog->IsPictureDialog());
    EXPECT_TRUE(form->ExpoDialog->IsPictureDialog());
}

TEST_F(MainFormTest, EscapeAndAltXCloseTheWindowFromAnyControl) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // A function rather than a widget pointer, because the window is destroyed and built again
        // between cases; a pointer taken from the first window would dangle in the second case.
        QWidget* (*focus)(TMainForm&);
    };
    const Case cases[] = {
        {"Escape on Open", Qt::Key_Escape, Qt::NoModifier,
         [](TMainForm& f) -> QWidget* { return f.OpenButton; }},
        {"Escape in the memo", Qt::Key_Escape, Qt::NoModifier,
         [](TMainForm& f) -> QWidget* { return f.InfoMemo; }},
        {"Escape in the tree", Qt::Key_Escape, Qt::NoModifier,
         [](TMainForm& f) -> QWidget* { return f.TexsTreeView; }},
        {"Alt+X in the memo", Qt::Key_X, Qt::AltModifier,
         [](TMainForm& f) -> QWidget* { return f.InfoMemo; }},
        {"Alt+X on Open", Qt::Key_X, Qt::AltModifier,
         [](TMainForm& f) -> QWidget* { return f.OpenButton; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the window the fixture has already shown. Later cases find form
        // empty and run SetUp again, which also puts back the failing default answers.
        if (!form) {
            SetUp();
        }
        // Activation comes before the focus is set, since a widget holds the application's
        // keyboard focus only while its window is the active one.
        Activate();
        c.focus(*form)->setFocus();
        Key(c.key, c.modifiers);
        EXPECT_FALSE(form->isVisible());
        // Closing only hides the window, so it is destroyed here to give the next case a new one.
        // After the last case TearDown resets an empty pointer, which does nothing.
        form.reset();
    }
}

TEST_F(MainFormTest, EnterRunsOpenUnlessAnotherButtonHasTheFocus) {
    int opened = 0;
    // Counts the times the dialog is run and cancels each one, so no file is opened and the
    // controls stay as they were between the key presses.
    form->OpenDialog->Executor = [&opened](TFileDialog&) {
        ++opened;
        return false;
    };
    Activate();

    // From the memo, which adds no line for it.
    form->InfoMemo->setFocus();
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(form->InfoMemo->toPlainText().isEmpty());

    // From the tree and from Open itself.
    form->TexsTreeView->setFocus();
    // Qt reports the keypad's Enter as a key different from Return, so both are tried.
    Key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(opened, 2);
    form->OpenButton->setFocus();
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(opened, 3);

    // Another button with the focus takes Enter itself.
    int dumped = 0;
    form->DumpDialog->Executor = [&dumped](TFileDialog&) {
        ++dumped;
        return false;
    };
    // Dump is disabled while no file is open, and a disabled button cannot take the focus.
    // Enabling the action has to reach the button, or the key below would not get to it.
    form->DumpAction->setEnabled(true);
    form->DumpButton->setFocus();
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(dumped, 1);
    // Still 3 from the presses before: Enter on Dump must not run Open as well.
    EXPECT_EQ(opened, 3);
}

TEST_F(MainFormTest, TabVisitsTheControlsInDesignOrder) {
    for (QPushButton* button :
         {form->DumpButton, form->SaveButton, form->ImpoButton, form->ExpoButton}) {
        // Tab skips disabled controls, and at start-up four of the buttons expected below are
        // disabled.
        button->setEnabled(true);
    }
    Activate();
    form->OpenButton->setFocus();
    // The walk starts on Open and ends there, so the step from the last control back to the first
    // is covered too.
    const std::vector<QWidget*> expected = {form->TexsTreeView, form->DumpButton, form->SaveButton,
                                            form->ImpoButton,   form->ExpoButton, form->InfoMemo,
                                            form->OpenButton};
    for (QWidget* next : expected) {
        Key(Qt::Key_Tab, Qt::NoModifier, "\t");
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    // The walk passed through the memo, which would hold a tab character had it taken the key as
    // text instead of letting the focus move on.
    EXPECT_TRUE(form->InfoMemo->toPlainText().isEmpty());
}

TEST_F(MainFormTest, IsCentredAndNeverSmallerThan640By480) {
    const QRect screen = form->screen()->availableGeometry();
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels, so an odd
    // and an even size cannot share an exact centre.
    EXPECT_LE(std::abs(form->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form->geometry().center().y() - screen.center().y()), 1);
    EXPECT_EQ(ControlsArea(), QSize(640, 480));
    // The request is below the minimum in both directions, so the area has to stay at 640 by 480.
    ResizeControlsArea(QSize(300, 200));
    EXPECT_EQ(ControlsArea(), QSize(640, 480));
}

TEST_F(MainFormTest, GrowingMovesButtonsWithTheRightEdgeAndGivesThePictureTheRoom) {
    // Lets pending layout work finish, so that the sizes recorded below are the settled ones.
    QApplication::processEvents();
    auto gapRight = [](QWidget* control) {
        // QRect::right() is the last pixel inside the control, so this gap is one larger than the
        // free space. That does no harm here, where gaps are only compared with each other.
        return control->parentWidget()->width() - control->geometry().right();
    };
    const std::vector<QWidget*> buttons = {form->OpenButton, form->DumpButton, form->SaveButton,
                                           form->ImpoButton, form->ExpoButton};
    std::vector<int> gaps;
    std::vector<QSize> sizes;
    for (QWidget* button : buttons) {
        gaps.push_back(gapRight(button));
        sizes.push_back(button->size());
        // Each caption fits its button in the system's font.
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_EQ(button->height(), 25);
    }
    const QSize tree = form->TexsTreeView->size();
    const QSize image = form->ViewImage->size();
    const int edit = form->OpenEdit->width();
    const int label = form->TexsLabel->width();
    const int memo = form->InfoMemo->height();
    const int viewPanel = form->ViewPanel->width();

    // From 640 by 480 this adds 260 pixels of width and 220 of height, the amounts expected below.
    ResizeControlsArea(QSize(900, 700));
    QApplication::processEvents();
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(gapRight(buttons[i]), gaps[i]);
        EXPECT_EQ(buttons[i]->size(), sizes[i]);
    }
    // The room the window gains goes to the picture: the tree grows only in height.
    EXPECT_EQ(form->TexsTreeView->size(), tree + QSize(0, 220));
    EXPECT_EQ(form->OpenEdit->width(), edit);
    EXPECT_EQ(form->TexsLabel->width(), label);
    EXPECT_EQ(form->ViewImage->size(), image + QSize(260, 220));
    // The outline image must cover the picture exactly, or a rectangle drawn on it would be
    // shifted against the texture beneath.
    EXPECT_EQ(form->RectImage->geometry(), form->ViewImage->geometry());
    EXPECT_EQ(form->InfoMemo->height(), memo);
    EXPECT_EQ(form->ViewPanel->width(), viewPanel + 260);
}

TEST_F(MainFormTest, StartsWithTheDesignedPaneSizes) {
    QApplication::processEvents();
    EXPECT_EQ(form->InfoMemo->height(), 126);
    EXPECT_EQ(form->ViewPanel->width(), 288);
    // The picture starts 9 pixels in and is 271 wide, ending at 280 and leaving 8 of the panel's
    // 288 pixels on its right.
    EXPECT_EQ(ImageBounds(), QRect(9, 37, 271, 271 + 34));
    // Open keeps its distance of 8 pixels to the right edge of the file panel.
    EXPECT_EQ(form->OpenButton->geometry().right() + 1, form->FilePanel->width() - 8);
}

// Drags the splitter's handle by distance pixels along its axis, as a mouse would.
void Drag(QSplitter* splitter, int distance) {
    // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first and second
    // pane.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    // A vertical splitter stacks its panes, so its handle travels in y; otherwise it travels in x.
    // A negative distance means up or left.
    const QPoint end = splitter->orientation() == Qt::Vertical ? start + QPoint(0, distance)
                                                               : start + QPoint(distance, 0);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The move does the dragging and needs the left button reported as held. A single move covers
    // the whole distance, because the points are relative to the handle, which shifts as soon as
    // it is dragged.
    send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

TEST_F(MainFormTest, SplittersKeepEveryPaneAtLeast95Pixels) {
    QApplication::processEvents();
    // A drag of 1000 pixels is longer than the window allows, so the handle stops where the
    // shrinking pane reaches its minimum.
    Drag(form->MainSplitter, -1000);
    EXPECT_EQ(form->MainPanel->height(), 95);
    Drag(form->MainSplitter, 1000);
    EXPECT_EQ(form->InfoMemo->height(), 95);
    // Continues from the previous drag, which left the memo at 95: moving the handle up by 100
    // gives 195, with one pixel allowed for rounding.
    Drag(form->MainSplitter, -100);
    EXPECT_NEAR(form->InfoMemo->height(), 195, 1);

    Drag(form->FileSplitter, -1000);
    EXPECT_EQ(form->FilePanel->width(), 95);
    Drag(form->FileSplitter, 1000);
    EXPECT_EQ(form->ViewPanel->width(), 95);
}

} // namespace

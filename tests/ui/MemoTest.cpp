// The report field: lines added one by one or in batches shown once, and Enter adding no line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/Memo.h"

namespace {

TEST(MemoTest, AddsLinesAfterTheShownOnesWithoutSettingThemAgain) {
    TMemo memo;
    EXPECT_TRUE(memo.Lines().isEmpty());
    memo.Add("first");
    memo.Add("");
    memo.Add("  Name  : 'kerb'");
    EXPECT_EQ(memo.Lines(), QStringList({"first", "", "  Name  : 'kerb'"}));

    // What the user selected stays selected: the lines before the new one are left alone.
    QTextCursor selection(memo.document());
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo.setTextCursor(selection);
    memo.Add("last");
    EXPECT_EQ(memo.textCursor().selectedText(), "first");
    EXPECT_EQ(memo.Lines().size(), 4);

    memo.Clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_TRUE(memo.toPlainText().isEmpty());
}

TEST(MemoTest, ABatchIsShownOnceWhenItsOutermostUpdateEnds) {
    TMemo memo;
    memo.Add("old");
    int shown = 0;
    QObject::connect(&memo, &QPlainTextEdit::textChanged, [&shown] { ++shown; });

    struct Case {
        const char* name;
        bool clear;
        QStringList expected;
    };
    for (const Case& c : {Case{"cleared", true, {"", "  Width  : $00000100"}},
                          Case{"added to", false, {"", "  Width  : $00000100", "", "more"}}}) {
        SCOPED_TRACE(c.name);
        const QString before = memo.toPlainText();
        shown = 0;
        memo.BeginUpdate();
        if (c.clear) {
            memo.Clear();
            memo.Add("");
            memo.Add("  Width  : $00000100");
        } else {
            memo.BeginUpdate();
            memo.Add("");
            memo.EndUpdate();
            memo.Add("more");
        }
        // The lines are known at once; the display waits for the end of the batch.
        EXPECT_EQ(memo.Lines(), c.expected);
        EXPECT_EQ(memo.toPlainText(), before);
        EXPECT_EQ(shown, 0);
        memo.EndUpdate();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(memo.Lines(), c.expected);
    }

    // A batch that ends without changes shows nothing; an extra end is harmless.
    memo.BeginUpdate();
    memo.EndUpdate();
    memo.EndUpdate();
    EXPECT_EQ(shown, 1);
}

// A cleared batch shows its lines as a new text: from the top, in the memo's font, with no
// step to undo, and open to the user's edits, which can be undone.
TEST(MemoTest, AClearedBatchShowsItsLinesFromTheTopWithoutUndoSteps) {
    TMemo memo;
    QFont font(QStringLiteral("Monospace"), 13);
    font.setStyleHint(QFont::TypeWriter);
    memo.setFont(font);
    memo.resize(200, 80);
    memo.show();
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        lines.append(QStringLiteral("line %1").arg(i));
    }
    for (const QString& line : lines) {
        memo.Add(line);
    }
    memo.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    ASSERT_GT(memo.verticalScrollBar()->value(), 0);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        memo.BeginUpdate();
        memo.Clear();
        for (const QString& line : lines) {
            memo.Add(line);
        }
        memo.EndUpdate();
        QApplication::processEvents();
        EXPECT_EQ(memo.Lines(), lines);
        EXPECT_EQ(memo.document()->defaultFont(), memo.font());
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
        EXPECT_EQ(memo.textCursor().position(), 0);
        EXPECT_FALSE(memo.document()->isUndoAvailable());
        EXPECT_FALSE(memo.document()->isModified());
        // The texts replaced are not kept.
        EXPECT_LE(memo.findChildren<QTextDocument*>().size(), 1);
    }

    memo.moveCursor(QTextCursor::End);
    memo.insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(memo.Lines().constLast(), "line 59!");
    ASSERT_TRUE(memo.document()->isUndoAvailable());
    memo.undo();
    EXPECT_EQ(memo.Lines(), lines);
}

TEST(MemoTest, EnterAddsNoLineAndCtrlEnterBreaksTheLine) {
    TMemo memo;
    memo.Add("line");
    memo.moveCursor(QTextCursor::End);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&memo, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(memo.Lines(), QStringList({"line"}));

    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier, "\r");
    QApplication::sendEvent(&memo, &ctrlEnter);
    EXPECT_TRUE(ctrlEnter.isAccepted());
    EXPECT_EQ(memo.Lines(), QStringList({"line", ""}));
}

} // namespace

#include "ui/Memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "ui/WidgetColours.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on to the next control instead of typing a tab.
    setTabChangesFocus(true);
    KeepSelectionVisibleWithoutFocus(*this);
}

QStringList TMemo::ShownLines() const {
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList TMemo::Lines() const {
    if (updateCount_ == 0) {
        return ShownLines();
    }
    return batchCleared_ ? batchLines_ : ShownLines() + batchLines_;
}

void TMemo::Clear() {
    if (updateCount_ > 0) {
        batchCleared_ = true;
        batchLines_.clear();
    } else {
        clear();
    }
}

void TMemo::Add(const QString& line) {
    if (updateCount_ > 0) {
        batchLines_.append(line);
    } else {
        AppendShown(line);
    }
}

// lines (one, or several joined by line breaks) go after the last line shown; on an empty
// memo they become its first lines. The program's lines are not steps the user can undo, as
// they are not when the whole text is set.
void TMemo::AppendShown(const QString& lines) {
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    if (!document()->isEmpty()) {
        end.insertBlock();
    }
    end.insertText(lines);
    end.endEditBlock();
    setUndoRedoEnabled(undo);
}

void TMemo::BeginUpdate() {
    ++updateCount_;
}

void TMemo::EndUpdate() {
    if (updateCount_ == 0 || --updateCount_ > 0) {
        return;
    }
    const QString lines = batchLines_.join(QLatin1Char('\n'));
    if (batchCleared_) {
        setPlainText(lines);
    } else if (!batchLines_.isEmpty()) {
        AppendShown(lines);
    }
    batchCleared_ = false;
    batchLines_.clear();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // Ctrl+Enter breaks the line.
    insertPlainText(QStringLiteral("\n"));
    event->accept();
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return !source->hasUrls() && QPlainTextEdit::canInsertFromMimeData(source);
}

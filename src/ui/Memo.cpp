#include "ui/Memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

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

// The memo shows lines in place of its text. They fill a new document, which no view lays out
// as it grows, and which the memo then shows from its top; setting them in the shown document
// would lay out every line at once. The new document keeps the shown one's font and settings,
// and the lines are not steps the user can undo.
void TMemo::ReplaceShown(const QString& lines) {
    QTextDocument* const shown = document();
    auto* const filled = new QTextDocument(this);
    filled->setDocumentLayout(new QPlainTextDocumentLayout(filled));
    filled->setDefaultFont(shown->defaultFont());
    filled->setDefaultTextOption(shown->defaultTextOption());
    filled->setDocumentMargin(shown->documentMargin());
    filled->setPlainText(lines);
    filled->setUndoRedoEnabled(shown->isUndoRedoEnabled());
    filled->setModified(false);
    // The memo's first document belongs to the edit's text control, which deletes it when
    // another is set; the ones made here belong to the memo.
    const bool own = shown->parent() == this;
    setDocument(filled);
    if (own) {
        delete shown;
    }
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
        ReplaceShown(lines);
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

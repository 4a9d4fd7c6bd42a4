#include "ui/Memo.h"

#include <QKeyEvent>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on to the next control instead of typing a tab.
    setTabChangesFocus(true);
    // Keep the selection visible without focus: the inactive highlight is the active one.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

QStringList TMemo::Lines() const {
    if (staging_) {
        return staged_;
    }
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList& TMemo::Staged() {
    if (!staging_) {
        staged_ = Lines();
        staging_ = true;
    }
    return staged_;
}

void TMemo::Show(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
}

void TMemo::Clear() {
    if (updateCount_ > 0) {
        Staged().clear();
    } else {
        clear();
    }
}

void TMemo::Add(const QString& line) {
    if (updateCount_ > 0) {
        Staged().append(line);
        return;
    }
    QStringList lines = Lines();
    lines.append(line);
    Show(lines);
}

void TMemo::BeginUpdate() {
    ++updateCount_;
}

void TMemo::EndUpdate() {
    if (updateCount_ == 0 || --updateCount_ > 0) {
        return;
    }
    if (staging_) {
        staging_ = false;
        Show(staged_);
        staged_.clear();
    }
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !WantReturns && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (enter && !WantReturns) {
        // Ctrl+Enter breaks the line, as Enter does where returns are wanted.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

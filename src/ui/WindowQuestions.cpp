/*
 * Asks the window's questions in modal boxes and turns each outcome into a plain return value,
 * keeping nothing between calls. Leaving a box by Escape or its close button gives the answer that
 * changes nothing: Cancel, No or nullopt. The editor question also edits a command line, which it
 * takes apart into words and puts together again when a program is picked.
 */
#include "ui/WindowQuestions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

// One word of a command line as QProcess::splitCommand reads it back.
QString Quoted(const QString& word) {
    // Plain words pass unchanged. In the others each quote becomes three, which splitCommand reads
    // as one literal quote, and the whole is wrapped in quotes: my "x" becomes "my """x"""".
    if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('"'))) {
        return word;
    }
    QString escaped = word;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

TSaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& name, bool canSave) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Save changes to %1?").arg(name), QMessageBox::NoButton, parent);
    if (canSave) {
        box.addButton(QMessageBox::Save);
    }
    box.addButton(QMessageBox::Discard);
    box.addButton(QMessageBox::Cancel);
    // The default button is never Discard: without a Save button it falls to Cancel, so accepting
    // the default cannot lose the changes.
    box.setDefaultButton(canSave ? QMessageBox::Save : QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    if (!canSave) {
        box.setInformativeText(
            QStringLiteral("This file cannot be saved as PBDF; Dump Stream still writes its "
                           "content."));
    }
    switch (box.exec()) {
    case QMessageBox::Save:
        return TSaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return TSaveChangesAnswer::Discard;
    // Covers Cancel as well as Escape and the close button, which the escape button set above
    // turns into Cancel.
    default:
        return TSaveChangesAnswer::Cancel;
    }
}

bool AskReplaceChangedFile(QWidget* parent, const QString& name) {
    // True only for an explicit Yes; Escape counts as No, the only button with a rejecting role.
    return QMessageBox::warning(
               parent, QGuiApplication::applicationDisplayName(),
               QStringLiteral("%1 was changed on disk since it was opened or saved here.\n"
                              "Replace it with the content shown here?")
                   .arg(name),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> AskEditorCommand(QWidget* parent, const QString& current) {
    // The dialog lives on the stack and becomes the parent of the widgets laid out in it, so they
    // go with it on return.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("External Editor"));
    auto* layout = new QGridLayout(&dialog);
    auto* label = new QLabel(
        QStringLiteral("&Program that edits the textures, with its arguments (%f stands for the "
                       "image file).\nLeave it empty to use the desktop's application for PNG "
                       "images."));
    auto* edit = new QLineEdit(current);
    edit->setPlaceholderText(QStringLiteral("the desktop's application for PNG images"));
    edit->setMinimumWidth(360);
    // The label's &P shortcut has no field of its own to go to; the buddy gives it the edit line.
    label->setBuddy(edit);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(edit, 1, 0);
    layout->addWidget(browse, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing the locals by reference and pointer holds because the button can only be clicked
    // while exec below runs.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit] {
        const QString program =
            QFileDialog::getOpenFileName(&dialog, QStringLiteral("Choose the editor program"));
        if (program.isEmpty()) {
            return;
        }
        // The program replaces the first word; the arguments stay.
        QStringList words = QProcess::splitCommand(edit->text());
        if (words.isEmpty()) {
            words.append(program);
        } else {
            words[0] = program;
        }
        // splitCommand took the quotes off, so every word is quoted anew where it needs it;
        // otherwise a path with a space would be read as two words next time.
        for (QString& word : words) {
            word = Quoted(word);
        }
        edit->setText(words.join(QLatin1Char(' ')));
    });
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Text of blanks alone comes back empty, which is an answer, unlike the nullopt of a cancelled
    // dialog.
    return edit->text().trimmed();
}

TRemapAnswer AskRemap(QWidget* parent, const QString& name, const QString& refusal) {
    // What happens in plain words first; the importer's refusal is the detail.
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("This picture has more colours than the texture's palette: %1 "
                                   "takes 8-bit indexed pictures, each pixel one of its "
                                   "palette's 256 colours.")
                        .arg(name),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(
        QStringLiteral("The picture can come in on the palette instead: each pixel becomes the "
                       "nearest colour of the palette, or a dithered mix of them. The palette "
                       "stays as it is, so the textures that share it keep their colours."));
    box.setDetailedText(refusal);
    QPushButton* nearest =
        box.addButton(QStringLiteral("Map to &Nearest Colours"), QMessageBox::AcceptRole);
    QPushButton* dither =
        box.addButton(QStringLiteral("Map with &Dithering"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(nearest);
    box.setEscapeButton(cancel);
    box.exec();
    // Both mapping buttons have the same role, so the answer is told by which button was clicked
    // and not by exec's result.
    if (box.clickedButton() == nearest) {
        return TRemapAnswer::Nearest;
    }
    if (box.clickedButton() == dither) {
        return TRemapAnswer::Dither;
    }
    return TRemapAnswer::Cancel;
}

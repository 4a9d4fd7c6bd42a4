/*
 * Opens a file in an outside program and words any failure for the user. The stored command is
 * split into words, the file's name is put in among them, and the first word is started with the
 * rest as its arguments. Without a stored command the desktop's opener gets the file instead.
 */
#include "ui/EditorLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

namespace {
const QString EditorKey = QStringLiteral("ExternalEditor/Command");
const QString FilePlaceholder = QStringLiteral("%f");
} // namespace

QString EditorCommand() {
    return QSettings().value(EditorKey).toString();
}

void SetEditorCommand(const QString& command) {
    QSettings settings;
    if (command.trimmed().isEmpty()) {
        settings.remove(EditorKey);
    } else {
        settings.setValue(EditorKey, command.trimmed());
    }
}

QStringList EditorInvocation(const QString& command, const QString& file) {
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) {
        return words;
    }
    // %f stands for the file wherever it is in an argument ("--file=%f" too).
    bool placed = false;
    // Starts at 1, so the program's own word is left alone. With "gimp --file=%f" and /tmp/a b.png
    // the words become gimp and --file=/tmp/a b.png: the split came first, so the blank makes no
    // further word.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i].contains(FilePlaceholder)) {
            words[i].replace(FilePlaceholder, file);
            placed = true;
        }
    }
    if (!placed) {
        words.append(file);
    }
    return words;
}

QString LaunchEditor(const QString& file) {
    const QString command = EditorCommand();
    QStringList words = EditorInvocation(command, file);
    if (words.isEmpty()) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
            return {};
        }
        return QStringLiteral("No application is set up to open %1.\nChoose an editor with "
                              "External Editor... in the texture's menu.")
            .arg(QFileInfo(file).fileName());
    }
    const QString program = words.takeFirst();
    if (!QProcess::startDetached(program, words)) {
        return QStringLiteral("Cannot start the editor %1").arg(program);
    }
    return {};
}

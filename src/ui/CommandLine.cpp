/*
 * Describes the program's arguments to Qt's parser and opens the files and folders named there,
 * one window each. The windows are made at once, but each opening waits in a zero-length timer
 * until the event loop runs.
 */
#include "ui/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QPoint>
#include <QTimer>

#include <exception>

#include "ui/VelvaneMain.h"
#include "ui/Workspace.h"

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows, exports and imports the textures of POD's PBDF data files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("PBDF files or game folders to open, each in a window"),
        QStringLiteral("[FILE|FOLDER...]"));
}

void OpenStartFile(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // Each window stands a title bar's height below and right of the one before.
    constexpr int cascade = 32;
    QWidget* previous = &form;
    for (qsizetype i = 0; i < files.size(); ++i) {
        TMainForm* window = &form;
        if (i > 0) {
            window = new TMainForm;
            // These windows have no parent to delete them, so each deletes itself on closing.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            // Measured from the window before, so the steps add up: with the first at 100,100 the
            // third stands at 164,164.
            window->move(previous->pos() + QPoint(cascade, cascade));
            previous = window;
        }
        // A folder is opened as Open Folder opens it: indexed, in the gallery.
        QTimer::singleShot(0, window, [window, file = files[i]] {
            if (QFileInfo(file).isDir()) {
                // Caught here because an exception must not escape into Qt's event loop, which
                // runs this callback.
                try {
                    window->Workspace->OpenFolder(file);
                } catch (const std::exception& e) {
                    window->ShowErrorBox(QString::fromUtf8(e.what()));
                }
            } else {
                window->OpenFile(file);
            }
        });
    }
}

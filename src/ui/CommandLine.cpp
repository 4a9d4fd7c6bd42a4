#include "ui/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <exception>

#include "ui/VelvaneMain.h"
#include "ui/Workspace.h"

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows, exports and imports the textures of POD's PBDF data files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("PBDF file, or game folder, to open"),
                                 QStringLiteral("[FILE|FOLDER]"));
}

void OpenStartFile(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // A folder is opened as Open Folder opens it: indexed, in the gallery.
    QTimer::singleShot(0, &form, [&form, file = files.first()] {
        if (QFileInfo(file).isDir()) {
            try {
                form.Workspace->OpenFolder(file);
            } catch (const std::exception& e) {
                form.ShowErrorBox(QString::fromUtf8(e.what()));
            }
        } else {
            form.OpenFile(file);
        }
    });
}

#include "ui/CommandLine.h"

#include <QCommandLineParser>
#include <QTimer>

#include "ui/VelvaneMain.h"

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows, exports and imports the textures of POD's PBDF data files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("PBDF file to open"),
                                 QStringLiteral("[FILE]"));
}

void OpenStartFile(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, &form, [&form, file = files.first()] { form.OpenFile(file); });
}

#include "ui/CommandLine.h"

#include <QCommandLineParser>
#include <QPoint>
#include <QTimer>

#include "ui/VelvaneMain.h"

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows, exports and imports the textures of POD's PBDF data files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("PBDF files to open, each in a window"),
                                 QStringLiteral("[FILE...]"));
}

void OpenStartFile(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, &form, [&form, file = files.first()] { form.OpenFile(file); });
    // Each window stands a title bar's height below and right of the one before.
    constexpr int cascade = 32;
    QWidget* previous = &form;
    for (qsizetype i = 1; i < files.size(); ++i) {
        auto* window = new TMainForm;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->move(previous->pos() + QPoint(cascade, cascade));
        previous = window;
        QTimer::singleShot(0, window, [window, file = files[i]] { window->OpenFile(file); });
    }
}

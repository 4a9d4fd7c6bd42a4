// Program entry: the application titled "Velvane", its one window, and the event loop until
// the last window closes. "velvane FILE..." opens each FILE in a window once the windows show,
// as Open would ("velvane FOLDER" as Open Folder).
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

#include "platform/ProcessStartup.h"
#include "ui/CommandLine.h"
#include "ui/VelvaneMain.h"

namespace {
// Without a display Qt's window platforms abort with a message of their own; say plainly
// what is missing and how to run anyway.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return DisplayAvailable() || (platform != nullptr && *platform != '\0');
}
} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "velvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "start it under a virtual one with: xvfb-run %s\n",
                     argv[0]);
        return 1;
    }
    // A write past a file-size limit then fails with an error the window shows, and the
    // temporary file is removed, instead of the process being killed mid-write.
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(TMainForm::ApplicationTitle));
    QApplication::setOrganizationName(QString::fromLatin1(TMainForm::ApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(VELVANE_VERSION));
    // Lets a Wayland desktop match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("velvane"));

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(app);

    TMainForm form;
    form.show();
    OpenStartFile(form, parser.positionalArguments());
    return QApplication::exec();
}

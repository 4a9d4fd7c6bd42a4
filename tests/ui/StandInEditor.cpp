// A stand-in for an image editor, for the tests of Edit Externally: it opens the PNG file it
// is given, paints its top-left quarter a plain colour and saves it, the way real editors do:
// in place, or (with --rename) by writing another file in the same folder and renaming it over
// the first. With --half it saves the picture at half its size, which the import refuses.
//
//   velvane_stand_in_editor [--rename] [--half] FILE

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>

#include "support/TempFiles.h"

// A stand-in run under the sanitizers need not account for the libraries' caches at exit.
extern "C" const char* __asan_default_options() { // NOLINT(bugprone-reserved-identifier)
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = QGuiApplication::arguments().mid(1);
    const bool rename = arguments.removeAll(QStringLiteral("--rename")) > 0;
    const bool half = arguments.removeAll(QStringLiteral("--half")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: velvane_stand_in_editor [--rename] [--half] FILE\n");
        return 2;
    }
    const QString file = arguments.first();
    QImage image(file, "PNG");
    if (image.isNull()) {
        std::fprintf(stderr, "velvane_stand_in_editor: cannot read %s\n", qPrintable(file));
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, image.width() / 2, image.height() / 2, QColor(0x20, 0x40, 0x80));
    }
    if (half) {
        image = image.scaled(image.size() / 2);
    }
    const QString target = rename ? file + QStringLiteral(".saving") : file;
    // The rename replaces the file in one step, as editors that save by renaming rely on.
    if (!image.save(target, "PNG") ||
        (rename && !fixtures::RenameOver(target.toStdString(), file.toStdString()))) {
        std::fprintf(stderr, "velvane_stand_in_editor: cannot save %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

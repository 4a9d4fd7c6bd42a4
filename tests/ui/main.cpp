// Entry of the window and image-reader suites: a QApplication on the offscreen platform
// (ctest sets QT_QPA_PLATFORM=offscreen; it is the default here too), then every test. The
// settings live in a folder of this run, never in the user's own.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Under the sanitizers: leaks are checked at exit, against the suppressions of the libraries'
// own process-long caches (a user's ASAN_OPTIONS or LSAN_OPTIONS still take precedence).
extern "C" const char* __asan_default_options() { // NOLINT(bugprone-reserved-identifier)
    return "detect_leaks=1";
}
extern "C" const char* __lsan_default_options() { // NOLINT(bugprone-reserved-identifier)
    return "suppressions=" VELVANE_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VelvaneTests"));
    QApplication::setApplicationName(QStringLiteral("VelvaneTests"));
    const QTemporaryDir settings;
    if (!settings.isValid()) {
        return 1;
    }
    // Files, not the registry, on Windows too: setPath cannot move the registry's settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, settings.path());
        QSettings::setPath(QSettings::IniFormat, scope, settings.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

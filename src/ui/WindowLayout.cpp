/*
 * Keeps the window's geometry and two splitter states in the settings as Qt's own byte arrays. The
 * geometry is the gate: without a usable one, neither splitter is touched.
 */
#include "ui/WindowLayout.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace {
const QString GeometryKey = QStringLiteral("Window/Geometry");
const QString MainSplitterKey = QStringLiteral("Window/MainSplitter");
const QString FileSplitterKey = QStringLiteral("Window/FileSplitter");
} // namespace

bool RestoreWindowLayout(QWidget& window, QSplitter& mainSplitter, QSplitter& fileSplitter) {
    const QSettings settings;
    const QByteArray geometry = settings.value(GeometryKey).toByteArray();
    // A missing key reads as an empty array, so a first run returns here with the designed layout.
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) {
        return false;
    }
    // A splitter whose stored state does not apply keeps its designed sizes.
    mainSplitter.restoreState(settings.value(MainSplitterKey).toByteArray());
    fileSplitter.restoreState(settings.value(FileSplitterKey).toByteArray());
    return true;
}

void StoreWindowLayout(const QWidget& window, const QSplitter& mainSplitter,
                       const QSplitter& fileSplitter) {
    QSettings settings;
    // Each key must hold the state of the same widget that reads it back in RestoreWindowLayout.
    settings.setValue(GeometryKey, window.saveGeometry());
    settings.setValue(MainSplitterKey, mainSplitter.saveState());
    settings.setValue(FileSplitterKey, fileSplitter.saveState());
}

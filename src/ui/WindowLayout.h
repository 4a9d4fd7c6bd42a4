#pragma once
// The window's size, place and splitter positions, kept across runs in the settings: stored
// when the window closes, put back when it is made. A first run, or stored values that no
// longer apply (another screen, a damaged settings file), keep the designed layout.

class QSplitter;
class QWidget;

// Puts back the stored layout; whether there was one (the window then keeps its place).
bool RestoreWindowLayout(QWidget& window, QSplitter& mainSplitter, QSplitter& fileSplitter);
void StoreWindowLayout(const QWidget& window, const QSplitter& mainSplitter,
                       const QSplitter& fileSplitter);

#pragma once
// Long work of the core (checking, applying, removing and making mod packs) run off the window's
// thread: the window keeps painting, and no other command can start until the work has ended.
// Work that takes more than a moment shows a modal progress box with how far it is; its Cancel
// (or Escape) asks the work to stop, which the core heeds only while it is still reading; once
// writing has begun the box says so and waits for the end. The work's exception passes to the
// caller.
//
//   TPackCheck check;
//   RunWork(window, "Checking the pack", [&](const TPackProgress& progress) {
//       check = CheckModPack(pack, gameDir, progress);
//   });

#include <QString>

#include <functional>

#include "mods/PackProgress.h"

class QWidget;

void RunWork(QWidget* parent, const QString& title,
             const std::function<void(const TPackProgress& progress)>& work);

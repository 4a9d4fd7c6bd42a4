// The gallery over the synthetic game install (benchfiles::MakeInstall: 100 files, about 3,000
// textures), on Qt's offscreen platform, in one run:
// - the index and stock comparison in the background, from Open Folder to the gallery filled;
// - the first screen: from the index's end to every thumbnail in view made and painted, against
//   the index itself and against a 60 Hz frame;
// - scrolling through every thumbnail one step a frame (a quarter of the view's height,
//   scrolled programmatically, the view repainted at once as a wheel's scroll repaints it): the
//   longest gap between two paints of the view, against a 60 Hz frame, and how many thumbnails
//   were made along the way.
//
//   bench_gallery [FOLDER]   (the install is written into a temporary folder when none is given)

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "ui/FolderIndexer.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryView.h"
#include "ui/VelvaneMain.h"
#include "ui/Workspace.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// Notes the time of each paint of the view.
class TPaintClock : public QObject {
public:
    explicit TPaintClock(const QElapsedTimer& clock) : clock_(clock) {}
    qint64 LastPaintNs = -1;
    qint64 LongestGapNs = 0;
    int Paints = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 now = clock_.nsecsElapsed();
            if (LastPaintNs >= 0) {
                LongestGapNs = std::max(LongestGapNs, now - LastPaintNs);
            }
            LastPaintNs = now;
            ++Paints;
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// Whether every row the view shows has its thumbnail.
bool ScreenMade(const TGalleryView& gallery) {
    const QListView& list = *gallery.List;
    const QRect view = list.viewport()->rect();
    bool any = false;
    for (int i = 0; i < gallery.Filter->rowCount(); ++i) {
        const QModelIndex row = gallery.Filter->index(i, 0);
        if (!list.visualRect(row).intersects(view)) {
            if (any) {
                break; // rows run in order: past the screen
            }
            continue;
        }
        any = true;
        if (!gallery.Model->HasThumbnail(gallery.Filter->mapToSource(row).row())) {
            return false;
        }
    }
    return any;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VelvaneBench"));
    QSettings().clear();

    QTemporaryDir temporary;
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (folder.isEmpty()) {
        folder = temporary.path();
        try {
            const benchfiles::TInstall install = benchfiles::MakeInstall(folder.toStdString());
            std::printf("install: %d files, %.1f MiB, %d textures\n", install.Files,
                        static_cast<double>(install.Bytes) / (1 << 20), install.Textures);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench_gallery: %s\n", error.what());
            return 1;
        }
    }

    TMainForm form;
    form.resize(1280, 900);
    form.show();
    TGalleryView& gallery = *form.Workspace->Gallery;
    QElapsedTimer clock;
    clock.start();
    TPaintClock paints(clock);
    gallery.List->viewport()->installEventFilter(&paints);

    qint64 indexedNs = -1;
    qint64 comparedNs = -1;
    QObject::connect(form.Workspace->Indexer, &TFolderIndexer::Indexed,
                     [&] { indexedNs = clock.nsecsElapsed(); });
    QObject::connect(form.Workspace->Indexer, &TFolderIndexer::Compared,
                     [&] { comparedNs = clock.nsecsElapsed(); });

    const qint64 startNs = clock.nsecsElapsed();
    form.Workspace->OpenFolder(folder);
    while (indexedNs < 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // The first screen: every thumbnail in view made, and painted after that.
    qint64 screenNs = -1;
    while (screenNs < 0) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (ScreenMade(gallery)) {
            gallery.List->viewport()->repaint();
            screenNs = clock.nsecsElapsed();
        }
    }
    while (form.Workspace->Indexer->IsRunning()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double indexMs = (indexedNs - startNs) / 1e6;
    const double screenMs = (screenNs - indexedNs) / 1e6;
    std::printf("textures: %d\n", gallery.Model->rowCount());
    std::printf("index (background, window answering): %.0f ms\n", indexMs);
    std::printf("stock comparison after it: %.0f ms\n", (comparedNs - indexedNs) / 1e6);
    std::printf("first screen of thumbnails after the index: %.1f ms = %.3f x the index, "
                "%.1f frames\n",
                screenMs, screenMs / indexMs, screenMs / kFrameMs);

    // Scrolling, one step a frame, from the top to the end.
    QScrollBar& bar = *gallery.List->verticalScrollBar();
    bar.setValue(0);
    QApplication::processEvents();
    paints.LastPaintNs = -1;
    paints.LongestGapNs = 0;
    paints.Paints = 0;
    const int step = std::max(1, gallery.List->viewport()->height() / 4);
    const qint64 scrollStartNs = clock.nsecsElapsed();
    qint64 longestStepNs = 0;
    int steps = 0;
    std::vector<qint64> stepNs;
    while (bar.value() < bar.maximum()) {
        const qint64 stepStart = clock.nsecsElapsed();
        bar.setValue(bar.value() + step);
        gallery.List->viewport()->repaint();
        stepNs.push_back(clock.nsecsElapsed() - stepStart);
        longestStepNs = std::max(longestStepNs, stepNs.back());
        ++steps;
        // The rest of the frame goes to the event loop (thumbnails arriving).
        while (clock.nsecsElapsed() - stepStart < static_cast<qint64>(kFrameMs * 1e6)) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    const double scrollMs = (clock.nsecsElapsed() - scrollStartNs) / 1e6;
    const double gapMs = paints.LongestGapNs / 1e6;
    std::printf("scroll through all: %d steps in %.0f ms, %d paints\n", steps, scrollMs,
                paints.Paints);
    std::printf("longest gap between paints: %.1f ms = %.2f x a 60 Hz frame; longest step "
                "(scroll + paint): %.1f ms = %.2f x a frame\n",
                gapMs, gapMs / kFrameMs, longestStepNs / 1e6, longestStepNs / 1e6 / kFrameMs);
    std::sort(stepNs.begin(), stepNs.end());
    const auto over = std::count_if(stepNs.begin(), stepNs.end(), [](qint64 ns) {
        return ns > static_cast<qint64>(kFrameMs * 1e6);
    });
    if (!stepNs.empty()) {
        std::printf("steps (scroll + paint): median %.2f ms, 99th percentile %.2f ms, %lld of %zu "
                    "over a frame\n",
                    stepNs[stepNs.size() / 2] / 1e6, stepNs[stepNs.size() * 99 / 100] / 1e6,
                    static_cast<long long>(over), stepNs.size());
    }
    return 0;
}

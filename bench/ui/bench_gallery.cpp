// The gallery over the synthetic game install (benchfiles::MakeInstall: 100 files, about 3,000
// textures), driven through the window's own event loop, on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another (xvfb-run with QT_QPA_PLATFORM=xcb measures the X11 path, the
// flush of the window included). The folder is opened RUNS times (5 unless told) in one
// process; each run measures:
// - the first screen: from the index reaching the window's thread to the end of the event
//   that painted every thumbnail in view, against a 60 Hz frame; and the longest event from
//   Open Folder to the comparison with stock done (the window answers meanwhile);
// - a scroll from the top to the end, one wheel notch a frame: a precise 16 ms timer posts a
//   wheel event to the view, as a mouse would, and the frame ends with the event that repainted
//   the view. For each frame: its latency (the tick to the end of that paint) and the CPU time
//   of the window's thread in it; for the whole scroll: the longest single event the loop
//   dispatched (what a click or key would have waited for), the frames whose paint came after
//   the next tick (missed), and how many thumbnails arrived along the way;
// - typing a filter ("circuit1") a key at a time into the filter box and taking it back: the
//   longest event, and the longest time from a key to the view repainted.
// Every event is timed at the top of QApplication::notify, so queued thumbnails, timers, the
// wheel and the paint all count. The CPU time (the thread's own clock) tells the window's work
// apart from the waits of a loaded machine.
//
//   bench_gallery [FOLDER [RUNS]]   (the install is written into a temporary folder when FOLDER
//                                    is missing or "")

#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "ui/FolderIndexer.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryView.h"
#include "ui/ThumbnailLoader.h"
#include "ui/VelvaneMain.h"
#include "ui/Workspace.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kTickMs = 16;

// The CPU time of the calling thread.
qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Times every event dispatched at the top of the event loop (nested dispatches belong to the
// one around them) and tells AfterDispatch, with whether the gallery's view painted in it (and
// PaintTest, when set, held as it began to paint).
class TTimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    QElapsedTimer Clock;
    QWidget* Watched = nullptr; // the view whose paints are noted
    qint64 DispatchStartNs = 0; // when the event at the top of the loop began
    std::function<bool()> PaintTest;
    std::function<void(qint64 startNs, qint64 endNs, qint64 cpuNs, bool painted)> AfterDispatch;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = receiver == Watched && event->type() == QEvent::Paint;
        if (depth_ > 0) {
            // The view draws what the model holds as it paints: the test looks just before.
            if (paint && (!PaintTest || PaintTest())) {
                painted_ = true;
            }
            ++depth_;
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        painted_ = paint && (!PaintTest || PaintTest());
        const qint64 start = Clock.nsecsElapsed();
        DispatchStartNs = start;
        const qint64 cpu = ThreadCpuNs();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const qint64 end = Clock.nsecsElapsed();
        if (AfterDispatch) {
            AfterDispatch(start, end, ThreadCpuNs() - cpu, painted_);
        }
        return done;
    }

private:
    int depth_ = 0;
    bool painted_ = false;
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

// Runs the event loop until done() holds after an event, or seconds pass (false).
bool RunUntil(TTimedApplication& app, const std::function<bool()>& done, int seconds = 120) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    bool reached = false;
    const auto before = app.AfterDispatch;
    app.AfterDispatch = [&](qint64 start, qint64 end, qint64 cpu, bool painted) {
        if (before) {
            before(start, end, cpu, painted);
        }
        if (!reached && done()) {
            reached = true;
            loop.quit();
        }
    };
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    app.AfterDispatch = before;
    return reached;
}

double Ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

// "min–max" of values in ms.
std::string Range(std::vector<double> values) {
    if (values.empty()) {
        return "-";
    }
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f-%.1f", values.front(), values.back());
    return text;
}

struct TFrame {
    qint64 TickNs = 0;
    qint64 PaintedNs = -1;
    qint64 CpuNs = 0;
};

struct TScroll {
    std::vector<TFrame> Frames;
    qint64 LongestEventNs = 0;
    qint64 LongestEventCpuNs = 0;
    int Missed = 0;
    int Arrived = 0;
};

TScroll ScrollThrough(TTimedApplication& app, TGalleryView& gallery) {
    QListView& list = *gallery.List;
    QScrollBar& bar = *list.verticalScrollBar();
    bar.setValue(0);
    RunUntil(app, [&] { return ScreenMade(gallery) && gallery.Model->ThumbnailsSettled(); });

    TScroll scroll;
    const auto arrivals = QObject::connect(gallery.Model->Loader(), &TThumbnailLoader::Made,
                                           [&] { ++scroll.Arrived; });
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(kTickMs);
    bool ending = false;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        TFrame frame;
        frame.TickNs = app.Clock.nsecsElapsed();
        if (!scroll.Frames.empty() && scroll.Frames.back().PaintedNs < 0) {
            ++scroll.Missed; // the last frame is not painted yet
        }
        if (bar.value() >= bar.maximum()) {
            ending = true;
            ticks.stop();
            return;
        }
        scroll.Frames.push_back(frame);
        const QPointF at = list.viewport()->rect().center();
        QCoreApplication::postEvent(list.viewport(),
                                    new QWheelEvent(at, list.viewport()->mapToGlobal(at), QPoint(),
                                                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                                    Qt::NoScrollPhase, false));
    });
    const auto before = app.AfterDispatch;
    app.AfterDispatch = [&](qint64 start, qint64 end, qint64 cpu, bool painted) {
        scroll.LongestEventNs = std::max(scroll.LongestEventNs, end - start);
        scroll.LongestEventCpuNs = std::max(scroll.LongestEventCpuNs, cpu);
        if (scroll.Frames.empty()) {
            return;
        }
        TFrame& frame = scroll.Frames.back();
        if (frame.PaintedNs < 0 && start >= frame.TickNs) {
            frame.CpuNs += cpu;
            if (painted) {
                frame.PaintedNs = end;
            }
        }
    };
    ticks.start();
    RunUntil(app, [&] {
        return ending && (scroll.Frames.empty() || scroll.Frames.back().PaintedNs >= 0);
    });
    app.AfterDispatch = before;
    QObject::disconnect(arrivals);
    return scroll;
}

// Typing text into the filter box a key at a time, then taking it back with Backspace: the
// longest event, and the longest time from a key to the view repainted after it.
struct TTyping {
    qint64 LongestEventNs = 0;
    qint64 LongestToPaintNs = 0;
};

TTyping TypeFilter(TTimedApplication& app, TGalleryView& gallery, const QString& text) {
    TTyping typing;
    QList<QKeyEvent*> keys;
    for (const QChar c : text) {
        keys << new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        keys << new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    }
    const auto before = app.AfterDispatch;
    for (QKeyEvent* key : keys) {
        const qint64 sentNs = app.Clock.nsecsElapsed();
        bool painted = false;
        app.AfterDispatch = [&](qint64 start, qint64 end, qint64, bool paint) {
            typing.LongestEventNs = std::max(typing.LongestEventNs, end - start);
            if (paint && !painted) {
                painted = true;
                typing.LongestToPaintNs = std::max(typing.LongestToPaintNs, end - sentNs);
            }
        };
        QCoreApplication::postEvent(gallery.FilterEdit, key);
        // The view's batched layout and the thumbnails asked for go on after the first paint
        // (a key that leaves the rows shown as they were repaints no thumbnail).
        bool settled = false;
        QTimer::singleShot(100, [&] { settled = true; });
        RunUntil(app, [&] { return settled; });
    }
    app.AfterDispatch = before;
    return typing;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TTimedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VelvaneBench"));
    QSettings().clear();

    QTemporaryDir temporary;
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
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
    std::printf("platform: %s; %d runs; a frame at 60 Hz: %.1f ms, scroll ticks every %d ms\n",
                qPrintable(QApplication::platformName()), runs, kFrameMs, kTickMs);

    TMainForm form;
    form.resize(1280, 900);
    form.show();
    TGalleryView& gallery = *form.Workspace->Gallery;
    app.Watched = gallery.List->viewport();
    app.Clock.start();

    std::vector<double> indexMs, screenMs, screenCpuMs, openingEventMs, frameP99Ms, frameMaxMs,
        frameCpuMedianMs, frameCpuMaxMs, longestEventMs, longestEventCpuMs, typingEventMs,
        typingPaintMs;
    for (int run = 1; run <= runs; ++run) {
        qint64 indexedNs = -1;
        qint64 screenCpuNs = 0;
        qint64 screenNs = -1;
        const auto indexed = QObject::connect(form.Workspace->Indexer, &TFolderIndexer::Indexed,
                                              [&] { indexedNs = app.DispatchStartNs; });
        qint64 openingEventNs = 0;
        app.AfterDispatch = [&](qint64 start, qint64 end, qint64 cpu, bool painted) {
            openingEventNs = std::max(openingEventNs, end - start);
            if (indexedNs < 0 || screenNs >= 0 || start < indexedNs) {
                return;
            }
            screenCpuNs += cpu;
            if (painted) {
                screenNs = end;
            }
        };
        app.PaintTest = [&] { return indexedNs >= 0 && ScreenMade(gallery); };
        const qint64 startNs = app.Clock.nsecsElapsed();
        form.Workspace->OpenFolder(folder);
        // The first screen counts from the start of the event that brings the index (the
        // model's reset in it included).
        if (!RunUntil(app, [&] { return screenNs >= 0; })) {
            std::fprintf(stderr, "bench_gallery: the first screen never came\n");
            return 1;
        }
        app.PaintTest = nullptr;
        QObject::disconnect(indexed);
        RunUntil(app, [&] { return !form.Workspace->Indexer->IsRunning(); });
        app.AfterDispatch = nullptr;

        const TScroll scroll = ScrollThrough(app, gallery);
        gallery.FilterEdit->setFocus();
        const TTyping typing = TypeFilter(app, gallery, QStringLiteral("circuit1"));
        std::vector<double> latency, cpu;
        for (const TFrame& frame : scroll.Frames) {
            if (frame.PaintedNs >= 0) {
                latency.push_back(Ms(frame.PaintedNs - frame.TickNs));
                cpu.push_back(Ms(frame.CpuNs));
            }
        }
        std::sort(latency.begin(), latency.end());
        std::sort(cpu.begin(), cpu.end());
        if (latency.empty()) {
            std::fprintf(stderr, "bench_gallery: no frame was painted while scrolling\n");
            return 1;
        }
        indexMs.push_back(Ms(indexedNs - startNs));
        screenMs.push_back(Ms(screenNs - indexedNs));
        screenCpuMs.push_back(Ms(screenCpuNs));
        openingEventMs.push_back(Ms(openingEventNs));
        frameP99Ms.push_back(latency[latency.size() * 99 / 100]);
        frameMaxMs.push_back(latency.back());
        frameCpuMedianMs.push_back(cpu[cpu.size() / 2]);
        frameCpuMaxMs.push_back(cpu.back());
        longestEventMs.push_back(Ms(scroll.LongestEventNs));
        longestEventCpuMs.push_back(Ms(scroll.LongestEventCpuNs));
        typingEventMs.push_back(Ms(typing.LongestEventNs));
        typingPaintMs.push_back(Ms(typing.LongestToPaintNs));
        std::printf(
            "run %d: %d textures; index %.0f ms; first screen %.1f ms (%.2f frames, window's "
            "CPU %.1f ms); longest event while opening %.1f ms; scroll: %zu frames, %zu painted, "
            "%d missed, %d thumbnails made; frame "
            "latency median %.1f, p99 %.1f, max %.1f ms (%.2f frames); window's CPU a frame "
            "median %.1f, max %.1f ms; longest event %.1f ms (CPU %.1f ms); filter typed: "
            "longest event %.1f ms, key to repaint %.1f ms\n",
            run, gallery.Model->rowCount(), indexMs.back(), screenMs.back(),
            screenMs.back() / kFrameMs, screenCpuMs.back(), openingEventMs.back(),
            scroll.Frames.size(), latency.size(), scroll.Missed, scroll.Arrived,
            latency[latency.size() / 2], frameP99Ms.back(), frameMaxMs.back(),
            frameMaxMs.back() / kFrameMs, frameCpuMedianMs.back(), frameCpuMaxMs.back(),
            longestEventMs.back(), longestEventCpuMs.back(), typingEventMs.back(),
            typingPaintMs.back());
        std::fflush(stdout);
    }
    std::printf("\nranges over %d runs (ms; a frame is %.1f ms):\n", runs, kFrameMs);
    std::printf("  index in the background          %s\n", Range(indexMs).c_str());
    std::printf("  first screen after the index     %s (window's CPU %s)\n",
                Range(screenMs).c_str(), Range(screenCpuMs).c_str());
    std::printf("  longest event while opening      %s\n", Range(openingEventMs).c_str());
    std::printf("  scroll frame latency, p99        %s\n", Range(frameP99Ms).c_str());
    std::printf("  scroll frame latency, longest    %s\n", Range(frameMaxMs).c_str());
    std::printf("  window's CPU a frame, median     %s\n", Range(frameCpuMedianMs).c_str());
    std::printf("  window's CPU a frame, longest    %s\n", Range(frameCpuMaxMs).c_str());
    std::printf("  longest event while scrolling    %s (CPU %s)\n", Range(longestEventMs).c_str(),
                Range(longestEventCpuMs).c_str());
    std::printf("  filter typed: longest event      %s\n", Range(typingEventMs).c_str());
    std::printf("  filter typed: key to repaint     %s\n", Range(typingPaintMs).c_str());
    return 0;
}

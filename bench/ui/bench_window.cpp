// The window's Open command on a 16 MiB file of 300 textures (load, report, scan, a tree of
// 300 nodes with their rectangles), first in a new window and then repeated, against the loader
// alone and against the document's load (load, report, scan; no widgets) on the same file; the
// selection of a texture or rectangle node (details, preview, outline, repaint); mouse moves
// over the page with the status bar's pixel read-out against moves beside it; and the
// re-import after an external editor's save (from the file's change to the repainted preview)
// against the Import command with the same PNG; in one run on the offscreen platform.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "pbdf/PodFiles.h"
#include "support/TempFiles.h"
#include "textures/PodTextures.h"
#include "ui/ExternalEditing.h"
#include "ui/ImageControl.h"
#include "ui/Panel.h"
#include "ui/PodDocument.h"
#include "ui/TexturePreview.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

namespace {

constexpr int32_t kFileBytes = benchfiles::kTexturesFileBytes;
constexpr int kLargeTextures = benchfiles::kLargeTextures;
constexpr int kSmallTextures = benchfiles::kSmallTextures;

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / "velvane-bench-window.bl4").string();
}

// Writes the file once per run (encoded by the tests' fixture builder, not by the writer),
// checked to hold exactly its 300 textures.
void MakeFile() {
    try {
        benchfiles::MakeTexturesFile(BenchFile());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_window: %s\n", error.what());
        std::exit(1);
    }
}

void BM_LoadFromFile(benchmark::State& state) {
    TPodBdfStream stream;
    for (auto _ : state) {
        stream.Reset();
        stream.LoadFromFile(BenchFile());
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The scan alone over the loaded content: the part of Open that grows with the file.
void BM_ScanLoadedContent(benchmark::State& state) {
    TPodBdfStream stream;
    stream.LoadFromFile(BenchFile());
    for (auto _ : state) {
        TPodTextures textures;
        ScanTextures(stream.Memory(), stream.Size(), 1, 4, textures);
        benchmark::DoNotOptimize(textures.data());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The document's load: what Open does short of the window's tree and memo.
void BM_DocumentLoad(benchmark::State& state) {
    TPodDocument document;
    const QString file = QString::fromStdString(BenchFile());
    for (auto _ : state) {
        document.Load(file);
        benchmark::DoNotOptimize(document.Textures().data());
    }
    if (document.Textures().size() != size_t{kLargeTextures + kSmallTextures}) {
        state.SkipWithError("the document does not hold 300 textures");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// A shown window whose Open dialog answers with the bench file; error boxes answered without
// windows.
struct TShownWindow {
    TShownWindow() {
        form.OnErrorBox = [](const QString& text) {
            std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
        };
        form.OpenDialog->Executor = [](TFileDialog& dialog) {
            dialog.FileName = QString::fromStdString(BenchFile());
            return true;
        };
        form.show();
        QApplication::processEvents();
    }
    TMainForm form;
};

// The same with the bench file open.
struct TOpenWindow : TShownWindow {
    TOpenWindow() {
        form.OpenButtonClick();
        QApplication::processEvents();
    }
};

// The first load of a new document as the first Open meets it: no memory kept from an earlier
// file, and a new window just shown (outside the timing, as in BM_FirstOpenCommand), whose
// making leaves the caches as the first Open finds them.
void BM_FirstDocumentLoad(benchmark::State& state) {
    const QString file = QString::fromStdString(BenchFile());
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TShownWindow>();
        auto document = std::make_unique<TPodDocument>();
        state.ResumeTiming();
        document->Load(file);
        benchmark::DoNotOptimize(document->Textures().data());
        state.PauseTiming();
        document.reset();
        window.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The first Open in a new window: nothing to clear, no memory kept from an earlier file.
void BM_FirstOpenCommand(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TShownWindow>();
        state.ResumeTiming();
        window->form.OpenButtonClick();
        state.PauseTiming();
        const bool filled =
            window->form.TexsTreeView->NodeCount() == kLargeTextures + kSmallTextures;
        window.reset();
        state.ResumeTiming();
        if (!filled) {
            state.SkipWithError("the tree does not hold 300 nodes");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_OpenCommand(benchmark::State& state) {
    TOpenWindow window;
    for (auto _ : state) {
        window.form.OpenButtonClick();
        // The repaint of tree and memo follows in the event loop, outside the command.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (window.form.TexsTreeView->NodeCount() != kLargeTextures + kSmallTextures) {
        state.SkipWithError("the tree does not hold 300 nodes");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The document's load as a repeated Open meets it: after the window has repainted the tree and
// memo of the file before (outside the timing, as in BM_OpenCommand), whose work leaves the
// caches as the next Open finds them. Open against this is what the window adds to the core's
// work; against BM_DocumentLoad, loads back to back, it also counts the caches the repaint took.
void BM_DocumentLoadAfterRepaint(benchmark::State& state) {
    TOpenWindow window;
    TPodDocument document;
    const QString file = QString::fromStdString(BenchFile());
    for (auto _ : state) {
        state.PauseTiming();
        window.form.OpenButtonClick();
        QApplication::processEvents();
        state.ResumeTiming();
        document.Load(file);
        benchmark::DoNotOptimize(document.Textures().data());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The repaint after an Open: the tree of 300 nodes, the memo.
void BM_RepaintAfterOpen(benchmark::State& state) {
    TOpenWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        window.form.OpenButtonClick();
        state.ResumeTiming();
        QApplication::processEvents();
    }
}

// Selects, in turn, two nodes of textures of the given side, and repaints.
void Select(benchmark::State& state, bool rectangle) {
    TOpenWindow window;
    TTreeView& tree = *window.form.TexsTreeView;
    const int first = state.range(0) == 128 ? kLargeTextures : 0;
    QModelIndex nodes[2] = {tree.Node(first), tree.Node(first + 1)};
    if (rectangle) {
        nodes[0] = tree.Child(first, 1);
        nodes[1] = tree.Child(first + 1, 2);
    }
    int turn = 0;
    for (auto _ : state) {
        tree.Select(nodes[turn]);
        turn ^= 1;
        QApplication::processEvents();
    }
    if (!window.form.ImportAction->isEnabled()) {
        state.SkipWithError("the selection did not show the texture");
    }
}

void BM_SelectTextureNode(benchmark::State& state) {
    Select(state, false);
}
void BM_SelectRectangleNode(benchmark::State& state) {
    Select(state, true);
}

// Mouse moves over texture 0's page, each with the repaints it causes: over the preview, where
// the status bar reads out the pixel under the mouse, against the same moves over the view
// panel beside it, which nothing watches.
void MouseMoves(benchmark::State& state, bool overPage) {
    TOpenWindow window;
    window.form.TexsTreeView->Select(window.form.TexsTreeView->Node(0));
    QApplication::processEvents();
    QWidget* target = overPage ? static_cast<QWidget*>(window.form.Preview)
                               : static_cast<QWidget*>(window.form.ViewPanel);
    const QPoint origin = window.form.ViewImage->PictureOrigin();
    int step = 0;
    for (auto _ : state) {
        const QPointF at(origin + QPoint(10 + step % 200, 10 + step % 150));
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QApplication::processEvents();
    }
}

void BM_MouseMoveOverPage(benchmark::State& state) {
    MouseMoves(state, true);
}
void BM_MouseMoveBesidePage(benchmark::State& state) {
    MouseMoves(state, false);
}

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The window with texture 0 (256 x 256) shown and handed to an editor; two different PNG
// files of it to save in turn, as the editor would.
struct TEditingWindow : TOpenWindow {
    explicit TEditingWindow(int settleInterval) {
        form.ExternalEditing->SetSettleInterval(settleInterval);
        form.OnLaunchEditor = [this](const QString& path) {
            file = path;
            return QString();
        };
        form.OnAskSaveChanges = [](const QString&, bool) { return TSaveChangesAnswer::Discard; };
        form.TexsTreeView->Select(form.TexsTreeView->Node(0));
        form.EditExternallyClick();
        QFile handed(file);
        if (!handed.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_window: no file was handed to the editor\n");
            std::exit(1);
        }
        saves[0] = handed.readAll();
        QImage painted = QImage::fromData(saves[0], "PNG");
        painted.invertPixels();
        QBuffer buffer(&saves[1]);
        buffer.open(QIODevice::WriteOnly);
        painted.save(&buffer, "PNG");
        form.ViewImage->installEventFilter(&paints);
        QObject::connect(form.ExternalEditing, &TExternalEditing::Saved, [this] {
            // Connected after the window's own slot: the import has run.
            imported = true;
            paintsAtImport = paints.Paints;
        });
        QApplication::processEvents();
    }

    // Runs the event loop until the import has run and the preview has been painted since.
    bool WaitForRepaint() {
        QElapsedTimer waited;
        waited.start();
        while (!(imported && paints.Paints > paintsAtImport)) {
            if (waited.elapsed() > 10000) {
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        imported = false;
        return true;
    }

    QString file;
    QByteArray saves[2];
    TPaintCounter paints;
    bool imported = false;
    int paintsAtImport = 0;
};

// From the editor's save of the file to the repainted preview, with the settle interval of
// the argument (0, and the interval the window uses).
void BM_ReimportAfterEditorSave(benchmark::State& state) {
    TEditingWindow window(static_cast<int>(state.range(0)));
    int turn = 1;
    for (auto _ : state) {
        QFile save(window.file);
        save.open(QIODevice::WriteOnly | QIODevice::Truncate);
        save.write(window.saves[turn]);
        save.close();
        turn ^= 1;
        if (!window.WaitForRepaint()) {
            state.SkipWithError("the save was not imported");
            break;
        }
    }
}

// The Import command with the same PNG files through its dialog, and the repaint.
void BM_ImportCommandPng(benchmark::State& state) {
    TEditingWindow window(TExternalEditing::DefaultSettleInterval);
    QTemporaryDir folder;
    QString files[2];
    for (int i = 0; i < 2; ++i) {
        files[i] = folder.filePath(QStringLiteral("save%1.png").arg(i));
        QFile out(files[i]);
        out.open(QIODevice::WriteOnly);
        out.write(window.saves[i]);
    }
    int turn = 1;
    window.form.ImpoDialog->Executor = [&](TFileDialog& dialog) {
        dialog.ChooseType(3);
        dialog.FileName = files[turn];
        return true;
    };
    for (auto _ : state) {
        const int paints = window.paints.Paints;
        window.form.ImpoButtonClick();
        turn ^= 1;
        while (window.paints.Paints == paints) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
    }
}

BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLoadedContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoadAfterRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDocumentLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectTextureNode)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectRectangleNode)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveOverPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveBesidePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportCommandPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReimportAfterEditorSave)
    ->Arg(0)
    ->Arg(TExternalEditing::DefaultSettleInterval)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The window's settings (the Open dialog's folder) go to a folder of this run.
    QApplication::setOrganizationName(QStringLiteral("VelvaneBench"));
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    MakeFile();
    const int result = RunWithRatios(argc, argv, [](TRatioReporter& reporter) {
        reporter.AddRatio("BM_ScanLoadedContent", "BM_LoadFromFile");
        reporter.AddRatio("BM_FirstOpenCommand", "BM_LoadFromFile");
        reporter.AddRatio("BM_DocumentLoad", "BM_LoadFromFile");
        reporter.AddRatio("BM_OpenCommand", "BM_LoadFromFile");
        reporter.AddRatio("BM_OpenCommand", "BM_DocumentLoad");
        reporter.AddRatio("BM_OpenCommand", "BM_DocumentLoadAfterRepaint");
        reporter.AddRatio("BM_FirstOpenCommand", "BM_DocumentLoad");
        reporter.AddRatio("BM_FirstOpenCommand", "BM_FirstDocumentLoad");
        reporter.AddRatio("BM_MouseMoveOverPage", "BM_MouseMoveBesidePage");
        reporter.AddRatio("BM_ReimportAfterEditorSave/0/real_time",
                          "BM_ImportCommandPng/real_time");
        reporter.AddRatio("BM_ReimportAfterEditorSave/250/real_time",
                          "BM_ImportCommandPng/real_time");
    });
    std::filesystem::remove(BenchFile());
    return result;
}

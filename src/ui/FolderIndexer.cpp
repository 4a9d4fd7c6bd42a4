/*
 * Runs indexing and stock comparison on a worker thread and hands results to the window's thread
 * as queued calls. The worker shares only the atomic cancel_ flag; running_ and run_ belong to the
 * window's thread. Start and Compare both stop the previous run first, then launch Run with the
 * new run number, which each posted call checks before it emits.
 */
#include "ui/FolderIndexer.h"

#include <QMetaObject>

#include <exception>
#include <new>

#include "pbdf/PodConst.h"
#include "ui/LocalPath.h"

TFolderIndexer::TFolderIndexer(QObject* parent) : QObject(parent) {}

// The worker uses this object, and destroying a joinable std::thread ends the program, so it is
// joined here.
TFolderIndexer::~TFolderIndexer() {
    Stop();
}

// Only raises the flag: the run keeps its number, so its last results and Finished still arrive,
// and running_ stays true until then.
void TFolderIndexer::Cancel() {
    cancel_ = true;
}

// The order matters: the flag is lowered only after the join, or the old worker could miss it.
// Raising run_ then discards whatever that worker left queued, its Finished included, which is why
// running_ is reset here.
void TFolderIndexer::Stop() {
    cancel_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
    cancel_ = false;
    running_ = false;
    ++run_;
}

void TFolderIndexer::Start(const QString& folder, const QString& stockFolder) {
    Stop();
    running_ = true;
    worker_ = std::thread(&TFolderIndexer::Run, this, run_, LocalPath(folder), nullptr,
                          LocalPath(stockFolder));
}

void TFolderIndexer::Compare(std::shared_ptr<const TFolderIndex> index,
                             const QString& stockFolder) {
    Stop();
    running_ = true;
    worker_ = std::thread(&TFolderIndexer::Run, this, run_, std::string(), std::move(index),
                          LocalPath(stockFolder));
}

void TFolderIndexer::Run(int run, const std::string& folder,
                         std::shared_ptr<const TFolderIndex> index,
                         const std::string& stockFolder) {
    // Everything reaches the window through its event loop; a result of a run since replaced
    // (run_ moved on) is dropped there.
    const auto post = [this, run](auto deliver) {
        QMetaObject::invokeMethod(
            this,
            [this, run, deliver = std::move(deliver)] {
                if (run == run_) {
                    deliver();
                }
            },
            Qt::QueuedConnection);
    };
    try {
        if (!index) {
            TIndexOptions options;
            options.Cancel = &cancel_;
            options.Progress = [&](const TIndexProgress& p) {
                const QString text =
                    QStringLiteral("Indexing %1 of %2 files...").arg(p.FilesDone).arg(p.FilesTotal);
                post([this, text, done = p.BytesDone, total = p.BytesTotal] {
                    emit Progress(text, done, total);
                });
            };
            auto made = std::make_shared<const TFolderIndex>(IndexFolder(folder, options));
            index = made;
            post([this, made] { emit Indexed(made); });
        }
        // A cancelled index has already been delivered as Indexed; the comparison is skipped and
        // the run just finishes.
        if (index->Cancelled) {
            post([this] {
                running_ = false;
                emit Finished();
            });
            return;
        }
        TCompareOptions options;
        options.Cancel = &cancel_;
        options.Progress = [&](size_t done, size_t total) {
            const QString text =
                QStringLiteral("Comparing with stock: %1 of %2 files...").arg(done).arg(total);
            post([this, text, done, total] {
                emit Progress(text, static_cast<qint64>(done), static_cast<qint64>(total));
            });
        };
        auto compared = std::make_shared<const TStockComparisons>(
            CompareWithStock(*index, stockFolder, options));
        post([this, compared] { emit Compared(compared); });
    } catch (const std::bad_alloc&) {
        // Exceptions are caught on the worker because one leaving a thread's function would
        // terminate the program. Finished still follows Failed below.
        post([this] { emit Failed(QString::fromLatin1(PodConst::SOutOfMemory)); });
    } catch (const std::exception& e) {
        post([this, message = QString::fromUtf8(e.what())] { emit Failed(message); });
    }
    post([this] {
        running_ = false;
        emit Finished();
    });
}

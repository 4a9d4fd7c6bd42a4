#pragma once
// TFolderIndexer: indexes a game folder on a thread of its own (IndexFolder), then compares
// every file that has a stock version with it (CompareWithStock), while the window answers.
// Progress and results come back to the window's thread as queued signals; Cancel stops the
// run at the next file, and a run started anew or the indexer's end cancels and waits for the
// one before (at most one file's load).
//
//   indexer->Start(folder, stockFolder);   // Progress..., Indexed, Compared (or Failed)
//   indexer->Compare(index, otherStock);   // the comparison alone, on an index already made

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#include "workspace/FileComparison.h"
#include "workspace/FolderIndex.h"

class TFolderIndexer : public QObject {
    Q_OBJECT
public:
    explicit TFolderIndexer(QObject* parent = nullptr);
    ~TFolderIndexer() override;

    // Indexes folder, then compares with the stock versions (stockFolder "": backups only).
    void Start(const QString& folder, const QString& stockFolder);
    // Compares the files of index with their stock versions again (another stock folder).
    void Compare(std::shared_ptr<const TFolderIndex> index, const QString& stockFolder);
    // Stops the run at the next file; what was done comes back marked Cancelled.
    void Cancel();
    bool IsRunning() const { return running_; }

signals:
    // text: "Indexing 3 of 100 files..." and the like; done and total for a progress bar.
    void Progress(const QString& text, qint64 done, qint64 total);
    void Indexed(std::shared_ptr<const TFolderIndex> index);
    void Compared(std::shared_ptr<const TStockComparisons> comparisons);
    // The folder could not be listed (the index raised); nothing else comes of the run.
    void Failed(const QString& message);
    // The run ended, however it ended.
    void Finished();

private:
    void Stop();
    void Run(int run, const std::string& folder, std::shared_ptr<const TFolderIndex> index,
             const std::string& stockFolder);

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    // Runs are numbered (on the window's thread), so that a late queued result of a run
    // replaced is dropped.
    int run_ = 0;
};

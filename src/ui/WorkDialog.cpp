#include "ui/WorkDialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace {

// How long work runs before its progress box shows.
constexpr int ShowAfterMs = 400;

// The step names the core reports, as the box shows them.
QString StepText(const std::string& step) {
    if (step == "Checking") {
        return QStringLiteral("Checking the textures...");
    }
    if (step == "Reading") {
        return QStringLiteral("Reading the data files...");
    }
    if (step == "Writing") {
        return QStringLiteral("Writing (this cannot be cancelled)...");
    }
    if (step == "Pictures") {
        return QStringLiteral("Reading the pictures...");
    }
    return QString::fromStdString(step) + QStringLiteral("...");
}

// The progress box: it closes only when the work ends; closing it or Cancel asks the work to
// stop.
class TWorkDialog : public QDialog {
public:
    TWorkDialog(QWidget* parent, const QString& title) : QDialog(parent) {
        setWindowTitle(title);
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        step_ = new QLabel(QStringLiteral("Starting..."));
        bar_ = new QProgressBar;
        bar_->setRange(0, 0);
        bar_->setMinimumWidth(320);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        cancel_ = buttons->button(QDialogButtonBox::Cancel);
        layout->addWidget(step_);
        layout->addWidget(bar_);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, &TWorkDialog::reject);
    }

    std::atomic<bool> Cancelled{false};

    // Shows a step of the work (on the window's thread).
    void Show(const std::string& step, size_t done, size_t total) {
        writing_ = writing_ || step == "Writing";
        if (!Cancelled || writing_) {
            step_->setText(StepText(step));
        }
        cancel_->setEnabled(!writing_ && !Cancelled);
        // The bar counts in whole steps of at most 100000, whatever the total.
        if (total == 0) {
            bar_->setRange(0, 0);
        } else {
            bar_->setRange(0, 100000);
            bar_->setValue(static_cast<int>(static_cast<double>(done) * 100000.0 /
                                            static_cast<double>(total)));
        }
    }

    // Ends the box once the work has ended; nothing else closes it.
    void Finish() {
        finished_ = true;
        QDialog::done(QDialog::Accepted);
    }

    void done(int result) override {
        if (finished_) {
            QDialog::done(result);
        }
    }

    void reject() override {
        if (writing_ || Cancelled) {
            return;
        }
        Cancelled = true;
        cancel_->setEnabled(false);
        step_->setText(QStringLiteral("Cancelling..."));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        reject();
    }

private:
    QLabel* step_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool writing_ = false;
    bool finished_ = false;
};

} // namespace

void RunWork(QWidget* parent, const QString& title,
             const std::function<void(const TPackProgress& progress)>& work) {
    TWorkDialog dialog(parent, title);
    // Called on the work's thread: the box is updated on the window's, through its event
    // queue; events still queued when the box is gone are dropped with it.
    const TPackProgress progress = [&dialog](const std::string& step, size_t done, size_t total) {
        QMetaObject::invokeMethod(
            &dialog, [&dialog, step, done, total] { dialog.Show(step, done, total); },
            Qt::QueuedConnection);
        return !dialog.Cancelled.load();
    };
    std::exception_ptr failure;
    bool ended = false; // on the window's thread
    QEventLoop quiet;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                ended = true;
                quiet.quit();
                dialog.Finish();
            },
            Qt::QueuedConnection);
    });
    // Work that ends within a moment shows no box: until then the window paints but takes no
    // input (what the user types or clicks waits for the work's end). Longer work shows the box,
    // modal, whose loop runs until the work's end closes it.
    QTimer::singleShot(ShowAfterMs, &quiet, &QEventLoop::quit);
    quiet.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended) {
        dialog.exec();
    }
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

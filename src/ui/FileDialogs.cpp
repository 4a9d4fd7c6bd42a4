#include "ui/FileDialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>

#include "ui/ScopeExit.h"

namespace {

// The Qt dialog behind TFileDialog: refuses what the options refuse before accepting.
class TQtFileDialog : public QFileDialog {
public:
    TQtFileDialog(const TFileDialog& owner, QWidget* parent) : QFileDialog(parent), owner_(owner) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
            const QString refusal = owner_.RefusalOf(files.first());
            if (!refusal.isEmpty()) {
                QMessageBox::warning(this, windowTitle(), refusal);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    const TFileDialog& owner_;
};

// The picture of the file under the cursor, scaled down to fit, beside the file list.
void AddPicturePreview(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) {
        return;
    }
    constexpr int previewSize = 160;
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(previewSize, previewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) {
                         QImageReader reader(path);
                         const QImage image = QFileInfo(path).isFile() ? reader.read() : QImage();
                         if (image.isNull()) {
                             preview->clear();
                             return;
                         }
                         const QSize fit(previewSize - 8, previewSize - 8);
                         const QImage shown =
                             image.width() > fit.width() || image.height() > fit.height()
                                 ? image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : image;
                         preview->setPixmap(QPixmap::fromImage(shown));
                     });
}

} // namespace

TFileDialog::TFileDialog(QWidget* owner, TKind kind, bool picture)
    : owner_(owner), kind_(kind), picture_(picture) {}

TFileDialog::~TFileDialog() = default;

int TFileDialog::FilterIndex() const {
    return showing_ ? liveIndex_ : filterIndex_;
}

void TFileDialog::SetFilterIndex(int index) {
    filterIndex_ = index;
    if (showing_) {
        liveIndex_ = index;
    }
}

void TFileDialog::SetDefaultExt(const QString& extension) {
    defaultExt_ = extension;
    if (shown_ != nullptr) {
        shown_->setDefaultSuffix(extension);
    }
}

int TFileDialog::FilterCount() const {
    return static_cast<int>(QtNameFilters(Filter).size());
}

QStringList TFileDialog::QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses and, with the name filter details
        // hidden, shows the text before them: the display text exactly.
        result.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result;
}

int TFileDialog::EntryOfQtFilter(const QString& qtFilterText) const {
    const QStringList parts = Filter.split(QLatin1Char('|'));
    const QStringList filters = QtNameFilters(Filter);
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i] == qtFilterText || parts[2 * i] == qtFilterText) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool TFileDialog::Execute() {
    const int count = FilterCount();
    liveIndex_ = filterIndex_ >= 1 && filterIndex_ <= count ? filterIndex_ : 1;
    showing_ = true;
    TScopeExit hidden([this] { showing_ = false; });
    bool confirmed = false;
    if (Executor) {
        confirmed = Executor(*this);
        // A name typed without extension gets the default one, as in the Qt dialog.
        if (confirmed && !defaultExt_.isEmpty() && !FileName.isEmpty() &&
            !QFileInfo(FileName).fileName().contains(QLatin1Char('.'))) {
            FileName += QLatin1Char('.') + defaultExt_;
        }
    } else {
        confirmed = ExecuteQtDialog();
    }
    if (confirmed) {
        filterIndex_ = liveIndex_;
    }
    return confirmed;
}

void TFileDialog::ChooseType(int index) {
    if (!showing_ || index == liveIndex_) {
        return;
    }
    liveIndex_ = index;
    emit TypeChanged();
}

std::unique_ptr<QFileDialog> TFileDialog::CreateQtDialog() const {
    auto dialog = std::make_unique<TQtFileDialog>(*this, owner_);
    // Qt's own dialog: it shows the filter texts as given and reports type changes at once.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    if (kind_ == TKind::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode((Options & ofFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    }
    dialog->setOption(QFileDialog::DontConfirmOverwrite, (Options & ofOverwritePrompt) == 0);
    if ((Options & ofForceShowHidden) != 0) {
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    }
    dialog->setSizeGripEnabled((Options & ofEnableSizing) != 0);
    const QStringList filters = QtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const int index = showing_ ? liveIndex_ : filterIndex_;
        dialog->selectNameFilter(filters[index >= 1 && index <= filters.size() ? index - 1 : 0]);
    }
    if (!InitialDir.isEmpty()) {
        dialog->setDirectory(InitialDir);
    }
    if (!FileName.isEmpty()) {
        dialog->selectFile(FileName);
    }
    dialog->setDefaultSuffix(defaultExt_);
    if (picture_) {
        AddPicturePreview(*dialog);
    }
    return dialog;
}

QString TFileDialog::RefusalOf(const QString& path) const {
    if (kind_ != TKind::Save) {
        return {};
    }
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if ((Options & ofPathMustExist) != 0 && !folder.isDir()) {
        return QStringLiteral("The folder %1 does not exist.").arg(info.absolutePath());
    }
    if ((Options & ofNoReadOnlyReturn) != 0) {
        // Read-only: not writable by this user, or its owner's write permission is off.
        if (info.exists() && (!info.isWritable() || !(info.permissions() & QFile::WriteOwner))) {
            return QStringLiteral("%1 is read-only.\nChoose another file name.")
                .arg(info.fileName());
        }
        if (folder.isDir() && !folder.isWritable()) {
            return QStringLiteral("The folder %1 is write-protected.\nChoose another folder.")
                .arg(info.absolutePath());
        }
    }
    return {};
}

bool TFileDialog::ExecuteQtDialog() {
    std::unique_ptr<QFileDialog> dialog = CreateQtDialog();
    QFileDialog* shown = dialog.get();
    QObject::connect(shown, &QFileDialog::filterSelected, shown, [this](const QString& text) {
        if (const int entry = EntryOfQtFilter(text); entry > 0) {
            ChooseType(entry);
        }
    });
    shown_ = shown;
    TScopeExit forget([this] { shown_ = nullptr; });
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) {
        return false;
    }
    FileName = files.first();
    if (const int entry = EntryOfQtFilter(dialog->selectedNameFilter()); entry > 0) {
        liveIndex_ = entry;
    }
    return true;
}

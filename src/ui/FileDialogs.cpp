/*
 * Shows an open or save dialog described by a "text|patterns" filter string, a type index counted
 * from 1 and option bits. Execute works on a live copy of the index and hands over to Executor, if
 * set, or to a dialog from CreateQtDialog; the index is kept when the user confirms. In a save
 * dialog, accept sends the chosen name through AcceptedName, which completes it (FinalName),
 * checks it (RefusalOf) and asks before replacing a file. An empty result there leaves the dialog
 * open for another choice.
 */
#include "ui/FileDialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>

#include "ui/ScopeExit.h"

namespace {

// The Qt dialog behind TFileDialog. A save dialog accepts the final name of what the user chose
// (the type's extension added), after checking that name against the options and asking
// before it replaces a file; Qt's own check would see the name without the extension.
class TQtFileDialog : public QFileDialog {
public:
    TQtFileDialog(const TFileDialog& owner, QWidget* parent) : QFileDialog(parent), owner_(owner) {}

    // The name accepted, or empty when Qt's own acceptance chose it.
    const QString& AcceptedName() const { return accepted_; }

    void accept() override {
        const QStringList files = selectedFiles();
        // An open dialog needs no save checks, and a folder chosen in a save dialog is left to Qt,
        // not taken as a file name.
        if (owner_.Kind() != TFileDialog::TKind::Save || files.isEmpty() ||
            QFileInfo(files.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        accepted_ = owner_.AcceptedName(files.first());
        if (!accepted_.isEmpty()) {
            // Accepted as QFileDialog's own accept ends, without its check of the typed name.
            done(QDialog::Accepted);
        }
    }

private:
    // Held by reference, so the TFileDialog has to outlive this dialog; ExecuteQtDialog keeps the
    // dialog within one call.
    const TFileDialog& owner_;
    QString accepted_;
};

// The picture of the file under the cursor, scaled down to fit, beside the file list.
void AddPicturePreview(QFileDialog& dialog) {
    // Relies on the inner layout of Qt's own dialog being a grid. With another layout, or none,
    // the dialog goes without a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) {
        return;
    }
    constexpr int previewSize = 160;
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(previewSize, previewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // columnCount() is the first column past the existing ones, so the label stands at the right
    // edge over the full height.
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // The label is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) {
                         QImageReader reader(path);
                         const QImage image = QFileInfo(path).isFile() ? reader.read() : QImage();
                         if (image.isNull()) {
                             preview->clear();
                             return;
                         }
                         const QSize fit(previewSize - 8, previewSize - 8);
                         // Pictures are scaled down but not up. The room is 160 - 8 = 152 each
                         // way: 304 x 100 is shown as 152 x 50, while 64 x 64 stays as it is.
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
    // Written even while the dialog shows, so an index set by code survives a cancel, unlike a
    // type the user picked.
    filterIndex_ = index;
    if (showing_) {
        liveIndex_ = index;
    }
}

void TFileDialog::SetDefaultExt(const QString& extension) {
    defaultExt_ = extension;
    // Lets a receiver of TypeChanged switch the extension of the dialog that is open.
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
    // "PNG|*.png;*.apng|All|*" gives "PNG (*.png *.apng)" and "All (*)". A last text without
    // patterns is dropped, and an empty filter gives an empty list.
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
        // With the details hidden Qt may name a filter without its patterns, so both forms match.
        // Entry i has its text at parts[2 * i]. The result counts from 1, 0 means no match, and
        // the first of two equal entries wins.
        if (filters[i] == qtFilterText || parts[2 * i] == qtFilterText) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool TFileDialog::Execute() {
    const int count = FilterCount();
    // An index outside 1 to count falls back to the first type.
    liveIndex_ = filterIndex_ >= 1 && filterIndex_ <= count ? filterIndex_ : 1;
    showing_ = true;
    // Runs on every way out, an exception from Executor included, so FilterIndex goes back to the
    // kept index.
    TScopeExit hidden([this] { showing_ = false; });
    bool confirmed = false;
    if (Executor) {
        confirmed = Executor(*this);
        if (confirmed) {
            FileName = FinalName(FileName);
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
    // Set before the signal, so that receivers asking FilterIndex get the new type. Choosing the
    // current type again emits nothing.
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
        // Comes after the directory is set, so an absolute FileName overrides InitialDir.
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
    // The first objection found is returned, and an empty string means there is none. Without this
    // option a missing folder is passed over here, and the folder check below does not apply to it
    // either.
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

QString TFileDialog::FinalName(const QString& chosen) const {
    const QString name = QFileInfo(chosen).fileName();
    if (name.isEmpty() || defaultExt_.isEmpty()) {
        return chosen;
    }
    const QString suffix = QLatin1Char('.') + defaultExt_;
    // With png as the extension and ofAddTypeExtension set, "a.b" becomes "a.b.png" and "a.PNG"
    // stays. Without the option a dot anywhere in the name is enough: "a.b" stays and "a" becomes
    // "a.png". The test looks at the name alone, so dots in folder names do not count.
    const bool add = (Options & ofAddTypeExtension) != 0
                         ? !name.endsWith(suffix, Qt::CaseInsensitive)
                         : !name.contains(QLatin1Char('.'));
    if (!add) {
        return chosen;
    }
    // "name." gets the extension after its dot, not a second one.
    return chosen.endsWith(QLatin1Char('.')) ? chosen + defaultExt_ : chosen + suffix;
}

QString TFileDialog::AcceptedName(const QString& chosen) const {
    QString name = FinalName(chosen);
    if (kind_ != TKind::Save) {
        return name;
    }
    // The open dialog is the parent, so that the messages appear over it and not behind it.
    QWidget* parent = shown_ != nullptr ? static_cast<QWidget*>(shown_) : owner_;
    const QString title = shown_ != nullptr ? shown_->windowTitle() : QString();
    if (const QString refusal = RefusalOf(name); !refusal.isEmpty()) {
        if (OnRefused) {
            OnRefused(refusal);
        } else {
            QMessageBox::warning(parent, title, refusal);
        }
        return {};
    }
    const QFileInfo info(name);
    // exists() follows links and is false for one whose target is gone; the link itself would
    // still be replaced, so it is asked about too.
    if ((Options & ofOverwritePrompt) != 0 && (info.exists() || info.isSymLink())) {
        const bool replace =
            OnAskReplace
                ? OnAskReplace(name)
                : QMessageBox::warning(
                      parent, title,
                      QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                          .arg(info.fileName()),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        if (!replace) {
            return {};
        }
    }
    return name;
}

bool TFileDialog::ExecuteQtDialog() {
    std::unique_ptr<QFileDialog> dialog = CreateQtDialog();
    // Holds because CreateQtDialog makes a TQtFileDialog whatever the options.
    auto* shown = static_cast<TQtFileDialog*>(dialog.get());
    QObject::connect(shown, &QFileDialog::filterSelected, shown, [this](const QString& text) {
        if (const int entry = EntryOfQtFilter(text); entry > 0) {
            ChooseType(entry);
        }
    });
    shown_ = shown;
    // Declared after dialog and so run before its destruction: shown_ does not point to a deleted
    // dialog.
    TScopeExit forget([this] { shown_ = nullptr; });
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList files = dialog->selectedFiles();
    // An accepted name is already completed and checked. It is empty when Qt's own accept ended
    // the dialog, as in an open dialog, and the extension is then added here.
    if (!shown->AcceptedName().isEmpty()) {
        FileName = shown->AcceptedName();
    } else if (!files.isEmpty()) {
        FileName = FinalName(files.first());
    } else {
        return false;
    }
    if (const int entry = EntryOfQtFilter(dialog->selectedNameFilter()); entry > 0) {
        // Assigned directly, so a type seen only at the end is kept without a TypeChanged after
        // the dialog has closed.
        liveIndex_ = entry;
    }
    return true;
}

#pragma once
// The window's file dialogs as small objects with the properties the commands set and read:
// FileName (set before showing, the chosen file's full path after), InitialDir, Filter in the
// form "text|pattern|text|pattern" (patterns separated by ";"), FilterIndex (entries numbered
// from 1; 0 before the first confirmed use, which shows entry 1), DefaultExt (appended to a
// name typed without extension) and Options. TypeChanged is emitted while the dialog shows,
// each time the user picks another file type.
//
// Execute() shows a Qt file dialog and returns whether the user confirmed it; after a
// confirmation FilterIndex keeps the entry then chosen, so the next showing starts on it.
// Tests play the user instead: with an Executor set, Execute() calls it in place of the Qt
// dialog. The executor sees the dialog as prepared, may pick file types with ChooseType (as
// the user does in the type list) and answers by setting FileName and returning true, or
// returns false for Cancel. No modal window is involved.

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The dialog options, with the meaning they have here. Qt's dialogs have no read-only check
// box and add nothing to the desktop's recent documents, so those two need no option.
enum TOpenOption : unsigned {
    ofOverwritePrompt = 1u << 0,  // confirm before an existing file is replaced
    ofNoReadOnlyReturn = 1u << 1, // refuse a read-only file or a write-protected folder
    ofPathMustExist = 1u << 2,    // refuse a name in a folder that does not exist
    ofFileMustExist = 1u << 3,    // only an existing file can be chosen
    ofEnableSizing = 1u << 4,     // resizable, with a size grip
    ofForceShowHidden = 1u << 5,  // hidden files are listed
};
using TOpenOptions = unsigned;

class TFileDialog : public QObject {
    Q_OBJECT
public:
    enum class TKind { Open, Save };
    using TExecutor = std::function<bool(TFileDialog& dialog)>;

    TFileDialog(QWidget* owner, TKind kind, bool picture);
    ~TFileDialog() override;

    TKind Kind() const { return kind_; }
    bool IsPictureDialog() const { return picture_; }

    QString FileName;
    QString InitialDir;
    QString Filter;
    TOpenOptions Options = 0;
    TExecutor Executor;

    // The entry chosen at this moment while the dialog shows; else the remembered one.
    int FilterIndex() const;
    void SetFilterIndex(int index);
    const QString& DefaultExt() const { return defaultExt_; }
    // Also while the dialog shows: a name typed from then on gets the new extension.
    void SetDefaultExt(const QString& extension);

    bool Execute();
    // The user picks entry index (from 1) of the type list while the dialog shows.
    void ChooseType(int index);

    // Filter as Qt name filters: "text (pattern pattern)", the display text shown as it is.
    static QStringList QtNameFilters(const QString& filter);
    // The entry (from 1) a Qt dialog names by text, as its type list shows it or in full; 0
    // when the filter has no such entry.
    int EntryOfQtFilter(const QString& qtFilterText) const;
    // The Qt dialog that Execute() shows, configured from the properties.
    std::unique_ptr<QFileDialog> CreateQtDialog() const;
    // Why the options refuse path as the answer of a save dialog, or empty when they do not.
    QString RefusalOf(const QString& path) const;

signals:
    // The user picked another file type while the dialog shows; FilterIndex() tells which.
    void TypeChanged();

private:
    // The number of entries of Filter.
    int FilterCount() const;
    bool ExecuteQtDialog();

    QWidget* owner_;
    TKind kind_;
    bool picture_;
    QString defaultExt_;
    int filterIndex_ = 0;
    int liveIndex_ = 0;
    bool showing_ = false;
    QFileDialog* shown_ = nullptr;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(QWidget* owner) : TFileDialog(owner, TKind::Open, false) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(QWidget* owner) : TFileDialog(owner, TKind::Save, false) {}
};

// An open dialog with a preview of the picture under the cursor.
class TOpenPictureDialog : public TFileDialog {
public:
    explicit TOpenPictureDialog(QWidget* owner) : TFileDialog(owner, TKind::Open, true) {}
};

// A save dialog with a preview of the picture under the cursor.
class TSavePictureDialog : public TFileDialog {
public:
    explicit TSavePictureDialog(QWidget* owner) : TFileDialog(owner, TKind::Save, true) {}
};

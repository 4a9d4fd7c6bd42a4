#pragma once
// The window's file dialogs as small objects with the properties the commands set and read:
// FileName (set before showing, the chosen file's full path after), InitialDir, Filter in the
// form "text|pattern|text|pattern" (patterns separated by ";"), FilterIndex (entries numbered
// from 1; 0 before the first confirmed use, which shows entry 1), DefaultExt (appended to a
// name typed without extension; with ofAddTypeExtension to any name not ending with it) and
// Options. TypeChanged is emitted while the dialog shows, each time the user picks another
// file type.
//
// Execute() shows a Qt file dialog and returns whether the user confirmed it; after a
// confirmation FilterIndex keeps the entry then chosen, so the next showing starts on it, and
// FileName is the final name (FinalName), the one the refusals and the replace question of a
// save dialog were applied to. Tests play the user instead: with an Executor set, Execute()
// calls it in place of the Qt dialog. The executor sees the dialog as prepared, may pick file
// types with ChooseType (as the user does in the type list) and answers by setting FileName
// and returning true, or returns false for Cancel; the final name rule applies to its answer
// too. No modal window is involved. The Qt dialog's own questions (OnAskReplace, OnRefused)
// can be answered by tests the same way.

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
    ofAddTypeExtension = 1u << 6, // the chosen type's extension is added to any name not
                                  // ending with it (compared without regard to case)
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
    // The name the dialog gives the file the user chose: DefaultExt added to a name without
    // extension, or, with ofAddTypeExtension, to any name that does not end with it.
    QString FinalName(const QString& chosen) const;
    // What accepting chosen in the Qt dialog gives: its final name, or empty when the options
    // refuse that name (the refusal is shown) or the user declines to replace it.
    QString AcceptedName(const QString& chosen) const;

    // The Qt dialog's questions; null shows a Qt message box over the dialog. OnAskReplace
    // returns whether the existing file may be replaced; OnRefused is told why a name is refused.
    std::function<bool(const QString& path)> OnAskReplace;
    std::function<void(const QString& text)> OnRefused;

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

#pragma once
// The mod pack dialogs of the window: their widgets are public so that the commands fill and
// read them, and tests answer them as a user would (ticking, typing, clicking).
//
// TApplyPackDialog: a pack before it is applied: its name, author and description, each entry
// with the texture as the game holds it beside the one the pack brings and its state as the
// check gives it, and Apply, enabled only when the whole pack can apply (the reason shown
// when it cannot).
// TModPacksDialog: the packs applied to a game folder, in order, with Remove.
// TCreatePackDialog: what Create Mod Pack needs: the game folder, the stock folder (optional),
// the pack's name, author and description, and the zip to write.

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "mods/ModPacks.h"
#include "ui/PackPreview.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// Texts from a pack or a journal as a label shows them: plain text, never markup.
QLabel* PlainLabel(const QString& text, QWidget* parent = nullptr);

class TApplyPackDialog : public QDialog {
    Q_OBJECT
public:
    // blocker: why the window refuses the pack whatever the check says (the open document
    // would lose its changes), or empty.
    TApplyPackDialog(QWidget* parent, const TPackInfo& info, const TPackPreview& preview,
                     const QString& blocker);

    // One row an entry: its texture, the two pictures, the state.
    QTreeWidget* Entries;
    // Shown only when an entry is in conflict with an applied pack: apply over it.
    QCheckBox* ReplaceBox = nullptr;
    QPushButton* ApplyButton;
    // Why Apply is disabled, or empty.
    QLabel* Reason;
    QLabel* Summary;

    bool Replace() const;

    // The state column's text of an entry.
    static QString StateText(const TEntryCheck& entry);

private:
    void UpdateApply();

    const TPackCheck& check_;
    QString blocker_;
};

class TModPacksDialog : public QDialog {
    Q_OBJECT
public:
    TModPacksDialog(QWidget* parent, const QString& gameFolder);

    // Shows the list (again after a removal).
    void ShowPacks(const std::vector<TAppliedPack>& packs);
    // The selected pack's name, or empty when none is selected.
    std::string SelectedPack() const;
    // The packs shown, in the order applied.
    const std::vector<TAppliedPack>& Shown() const { return shown_; }

    // One row a pack, in the order applied.
    QTreeWidget* Packs;
    QPushButton* RemoveButton;
    QLabel* Empty;
    // Called with the selected pack's name when Remove is clicked.
    std::function<void(const std::string& name)> OnRemove;

private:
    std::vector<TAppliedPack> shown_;
};

class TCreatePackDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCreatePackDialog(QWidget* parent);

    QLineEdit* GameFolder;
    QLineEdit* StockFolder;
    QLineEdit* Name;
    QLineEdit* Author;
    QPlainTextEdit* Description;
    QLineEdit* PackFile;
    QPushButton* CreateButton;
    // Why Create is disabled, or empty.
    QLabel* Problem;

    TPackInfo Info() const;
    // Why the fields cannot make a pack as they are, or empty.
    QString FieldsProblem() const;

private:
    void UpdateCreate();
    void BrowseFolder(QLineEdit* edit, const QString& title);
    void BrowsePackFile();
};

/*
 * Runs the commands that apply a mod pack to a game folder, list and remove the packs applied
 * there, and create a new pack. An action runs its command inside window_.Guard, which is where
 * exceptions thrown by a command end up. A command collects its input from dialogs, or from an
 * On... hook where one is set, does the pack work through RunCancellable, and reports through
 * window_. Apply and remove treat the open document alike: DocumentBlocker turns them away while
 * it has unsaved changes, ChangesOpenFile is asked before anything is written, and ReloadDocument
 * follows the write. The commands share the last game folder through QSettings.
 */
#include "ui/ModPackCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "mods/ModPacks.h"
#include "mods/PackMessages.h"
#include "mods/PackPaths.h"
#include "ui/ExternalEditing.h"
#include "ui/FileDialogs.h"
#include "ui/LocalPath.h"
#include "ui/ModPackDialogs.h"
#include "ui/PodDocument.h"
#include "ui/TreeView.h"
#include "ui/WorkDialog.h"

namespace {

// The bytes are read as UTF-8; ChangesOpenFile converts full file paths with FromLocal instead.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString Quoted(const std::string& name) {
    return QLatin1Char('"') + Text(name) + QLatin1Char('"');
}

// Zero takes the plural: 0 gives "0 textures", 1 gives "1 texture".
QString Plural(size_t count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// The notes of an interrupted operation that the command finished or undid first, one a line,
// before what the command itself says.
QString WithRecovered(const std::vector<std::string>& recovered, const QString& text) {
    QString shown;
    for (const std::string& note : recovered) {
        shown += Text(note) + QLatin1Char('\n');
    }
    // A blank line parts the notes from the text: notes "a" and "b" before "T" give "a\nb\n\nT".
    // Without notes the text comes back unchanged.
    return shown.isEmpty() ? text : shown + QLatin1Char('\n') + text;
}

// Runs work behind the progress box; true when it ran to its end, false when the user cancelled
// it (nothing was written then).
bool RunCancellable(QWidget* parent, const QString& title,
                    const std::function<void(const TPackProgress&)>& work) {
    // Cancelling arrives as EPackCancelled thrown out of RunWork. Other exceptions pass on to the
    // caller, so a result of false means a cancel and not a failure.
    try {
        RunWork(parent, title, work);
    } catch (const EPackCancelled&) {
        return false;
    }
    return true;
}

// The names a pack's file summary lists before it says how many more there are.
constexpr int MaxSummaryFiles = 30;

// Create's summary: the textures taken, file by file, the textures left out, and the pack.
QString CreateSummary(const TCreateResult& made, const QString& packFile, const TPackInfo& info) {
    QStringList lines;
    size_t files = 0;
    const std::string* file = nullptr;
    for (const TPackEntry& entry : made.Entries) {
        // An entry is compared with the one before it, so the entries of a file must stand
        // together; a file that came back later would get a second line and be counted twice.
        // Entries a/1, a/4, b/2 give "a: texture 1, 4" and "b: texture 2", with files at 2.
        if (file == nullptr || entry.File != *file) {
            file = &entry.File;
            ++files;
            lines.append(Text(entry.File) + QStringLiteral(": texture ") +
                         QString::number(entry.Texture));
        } else {
            lines.back() += QStringLiteral(", ") + QString::number(entry.Texture);
        }
    }
    // Must run while lines holds nothing but the file lines, so that the notes and the closing
    // line are never cut. With 35 files, 30 stay and "and 5 more files" follows; files still holds
    // 35 for the closing line.
    if (lines.size() > MaxSummaryFiles) {
        const qsizetype more = lines.size() - MaxSummaryFiles;
        lines.resize(MaxSummaryFiles);
        lines.append(QStringLiteral("and %1 more files").arg(more));
    }
    for (const std::string& note : made.Notes) {
        lines.append(Text(note));
    }
    lines.append(QString());
    // The values go into one arg call, which fills all places in a single pass, so a "%2" inside a
    // path or a pack name is left as text.
    lines.append(QStringLiteral("Wrote %1: %2, %3 from %4.")
                     .arg(QDir::toNativeSeparators(packFile), Quoted(info.Name),
                          Plural(made.Entries.size(), "texture", "textures"),
                          Plural(files, "file", "files")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The base class and PackDialog take window.Window from the parameter before it is moved into
// window_; the body must use window_, as the parameter has been moved from by then.
TModPackCommands::TModPackCommands(TModPackWindow window)
    : QObject(window.Window), PackDialog(std::make_unique<TOpenDialog>(window.Window)),
      window_(std::move(window)) {
    auto newAction = [this](const QString& text, void (TModPackCommands::*command)()) {
        // The window owns the action, while the connection has this object as its context and ends
        // with it, so a triggered action can't reach a destroyed command object.
        auto* action = new QAction(text, window_.Window);
        connect(action, &QAction::triggered, this,
                [this, command] { window_.Guard([this, command] { (this->*command)(); }); });
        return action;
    };
    ApplyModPackAction =
        newAction(QStringLiteral("Apply &Mod Pack..."), &TModPackCommands::ApplyModPackClick);
    ModPacksAction = newAction(QStringLiteral("Mod &Packs..."), &TModPackCommands::ModPacksClick);
    CreateModPackAction =
        newAction(QStringLiteral("Crea&te Mod Pack..."), &TModPackCommands::CreateModPackClick);
    PackDialog->Filter = QStringLiteral("Mod packs (*.zip)|*.zip|All files (*)|*");
    PackDialog->Options = ofFileMustExist | ofPathMustExist | ofEnableSizing;
}

// Defined here, where TOpenDialog is a complete type, as deleting PackDialog requires.
TModPackCommands::~TModPackCommands() = default;

void TModPackCommands::EnableActions(bool idle) {
    const bool available = ModPacksAvailable();
    for (QAction* action : {ApplyModPackAction, ModPacksAction, CreateModPackAction}) {
        // Both conditions are needed: work in progress disables the actions for a while, and
        // unavailable packs keep them disabled, with the reason as tool tip and status tip.
        action->setEnabled(idle && available);
        if (!available) {
            action->setToolTip(QString::fromLatin1(PackMessages::SNotAvailable));
            action->setStatusTip(action->toolTip());
        }
    }
}

// No is the default button, so Enter alone never agrees to replacing a file or removing a changed
// pack.
bool TModPackCommands::Ask(const QString& text) {
    if (OnAskQuestion) {
        return OnAskQuestion(text);
    }
    return QMessageBox::question(window_.Window, QGuiApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Returns an empty string when the user cancels, which callers take as the end of the command. The
// dialog starts in the remembered folder; if that is unset or gone, in the folder of the loaded
// document, and failing both it gets an empty start.
QString TModPackCommands::ChooseGameFolder() {
    QSettings settings;
    QString start = settings.value(GameFolderKey).toString();
    if (!QFileInfo(start).isDir()) {
        start = window_.Document->IsLoaded() ? QFileInfo(window_.Document->Path()).absolutePath()
                                             : QString();
    }
    const QString title = QStringLiteral("Game Folder");
    const QString chosen = OnChooseFolder
                               ? OnChooseFolder(title, start)
                               : QFileDialog::getExistingDirectory(window_.Window, title, start);
    // A cancel leaves the remembered folder as it was, and choosing the same folder again writes
    // no setting.
    if (!chosen.isEmpty() && settings.value(GameFolderKey).toString() != chosen) {
        settings.setValue(GameFolderKey, chosen);
    }
    return chosen;
}

// Canonical paths are compared, so links and different spellings of one file still match.
bool TModPackCommands::ChangesOpenFile(const std::vector<std::string>& files) const {
    const QString open = QFileInfo(window_.Document->Path()).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Without this test, a missing
    // document would match any missing file in the list.
    if (open.isEmpty() || !window_.Document->IsLoaded()) {
        return false;
    }
    for (const std::string& file : files) {
        if (QFileInfo(FromLocal(file)).canonicalFilePath() == open) {
            return true;
        }
    }
    return false;
}

// Returns the reason the document stands in the way, or an empty string when the command may go
// on. Documents outside files never block, even when modified.
QString TModPackCommands::DocumentBlocker(const std::vector<std::string>& files,
                                          const QString& packName) {
    if (!ChangesOpenFile(files)) {
        return {};
    }
    // A save the editor has just made counts among the changes.
    window_.Editing->CheckNow();
    if (!window_.Document->IsModified()) {
        return {};
    }
    return QStringLiteral("%1 has unsaved changes in the window, and the pack %2 changes that "
                          "file: save or undo the changes first.")
        .arg(window_.Document->FileName(), packName);
}

// Lists the files an apply would write: entries that apply, and conflicts too when replace is set.
// A file appears once for each such entry, which does no harm because ChangesOpenFile just looks
// for a match. With a.x applying and b.x in conflict, the result is a.x without replace and both
// with it.
std::vector<std::string> TModPackCommands::FilesWritten(const TPackCheck& check, bool replace) {
    std::vector<std::string> files;
    for (const TEntryCheck& entry : check.Entries) {
        const bool writes = entry.State == TEntryState::Applies ||
                            (replace && entry.State == TEntryState::Conflict);
        if (writes && !entry.FilePath.empty()) {
            files.push_back(entry.FilePath);
        }
    }
    return files;
}

// Opens the document's file again after its content on disk has changed. Both callers have passed
// DocumentBlocker with a list holding this file, so it had no unsaved changes when they began to
// write.
void TModPackCommands::ReloadDocument() {
    // The node selected, as texture and rectangle numbers, selected again once loaded.
    int texture = -1;
    int rectangle = -1;
    // Row numbers are kept because a QModelIndex does not outlive the loading of new content.
    // Rectangle 2 of texture 5 is kept as 5 and 2; a selected texture node leaves rectangle at -1,
    // which picks Node over Child below.
    if (const QModelIndex node = window_.Tree->Selected(); node.isValid()) {
        if (TTreeView::IsRectangleNode(node)) {
            rectangle = node.row();
        }
        texture = TTreeView::TextureNodeOf(node).row();
    }
    window_.OpenFile(window_.Document->Path());
    const QModelIndex node =
        rectangle >= 0 ? window_.Tree->Child(texture, rectangle) : window_.Tree->Node(texture);
    // The reloaded file may have no such node, and with nothing selected before, texture is still
    // -1.
    if (node.isValid()) {
        window_.Tree->Select(node);
    }
}

// --- Apply Mod Pack ---

void TModPackCommands::ApplyModPackClick() {
    QSettings settings;
    if (const QString folder = settings.value(PackFolderKey).toString();
        QFileInfo(folder).isDir()) {
        PackDialog->InitialDir = folder;
    }
    if (!PackDialog->Execute()) {
        return;
    }
    const QString packFile = PackDialog->FileName;
    // Remembered as soon as a file is picked, even if the command is cancelled or the pack refused
    // later.
    if (const QString folder = QFileInfo(packFile).absolutePath();
        settings.value(PackFolderKey).toString() != folder) {
        settings.setValue(PackFolderKey, folder);
    }
    // A file that is no pack is refused, naming it, before the folder is asked for.
    std::unique_ptr<TPackArchive> pack;
    // The error is thrown again with the pack's path in front and, where there is a system error,
    // its message in brackets: "path: reason (system message)".
    try {
        pack = std::make_unique<TPackArchive>(LocalPath(packFile));
    } catch (const EStreamError& e) {
        std::string reason = e.what();
        if (e.SystemError()) {
            reason += " (" + e.SystemError().message() + ")";
        }
        throw EStreamError(LocalPath(QDir::toNativeSeparators(packFile)) + ": " + reason);
    }
    const QString game = ChooseGameFolder();
    if (game.isEmpty()) {
        return;
    }
    const std::string gameDir = LocalPath(game);
    TPackPreview preview;
    if (!RunCancellable(window_.Window, QStringLiteral("Checking the Mod Pack"),
                        [&](const TPackProgress& progress) {
                            preview = MakePackPreview(*pack, gameDir, progress);
                        })) {
        return;
    }
    const TPackInfo& info = pack->Manifest().Info;
    const QString name = Quoted(info.Name);
    // The dialog is given the blocker for the widest case, with conflicts replaced, because the
    // user settles that choice inside the dialog.
    TApplyPackDialog dialog(window_.Window, info, preview,
                            DocumentBlocker(FilesWritten(preview.Check, true), name));
    const bool confirmed =
        OnConfirmApply ? OnConfirmApply(dialog) : dialog.exec() == QDialog::Accepted;
    // The button is tested as well, since OnConfirmApply can answer true for a dialog whose Apply
    // button is disabled.
    if (!confirmed || !dialog.ApplyButton->isEnabled()) {
        return;
    }
    const bool replace = dialog.Replace();
    // Asked again: the editor may have saved into the document while the dialog showed.
    const std::vector<std::string> written = FilesWritten(preview.Check, replace);
    if (const QString blocker = DocumentBlocker(written, name); !blocker.isEmpty()) {
        window_.ShowErrorBox(blocker + QStringLiteral(" Nothing was written."));
        return;
    }
    // Settled before the work starts, because the failure path below needs the answer as much as
    // the success path does.
    const bool reload = ChangesOpenFile(written);
    TApplyResult applied;
    try {
        if (!RunCancellable(window_.Window, QStringLiteral("Applying the Mod Pack"),
                            [&](const TPackProgress& progress) {
                                applied = ApplyModPack(*pack, gameDir, {replace}, progress);
                            })) {
            return;
        }
    } catch (...) {
        // A failed save put back the files written before it: the window shows them as they are.
        if (reload) {
            ReloadDocument();
        }
        throw;
    }
    if (reload && applied.Applied) {
        ReloadDocument();
    }
    const TPackCheck& check = applied.Check;
    // The order of these tests matters. A refused apply has written nothing either, so testing
    // Applied first would report it as a pack that is applied already.
    if (!check.CanApply(replace)) {
        // The game folder changed between the check and the apply.
        QString text = QStringLiteral("Nothing was written: the pack %1 cannot be applied as the "
                                      "game folder is now.")
                           .arg(name);
        for (const TEntryCheck& entry : check.Entries) {
            // The same rule as in FilesWritten, turned round: a conflict is a reason for refusal
            // just when the user chose not to replace.
            if (entry.State == TEntryState::Cannot ||
                (!replace && entry.State == TEntryState::Conflict)) {
                text += QLatin1Char('\n') + Text(entry.Reason);
            }
        }
        if (!check.PackProblem.empty()) {
            text += QLatin1Char('\n') + Text(check.PackProblem);
        }
        window_.ShowErrorBox(WithRecovered(applied.Recovered, text));
        return;
    }
    if (!applied.Applied) {
        window_.ShowMessage(WithRecovered(
            applied.Recovered,
            QStringLiteral("The pack %1 is applied already; nothing was written.").arg(name)));
        return;
    }
    window_.ShowMessage(WithRecovered(
        applied.Recovered, QStringLiteral("Applied %1: %2 written in %3.")
                               .arg(name, Plural(applied.Textures, "texture", "textures"),
                                    Plural(applied.Files, "file", "files"))));
}

// --- Mod Packs ---

void TModPackCommands::ModPacksClick() {
    const QString game = ChooseGameFolder();
    if (game.isEmpty()) {
        return;
    }
    TModPacksDialog dialog(window_.Window, game);
    // The callback runs from the dialog's event loop, which exceptions must not cross, so it has a
    // Guard of its own. It may hold dialog by reference because the dialog owns it and both end
    // with this function.
    dialog.OnRemove = [this, game, &dialog](const std::string& name) {
        window_.Guard([&] { RemovePack(name, game, dialog); });
    };
    ListPacks(game, dialog);
    if (OnShowModPacks) {
        OnShowModPacks(dialog);
    } else {
        dialog.exec();
    }
}

void TModPackCommands::ListPacks(const QString& gameFolder, TModPacksDialog& dialog) {
    const TPackList list = ListModPacks(LocalPath(gameFolder));
    dialog.ShowPacks(list.Packs);
    if (!list.Recovered.empty()) {
        // With no text to follow, WithRecovered leaves line breaks at the end: a note "a" gives
        // "a\n\n", which trimmed cuts back to "a".
        window_.ShowMessage(WithRecovered(list.Recovered, QString()).trimmed());
    }
}

// Removal takes up to two runs. The first, without force, may stop at textures changed since the
// pack was applied; if the user agrees, the second, with force, puts back the rest. The list in
// the dialog is refreshed after a result, but not after a cancel or an exception.
void TModPackCommands::RemovePack(const std::string& name, const QString& gameFolder,
                                  TModPacksDialog& dialog) {
    const std::string gameDir = LocalPath(gameFolder);
    // The data files the pack changed, by their full names.
    std::vector<std::string> files;
    const std::string root = GameFolderPath(gameDir);
    // The file names come from the list the dialog shows and are relative to the game folder. A
    // name not in that list leaves files empty, so nothing is blocked or reloaded.
    for (const TAppliedPack& pack : dialog.Shown()) {
        if (pack.Name == name) {
            for (const std::string& file : pack.FileNames) {
                files.push_back(root + "/" + file);
            }
        }
    }
    const QString quoted = Quoted(name);
    if (const QString blocker = DocumentBlocker(files, quoted); !blocker.isEmpty()) {
        window_.ShowErrorBox(blocker + QStringLiteral(" Nothing was written."));
        return;
    }
    const bool reload = ChangesOpenFile(files);
    TRemoveResult removed;
    try {
        // The progress box gets the open packs dialog as its parent, not the window behind it.
        // Each finished run overwrites removed.
        auto remove = [&](bool force) {
            return RunCancellable(&dialog, QStringLiteral("Removing the Mod Pack"),
                                  [&](const TPackProgress& progress) {
                                      removed = RemoveModPack(name, gameDir, force, progress);
                                  });
        };
        if (!remove(false)) {
            return;
        }
        if (!removed.Removed && !removed.Conflicts.empty()) {
            QString question =
                QStringLiteral("These textures were changed since the pack %1 was applied:\n")
                    .arg(quoted);
            for (const std::string& conflict : removed.Conflicts) {
                question += QLatin1Char('\n') + Text(conflict);
            }
            question += QStringLiteral("\n\nRemove the pack anyway, putting back the rest and "
                                       "keeping these textures as they are?");
            // The recovery notes of the first run are shown here, because a second run replaces
            // them. After a no they are not repeated.
            if (!Ask(WithRecovered(removed.Recovered, question))) {
                window_.ShowMessage(
                    QStringLiteral("Nothing was written: the pack %1 is still applied.")
                        .arg(quoted));
                ListPacks(gameFolder, dialog);
                return;
            }
            if (!remove(true)) {
                return;
            }
        }
    } catch (...) {
        // A failure may come after files were touched, so the document is read again before the
        // exception goes on to the Guard.
        if (reload) {
            ReloadDocument();
        }
        throw;
    }
    if (reload && removed.Removed) {
        ReloadDocument();
    }
    QString text =
        removed.Removed
            ? QStringLiteral("Removed %1: %2 put back.")
                  .arg(quoted, Plural(removed.Restored, "texture", "textures"))
            : QStringLiteral("Nothing was written: the pack %1 is still applied.").arg(quoted);
    // After a forced removal, Conflicts names the textures that were left alone, so they are
    // listed under the count of those put back.
    if (removed.Removed && !removed.Conflicts.empty()) {
        text += QStringLiteral("\nKept as they are:");
        for (const std::string& conflict : removed.Conflicts) {
            text += QLatin1Char('\n') + Text(conflict);
        }
    }
    window_.ShowMessage(WithRecovered(removed.Recovered, text));
    ListPacks(gameFolder, dialog);
}

// --- Create Mod Pack ---

void TModPackCommands::CreateModPackClick() {
    QSettings settings;
    TCreatePackDialog dialog(window_.Window);
    QString game = settings.value(GameFolderKey).toString();
    // Unlike in ChooseGameFolder, a remembered folder that is gone stays in the field when no
    // document is loaded, for the user to correct.
    if (!QFileInfo(game).isDir() && window_.Document->IsLoaded()) {
        game = QFileInfo(window_.Document->Path()).absolutePath();
    }
    dialog.GameFolder->setText(game);
    dialog.StockFolder->setText(settings.value(StockFolderKey).toString());
    const bool confirmed =
        OnAskCreatePack ? OnAskCreatePack(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed) {
        return;
    }
    // Tested again after the dialog, as OnAskCreatePack can confirm fields that are not valid.
    if (const QString problem = dialog.FieldsProblem(); !problem.isEmpty()) {
        window_.ShowErrorBox(problem);
        return;
    }
    const QString gameFolder = dialog.GameFolder->text().trimmed();
    const QString stockFolder = dialog.StockFolder->text().trimmed();
    // Made absolute once, so that the test for an existing file, the writing and the summary all
    // mean the same file.
    const QString packFile = QFileInfo(dialog.PackFile->text().trimmed()).absoluteFilePath();
    const TPackInfo info = dialog.Info();
    if (QFileInfo::exists(packFile) && !Ask(QStringLiteral("%1 exists already.\nReplace it?")
                                                .arg(QDir::toNativeSeparators(packFile)))) {
        return;
    }
    // Remembered once the user has agreed to everything, and kept even if the creation is then
    // cancelled or fails.
    settings.setValue(GameFolderKey, gameFolder);
    settings.setValue(StockFolderKey, stockFolder);
    TCreateResult made;
    if (!RunCancellable(window_.Window, QStringLiteral("Creating the Mod Pack"),
                        [&](const TPackProgress& progress) {
                            made = CreateModPack(LocalPath(packFile), LocalPath(gameFolder),
                                                 LocalPath(stockFolder), info, progress);
                        })) {
        return;
    }
    QString summary = CreateSummary(made, packFile, info);
    // The pack holds the files as they are on disk, not the window's unsaved changes.
    const QString root = QFileInfo(gameFolder).canonicalFilePath() + QLatin1Char('/');
    // The slash at the end of root keeps a sibling folder from matching: a file in /games/pod2
    // does not start with "/games/pod/". Both sides are canonical, so a linked folder is
    // recognised too.
    if (window_.Document->IsModified() &&
        QFileInfo(window_.Document->Path()).canonicalFilePath().startsWith(root)) {
        summary += QStringLiteral("\n\n%1 has unsaved changes in the window: the pack holds the "
                                  "file as it is saved.")
                       .arg(window_.Document->FileName());
    }
    window_.ShowMessage(summary);
}

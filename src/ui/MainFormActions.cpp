/*
 * Creates the main window's commands as QActions and keeps their enabled state and captions in
 * step with the document. CreateActions must run first, since EnableActions, NameSteps and the
 * texture menu use the actions it makes. Menus and buttons share these same actions, so enabling
 * or renaming one here shows wherever it is used. EnableActions and NameSteps work from the state
 * at the time of the call, and so must be called again when that state changes.
 */
#include "ui/MainFormActions.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

#include "ui/PodDocument.h"

namespace {

// A new action of window; its keys work anywhere in the window.
QAction* NewAction(QWidget& window, const QString& text, const QList<QKeySequence>& keys = {}) {
    auto* action = new QAction(text, &window);
    action->setShortcuts(keys);
    // Adding the action to the window makes its keys work without a menu that holds it, and puts
    // it in window.actions(), where ShortcutRows finds it. The order of the calls in CreateActions
    // is therefore the order of the shortcut list.
    window.addAction(action);
    return action;
}

// A menu entry's caption: the command, then the step's name with its ampersands shown as such.
QString StepCaption(const QString& command, const QString& step) {
    if (step.isEmpty()) {
        return command;
    }
    QString name = step;
    // A single ampersand in a caption marks the next letter as its access key. The step "Import
    // A&B" thus becomes "&Undo Import A&&B", which reads "Undo Import A&B" with only the U as
    // access key.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return command + QLatin1Char(' ') + name;
}

// Used both to create the actions and to rename them, so each new caption starts from the bare
// command and step names do not pile up.
const QString UndoCaption = QStringLiteral("&Undo");
const QString RedoCaption = QStringLiteral("&Redo");

} // namespace

void TMainFormActions::CreateActions(QWidget& window) {
    OpenAction =
        NewAction(window, QStringLiteral("&Open PBDF..."), {QKeySequence(Qt::CTRL | Qt::Key_O)});
    DumpAction = NewAction(window, QStringLiteral("&Dump Stream..."));
    SaveAction = NewAction(window, QStringLiteral("&Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    SaveAsAction = NewAction(window, QStringLiteral("Save PBDF &As..."),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    ExportAllAction = NewAction(window, QStringLiteral("&Export All..."));
    ImportAllAction = NewAction(window, QStringLiteral("&Import All..."));
    CloseAction = NewAction(window, QStringLiteral("&Close"), {QKeySequence(Qt::CTRL | Qt::Key_W)});
    QuitAction = NewAction(window, QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // Escape, the key of a cancel button, and Alt+X, the accelerator of the hidden Exit.
    ExitAction = NewAction(window, QStringLiteral("E&xit"),
                           {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_X)});
    ImportAction = NewAction(window, QStringLiteral("&Import..."));
    ExportAction = NewAction(window, QStringLiteral("&Export..."));
    EditExternallyAction =
        NewAction(window, QStringLiteral("Edit E&xternally"), {QKeySequence(Qt::CTRL | Qt::Key_E)});
    EditorSettingAction = NewAction(window, QStringLiteral("External E&ditor..."));
    UndoAction = NewAction(window, UndoCaption, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    RedoAction = NewAction(
        window, RedoCaption,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Ctrl+= is Ctrl++ without Shift on many keyboards.
    ZoomInAction =
        NewAction(window, QStringLiteral("Zoom &In"),
                  {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOutAction =
        NewAction(window, QStringLiteral("Zoom &Out"), {QKeySequence(QKeySequence::ZoomOut)});
    ActualSizeAction =
        NewAction(window, QStringLiteral("&Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    FitAction = NewAction(window, QStringLiteral("&Fit"));
    ShortcutsAction =
        NewAction(window, QStringLiteral("&Keyboard Shortcuts"), {QKeySequence(Qt::Key_F1)});
    AboutAction = NewAction(window, QStringLiteral("&About Velvane"));

    // Undo and Redo first, as in an editor's context menu.
    TextureMenu = new QMenu(&window);
    TextureMenu->addActions({UndoAction, RedoAction});
    TextureMenu->addSeparator();
    TextureMenu->addActions({ExportAction, ImportAction, EditExternallyAction});
    TextureMenu->addSeparator();
    TextureMenu->addAction(EditorSettingAction);
}

void TMainFormActions::EnableActions(const TPodDocument& document, bool opening,
                                     bool textureShown) {
    // While a file is being opened, the commands that use idle are off, whatever the document's
    // state. Undo and Redo follow the undo stack alone. Actions not named here, such as Quit and
    // the zoom commands, keep the state they have.
    const bool idle = !opening;
    OpenAction->setEnabled(idle);
    DumpAction->setEnabled(idle && document.IsLoaded());
    CloseAction->setEnabled(idle && document.IsLoaded());
    SaveAction->setEnabled(idle && document.CanSave());
    SaveAsAction->setEnabled(idle && document.CanSave());
    ExportAllAction->setEnabled(idle && document.IsScanned());
    ImportAllAction->setEnabled(idle && document.IsScanned());
    ImportAction->setEnabled(idle && textureShown);
    ExportAction->setEnabled(idle && textureShown);
    EditExternallyAction->setEnabled(idle && textureShown);
    UndoAction->setEnabled(document.UndoStack()->canUndo());
    RedoAction->setEnabled(document.UndoStack()->canRedo());
}

// With nothing to undo or redo the stack gives an empty text, and the caption falls back to the
// bare command.
void TMainFormActions::NameSteps(const QUndoStack& steps) {
    UndoAction->setText(StepCaption(UndoCaption, steps.undoText()));
    RedoAction->setText(StepCaption(RedoCaption, steps.redoText()));
}

// Ties a button to an action in both directions: a click triggers the action, and the action's
// enabled state drives the button. Code should therefore enable or disable the action, not the
// button, or the two drift apart until the action next changes.
void TMainFormActions::RunsAction(QPushButton& button, QAction& action) {
    // enabledChanged reports changes only, so the state the action already has must be copied
    // once.
    button.setEnabled(action.isEnabled());
    QObject::connect(&button, &QPushButton::clicked, &action, &QAction::trigger);
    QObject::connect(&action, &QAction::enabledChanged, &button, &QWidget::setEnabled);
}

// TMainForm's undo and redo of the changes to the content, and the choice that brings a
// true-colour image onto a paletted texture.

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTreeWidgetItem>
#include <QUndoStack>

#include "textures/TextureImages.h"
#include "ui/ExternalEditing.h"
#include "ui/TextureChange.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

namespace {

// A menu entry's caption: the command, then the step's name with its ampersands shown as such.
QString StepCaption(const QString& command, const QString& step) {
    if (step.isEmpty()) {
        return command;
    }
    QString name = step;
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return command + QLatin1Char(' ') + name;
}

} // namespace

void TMainForm::CreateUndoCommands() {
    UndoStack = new QUndoStack(this);
    // The mark follows the stack: a Save sets the clean state, and undoing or redoing back
    // to it takes the mark away again.
    connect(UndoStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });

    // First in the texture's menu, as in an editor's context menu.
    QAction* first = TextureMenu->actions().value(0);
    UndoAction = new QAction(StepCaption(QStringLiteral("&Undo"), {}), TextureMenu);
    RedoAction = new QAction(StepCaption(QStringLiteral("&Redo"), {}), TextureMenu);
    TextureMenu->insertAction(first, UndoAction);
    TextureMenu->insertAction(first, RedoAction);
    TextureMenu->insertSeparator(first);
    // Shown in the menu; the window's own shortcuts below run them from anywhere.
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {UndoAction, RedoAction}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(false);
    }
    connect(UndoAction, &QAction::triggered, this, &TMainForm::UndoClick);
    connect(RedoAction, &QAction::triggered, this, &TMainForm::RedoClick);
    connect(UndoStack, &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(UndoStack, &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);
    connect(UndoStack, &QUndoStack::undoTextChanged, UndoAction, [this](const QString& step) {
        UndoAction->setText(StepCaption(QStringLiteral("&Undo"), step));
    });
    connect(UndoStack, &QUndoStack::redoTextChanged, RedoAction, [this](const QString& step) {
        RedoAction->setText(StepCaption(QStringLiteral("&Redo"), step));
    });

    for (const QKeySequence& keys : UndoAction->shortcuts()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TMainForm::UndoClick);
    }
    for (const QKeySequence& keys : RedoAction->shortcuts()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TMainForm::RedoClick);
    }
}

void TMainForm::UndoClick() {
    Guarded([this] { UndoStack->undo(); });
}

void TMainForm::RedoClick() {
    Guarded([this] { UndoStack->redo(); });
}

void TMainForm::WriteTextureChange(int index, const TTextureBytes& bytes) {
    WriteTextureBytes(*PodStream, Textures[static_cast<size_t>(index)], bytes);
    if (showChanges_) {
        RefreshShownTexture(index);
    }
}

QString TMainForm::TextureName(int index) const {
    const QTreeWidgetItem* node = TexsTreeView->topLevelItem(index);
    return node != nullptr ? node->text(0) : QString::number(index);
}

std::optional<TRemapMethod> TMainForm::AskRemapMethod(int index, const QString& refusal) {
    const QString name = TextureName(index);
    switch (OnAskRemap ? OnAskRemap(name, refusal) : AskRemap(this, name, refusal)) {
    case TRemapAnswer::Nearest:
        return TRemapMethod::Nearest;
    case TRemapAnswer::Dither:
        return TRemapMethod::Dither;
    case TRemapAnswer::Cancel:
        break;
    }
    return std::nullopt;
}

std::optional<TRemapMethod> TMainForm::EditorRemapMethod(int index, const QString& refusal) {
    if (const auto kept = editorRemaps_.find(index); kept != editorRemaps_.end()) {
        return kept->second;
    }
    // A cancel is not kept: the next true-colour save asks again.
    const std::optional<TRemapMethod> chosen = AskRemapMethod(index, refusal);
    if (chosen) {
        editorRemaps_[index] = *chosen;
    }
    return chosen;
}

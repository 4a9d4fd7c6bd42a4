#pragma once
// The window's own questions, each a small modal box over the window: whether to save the
// changes before they are discarded, whether to replace a file that changed on disk, and which
// program edits the textures. The window calls them through hooks tests can answer instead.

#include <QString>

#include <optional>

class QWidget;

enum class TSaveChangesAnswer { Save, Discard, Cancel };

// "Save changes to NAME?" with Save (only when canSave), Discard and Cancel; Escape cancels.
TSaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& name, bool canSave);

// Whether to replace name, changed on disk since it was loaded or saved; No by default.
bool AskReplaceChangedFile(QWidget* parent, const QString& name);

// The editor's command line, edited from current (with a Browse button for the program);
// nothing when cancelled, an empty text for the desktop's application.
std::optional<QString> AskEditorCommand(QWidget* parent, const QString& current);

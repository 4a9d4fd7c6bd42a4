#pragma once
// The window's own questions, each a small modal box over the window: whether to save the
// changes before they are discarded, whether to replace a file that changed on disk, which
// program edits the textures, and how a true-colour image comes onto a paletted texture. The window
// calls them through hooks tests can answer instead.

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

enum class TRemapAnswer { Nearest, Dither, Cancel };

// A true-colour image for the paletted texture name: says in plain words that the picture has
// more colours than the palette, with the importer's refusal as the detail, and offers the way
// through: map the image's colours onto the texture's palette, each pixel to the nearest colour
// or with dithering, or cancel; Escape cancels.
TRemapAnswer AskRemap(QWidget* parent, const QString& name, const QString& refusal);

#pragma once
// The program that opens a texture's image file for editing. The user's choice is kept in the
// settings as a command line: a program (a path, or a name found on the PATH) and optional
// arguments, quoted as in a shell ("gimp", "/opt/krita/bin/krita --nosplash"); "%f" stands
// for the file wherever it is in an argument ("%f", "--file=%f"), else the file goes last. With
// no choice set, the desktop's application for the file's type opens it. The program is started
// directly, with an argument list and no shell, so nothing in a file name can change what runs;
// the window does not wait for it.

#include <QString>
#include <QStringList>

// The command line chosen, or empty for the desktop's application.
QString EditorCommand();
// Keeps command (empty or blank: back to the desktop's application).
void SetEditorCommand(const QString& command);

// Program and arguments that open file with command; an empty list for an empty command.
QStringList EditorInvocation(const QString& command, const QString& file);

// Opens file in the chosen editor. Returns why it could not, or an empty string.
QString LaunchEditor(const QString& file);

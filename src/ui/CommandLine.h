#pragma once
// The window's command line: "velvane [FILE|FOLDER...]", with --help and --version. Each FILE
// opens as soon as the windows show, as if chosen in the Open dialog, and each FOLDER as Open
// Folder opens it, in the gallery: the first in the program's window and each other in a window
// of its own (the desktop entry starts "velvane %f").

#include <QStringList>

class QCommandLineParser;
class TMainForm;

// Declares the options and the FILE argument to parser.
void DescribeCommandLine(QCommandLineParser& parser);

// Opens the first of files in form once the event loop runs, so that the window shows first
// and an error box stands over it, and each other file in a new window (deleted when closed),
// shown a little below and right of the one before; nothing when files is empty.
void OpenStartFile(TMainForm& form, const QStringList& files);

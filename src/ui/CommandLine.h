#pragma once
// The window's command line: "velvane [FILE|FOLDER]", with --help and --version. FILE opens as
// soon as the window shows, as if chosen in the Open dialog (the desktop entry starts
// "velvane %f"); a FOLDER opens as Open Folder opens it, in the gallery.

#include <QStringList>

class QCommandLineParser;
class TMainForm;

// Declares the options and the FILE argument to parser.
void DescribeCommandLine(QCommandLineParser& parser);

// Opens the first of files in form once the event loop runs, so that the window shows first
// and an error box stands over it; nothing when files is empty.
void OpenStartFile(TMainForm& form, const QStringList& files);

#pragma once
// TFolderCommands: Export All and Import All of the window, every texture of the document to
// and from a folder of image files named NAME.i.EXT, through the same loops as the command
// line's export-all and import-all (textures/TextureFolderBatch.h). Both ask for the folder,
// show a progress dialog that can be cancelled, and end with a summary line for the status
// bar. Export All writes the images; Import All reads and checks every image before it changes
// anything, then brings each changed texture in as one undo step of the document, unsaved.
// Cancelled, Import All changes nothing and Export All stops after the image being written.
//
// Each question can be answered by tests instead (OnChooseFolder, OnChooseFormat, OnProgress).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <optional>

#include "imaging/ImageFormat.h"
#include "imaging/PaletteRemap.h"

class QWidget;
class TPodDocument;

class TFolderCommands : public QObject {
    Q_OBJECT
public:
    TFolderCommands(TPodDocument& document, QWidget* window);

    // The folder the user chose, or empty for Cancel; title names the command, start is the
    // folder the dialog starts in.
    std::function<QString(const QString& title, const QString& start)> OnChooseFolder;
    // The format Export All writes, current the one last chosen; none for Cancel.
    std::function<std::optional<TImageFormat>(TImageFormat current)> OnChooseFormat;
    // In place of the progress dialog: before texture index of count; false cancels.
    std::function<bool(size_t index, size_t count)> OnProgress;

    // Set by the window: how a true-colour image comes onto a paletted texture (asked once a
    // batch, the answer then holds for every image of it; none declines the batch), and where
    // the summary line goes.
    std::function<std::optional<TRemapMethod>(int texture, const QString& refusal)> AskRemap;
    std::function<void(const QString& line)> ShowStatus;

    // Whether the document has textures to export or import.
    bool CanRun() const;
    void ExportAll();
    void ImportAll();

private:
    QString ChooseFolder(const QString& title);
    // The progress of a batch: the test's OnProgress, or a progress dialog.
    std::function<bool(size_t, size_t)> Progress(const QString& label, size_t count);
    // AskRemap with the progress dialog out of the way.
    std::optional<TRemapMethod> AskRemapDuringBatch(int texture, const QString& refusal);
    void Status(const QString& line);

    static constexpr qint64 ProgressDelayMs = 400;

    TPodDocument& document_;
    QWidget* window_;
    // The progress dialog of the batch running, if any, and the time since it started or since
    // the last question.
    QPointer<QProgressDialog> progressDialog_;
    QElapsedTimer progressClock_;
};

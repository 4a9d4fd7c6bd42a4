/*
 * Runs the two whole-folder batches on the open document's textures. Each command first collects
 * the user's answers (format, folder), where an empty one ends it quietly, then hands the loop in
 * TextureFolderBatch a set of hooks that name errors, report progress and carry Cancel back. The
 * progress callback and the remap question share progressDialog_ and progressClock_, so a question
 * can hide the dialog and delay its return. Export writes as it goes; import gathers every result
 * first and touches the document only at the end. Failures leave as exceptions to the caller.
 */
#include "ui/FolderCommands.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <QSettings>
#include <QStringList>
#include <QUndoStack>

#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "imaging/ImageFileReading.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "textures/TextureBatchImport.h"
#include "textures/TextureFolderBatch.h"
#include "ui/LocalPath.h"
#include "ui/PodDocument.h"

namespace {

// The folder of the last Export All or Import All, and Export All's format, kept across runs.
const QString FolderKey = QStringLiteral("FolderCommands/Folder");
const QString FormatKey = QStringLiteral("FolderCommands/Format");

// A core error about a file or texture, named as the window names them.
[[noreturn]] void RethrowNaming(const QString& subject, const EStreamError& error) {
    std::string text = error.what();
    // An error that already carries its file's name keeps its text, so the name does not appear
    // twice.
    if (error.NamedFile().empty()) {
        text = LocalPath(subject) + ": " + text;
    }
    // The system's reason goes last: subject "a.tga", text "cannot open" and reason "Permission
    // denied" give "a.tga: cannot open (Permission denied)".
    if (error.SystemError()) {
        text += " (" + error.SystemError().message() + ")";
    }
    throw std::runtime_error(text);
}

// Runs step and turns an EStreamError into a plain runtime_error that names subject. The new error
// is no longer an EStreamError, so a Naming around this one lets it pass and the outermost subject
// is not put in front as well. Other exceptions go through unchanged.
void Naming(const QString& subject, const std::function<void()>& step) {
    try {
        step();
    } catch (const EStreamError& error) {
        RethrowNaming(subject, error);
    }
}

} // namespace

TFolderCommands::TFolderCommands(TPodDocument& document, QWidget* window)
    : QObject(window), document_(document), window_(window) {}

bool TFolderCommands::CanRun() const {
    return document_.IsScanned() && !document_.Textures().empty();
}

void TFolderCommands::Status(const QString& line) {
    if (ShowStatus) {
        ShowStatus(line);
    }
}

// Starts in the remembered folder while it still exists, otherwise in the document's own folder.
// Both commands share the one setting, so an export followed by an import begins in the same
// place.
QString TFolderCommands::ChooseFolder(const QString& title) {
    QSettings settings;
    QString start = settings.value(FolderKey).toString();
    if (start.isEmpty() || !DirectoryExists(LocalPath(start))) {
        start = QFileInfo(document_.Path()).absolutePath();
    }
    const QString chosen = OnChooseFolder
                               ? OnChooseFolder(title, start)
                               : QFileDialog::getExistingDirectory(window_, title, start);
    // Cancel (an empty answer) must not erase the remembered folder, and an unchanged one is not
    // written again.
    if (!chosen.isEmpty() && settings.value(FolderKey).toString() != chosen) {
        settings.setValue(FolderKey, chosen);
    }
    return chosen;
}

// Returns the callback the batch calls with the current index; false from it means cancel. The
// dialog is owned by the callback through the shared_ptr and so lives as long as the hooks that
// hold it; progressDialog_ is a QPointer and turns null when the dialog goes, so it needs no
// clearing after a batch.
std::function<bool(size_t, size_t)> TFolderCommands::Progress(const QString& label, size_t count) {
    if (OnProgress) {
        return OnProgress;
    }
    // Shown only once the batch has taken long enough to need it (the dialog's own timer is
    // not used: it would show the dialog over a question the batch asks); every step then lets
    // the window repaint and the user press Cancel.
    auto dialog = std::make_shared<QProgressDialog>(label, QStringLiteral("Cancel"), 0,
                                                    static_cast<int>(count), window_);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(std::numeric_limits<int>::max());
    dialog->setAutoClose(false);
    dialog->hide();
    progressDialog_ = dialog.get();
    progressClock_.start();
    // The dialog stays hidden until ProgressDelayMs (400) has passed on progressClock_, so a batch
    // of 300 ms never flashes it. Events are processed only while it is visible, since without
    // that a click on Cancel would not be seen during the loop.
    return [this, dialog](size_t index, size_t) {
        dialog->setValue(static_cast<int>(index));
        if (!dialog->isVisible() && progressClock_.elapsed() >= ProgressDelayMs) {
            dialog->show();
        }
        if (dialog->isVisible()) {
            QCoreApplication::processEvents();
        }
        return !dialog->wasCanceled();
    };
}

std::optional<TRemapMethod> TFolderCommands::AskRemapDuringBatch(int texture,
                                                                 const QString& refusal) {
    // Without a handler the answer is the same as a user declining.
    if (!AskRemap) {
        return std::nullopt;
    }
    // The question stands alone; the progress shows again once the batch has gone on long
    // enough after it.
    if (progressDialog_ != nullptr) {
        progressDialog_->hide();
    }
    const std::optional<TRemapMethod> answer = AskRemap(texture, refusal);
    // Restarted after the answer, not before the question: the time the user spends thinking would
    // otherwise count as batch time and bring the dialog back at the next step.
    progressClock_.restart();
    return answer;
}

// Asks for format, then folder, and writes every texture. A failure part way is reported twice, as
// a status line and as an exception with the same count, because images written before it stay in
// the folder.
void TFolderCommands::ExportAll() {
    if (!CanRun()) {
        return;
    }
    QSettings settings;
    const TImageFormat current =
        ParseImageFormat(settings.value(FormatKey).toString().toStdString())
            .value_or(TImageFormat::Tga);
    std::optional<TImageFormat> format;
    if (OnChooseFormat) {
        format = OnChooseFormat(current);
    } else {
        // The list's positions double as TImageFormat values, both for the preselected entry and
        // for the answer below, so ImageFormats must keep the order of the enum.
        QStringList names;
        for (const TImageFormatInfo& info : ImageFormats) {
            names << QStringLiteral("%1 (*.%2)")
                         .arg(QString::fromLatin1(info.Description),
                              QString::fromLatin1(info.Name));
        }
        bool ok = false;
        const QString name = QInputDialog::getItem(window_, QStringLiteral("Export All"),
                                                   QStringLiteral("Write every texture as:"), names,
                                                   static_cast<int>(current), false, &ok);
        if (ok) {
            format = static_cast<TImageFormat>(names.indexOf(name));
        }
    }
    if (!format) {
        return;
    }
    // Stored before the folder is asked for, so the format is remembered even if the folder
    // question is cancelled. It is kept as the extension text that ParseImageFormat reads back
    // above.
    settings.setValue(FormatKey, QString::fromLatin1(ImageFormatExtension(*format)));
    const QString folder = ChooseFolder(QStringLiteral("Export All into folder"));
    if (folder.isEmpty()) {
        return;
    }

    const size_t count = document_.Textures().size();
    TFolderBatchHooks hooks;
    hooks.OnTexture = [this](size_t index, const std::function<void()>& step) {
        Naming(document_.TextureName(static_cast<int>(index)), step);
    };
    hooks.OnFile = [](const std::string& path, const std::function<void()>& step) {
        Naming(FromLocal(path), step);
    };
    hooks.Progress = Progress(QStringLiteral("Exporting every texture..."), count);
    // Declared outside the try so that the handler still knows how many images were finished when
    // the export throws.
    size_t written = 0;
    TFolderBatchEnd end = TFolderBatchEnd::Done;
    try {
        end = ExportTextureFolder(document_.Content(), document_.Textures(),
                                  LocalPath(document_.Path()), LocalPath(folder), *format, hooks,
                                  [&written](const std::string&) { ++written; });
    } catch (const std::exception& error) {
        Status(QStringLiteral("Export All stopped after writing %1 of %2 images")
                   .arg(written)
                   .arg(count));
        throw std::runtime_error(std::string(error.what()) +
                                 "\n\nExport All stopped after writing " + std::to_string(written) +
                                 " of " + std::to_string(count) + " images.");
    }
    if (end != TFolderBatchEnd::Done) {
        Status(QStringLiteral("Export All cancelled after writing %1 of %2 images to %3")
                   .arg(written)
                   .arg(count)
                   .arg(folder));
        return;
    }
    Status(QStringLiteral("Export All: %1 images written to %2").arg(written).arg(folder));
}

// Works in two phases. The first reads and converts every image into batch; an error or Cancel
// there leaves before any ImportBytes call, so the document is untouched. The second applies the
// collected changes one by one.
void TFolderCommands::ImportAll() {
    if (!CanRun()) {
        return;
    }
    const QString folder = ChooseFolder(QStringLiteral("Import All from folder"));
    if (folder.isEmpty()) {
        return;
    }
    TPodBdfStream& content = document_.Content();
    const TPodTextures& textures = document_.Textures();
    const std::string podFile = LocalPath(document_.Path());

    TFolderBatchHooks hooks;
    hooks.OnTexture = [this](size_t index, const std::function<void()>& step) {
        Naming(document_.TextureName(static_cast<int>(index)), step);
    };
    hooks.Progress = Progress(QStringLiteral("Reading the images..."), textures.size());
    // One question for the whole batch: its answer holds for every true-colour image after it.
    std::optional<std::optional<TRemapMethod>> remapAnswer;
    // Called by the batch for a texture that has an image. The whole load and conversion runs
    // inside Naming, so an error tells which image file caused it; bytes is declared outside
    // because the step itself returns nothing.
    const auto read = [&](size_t index,
                          const TTextureImageFile& image) -> std::optional<TTextureBytes> {
        std::optional<TTextureBytes> bytes;
        Naming(FromLocal(image.Path), [&] {
            TMemoryStream file;
            imaging::LoadImageFile(image.Path, file);
            // Read as the file's own bytes show, whatever its extension says.
            const TImageFormat format =
                ImageFormatOfContent(file.Memory(), static_cast<size_t>(file.Size()));
            bytes = ReadTextureImport(content, textures[index], format, file,
                                      TRemapChoice::Asking([&](const std::string& refusal) {
                                          // The outer optional tells whether the question was
                                          // asked, the inner one is the answer. If the user
                                          // declines at texture 3, remapAnswer holds an empty
                                          // method, which still counts as answered, and texture 4
                                          // is declined without a second question.
                                          if (!remapAnswer) {
                                              remapAnswer = AskRemapDuringBatch(
                                                  static_cast<int>(index),
                                                  QString::fromStdString(refusal));
                                          }
                                          return *remapAnswer;
                                      }));
        });
        return bytes;
    };
    TTextureBatchImport batch(content, textures);
    const TFolderImport found = CollectTextureFolder(batch, content, textures, podFile,
                                                     LocalPath(folder), std::nullopt, read, hooks);
    if (found.End != TFolderBatchEnd::Done) {
        Status(QStringLiteral("Import All cancelled: nothing changed"));
        return;
    }
    // A folder that yields nothing to import is an error with its own explanation, not a summary
    // of zeros.
    if (const std::optional<std::string> nothing = NothingToImport(
            podFile, LocalPath(folder), std::nullopt, textures.size(), found.WithoutImage)) {
        throw std::runtime_error(*nothing);
    }
    // Every image has passed: each changed texture is one step, the shared palette written
    // with the first texture that brings it.
    std::vector<std::pair<int, TTextureBytes>> changes;
    batch.ForEachChange(
        [&](size_t index, const TMemoryStream& pixels, const TMemoryStream& palette) {
            changes.push_back({static_cast<int>(index), TTextureBytes{pixels, palette}});
        });
    // The changes were copied into a list first, so the batch is not being walked while
    // ImportBytes alters the document it was built on.
    for (auto& [index, bytes] : changes) {
        document_.ImportBytes(index, std::move(bytes));
    }
    Status(QStringLiteral("Import All: ") +
           QString::fromStdString(
               FolderImportCounts(batch.Changed(), batch.Unchanged(), found.WithoutImage)) +
           (batch.Changed() > 0 ? QStringLiteral(" (not saved yet)") : QString()));
}

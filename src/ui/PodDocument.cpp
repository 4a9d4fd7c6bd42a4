/*
 * Holds one loaded file: its content stream, textures, report and the undo stack through which
 * texture bytes change. Load closes the previous file, reads the new one, writes the report and
 * then scans for textures. An import of a texture or a region first becomes a full set of texture
 * bytes, which ImportBytes checks and pushes as an undo step. The step calls back into
 * WriteTexture, which alters the stream, updates the changed marks and emits the signals. Save
 * writes the stream out, then resets the clean point and the marks.
 */
#include "ui/PodDocument.h"

#include <QFileInfo>
#include <QLocale>
#include <QUndoStack>

#include <cstring>
#include <exception>
#include <utility>

#include "imaging/Palette.h"
#include "pbdf/BackupSave.h"
#include "pbdf/FileReport.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"
#include "platform/TextUtils.h"
#include "textures/TextureOverlaps.h"
#include "textures/TextureRegions.h"
#include "ui/LocalPath.h"
#include "ui/TextureChange.h"

namespace {

// Whether the content holds palette, 768 bytes, at the texture's PalData.
bool HoldsPalette(const TPodBdfStream& content, const TPodTexture& texture,
                  const TMemoryStream& palette) {
    // The sum is made in 64 bits. The range and size tests have to stand before memcmp, which
    // would otherwise read past the end of a buffer.
    const int64_t end = int64_t{texture.PalData} + imaging::PaletteBytes;
    return texture.PalData >= 0 && end <= content.Size() &&
           palette.Size() == imaging::PaletteBytes &&
           std::memcmp(content.Memory() + texture.PalData, palette.Memory(),
                       imaging::PaletteBytes) == 0;
}

} // namespace

TPodDocument::TPodDocument(QObject* parent) : QObject(parent), undoStack_(new QUndoStack(this)) {
    // Fires whenever the stack crosses its clean point, so undoing back to the saved state reports
    // the document as unmodified, just as a save does.
    connect(undoStack_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit ModifiedChanged(!clean); });
}

TPodDocument::~TPodDocument() = default;

bool TPodDocument::HasTexture(int index) const {
    return index >= 0 && static_cast<size_t>(index) < file_.Textures.size();
}

// Throws std::out_of_range for a bad index, a negative one too, as the cast makes it huge. Callers
// unsure of an index ask HasTexture first.
const TPodTexture& TPodDocument::Texture(int index) const {
    return file_.Textures.at(static_cast<size_t>(index));
}

// Compares where the palettes lie, not their colours: equal palettes at different offsets are not
// shared. A paletted texture shares with itself, which is why WriteTexture leaves out its own
// index.
bool TPodDocument::SharePalette(int a, int b) const {
    if (!HasTexture(a) || !HasTexture(b)) {
        return false;
    }
    const TPodTexture& first = Texture(a);
    const TPodTexture& second = Texture(b);
    return first.IsPaletted() && second.IsPaletted() && first.PalData == second.PalData;
}

QString TPodDocument::TextureName(int index) const {
    return fileName_ + QLatin1Char('.') + QString::number(index);
}

bool TPodDocument::CanSave() const {
    return loaded_ && CanSaveEncoded(file_.Stream);
}

bool TPodDocument::IsModified() const {
    return !undoStack_->isClean();
}

void TPodDocument::Close() {
    // The steps go first: none may write into the content of another file.
    undoStack_->clear();
    // The list Forget returns is dropped here, because Closed speaks for the whole document and no
    // mark is reported singly.
    changed_.Forget();
    file_.Stream.Reset();
    file_.Textures.clear();
    file_.Info = TPodFileInfo{};
    file_.Name.clear();
    report_.clear();
    path_.clear();
    fileName_.clear();
    stamp_ = TFileStamp{};
    loaded_ = false;
    scanned_ = false;
    emit Closed();
}

// The old file is closed before the new one is read. If LoadPodFile throws, Closed has gone out,
// Opened has not, and loaded_ stays false.
void TPodDocument::Load(const QString& path) {
    Close();
    // Taken before the read: a change made while it reads counts as a change on disk.
    const TFileStamp stamp = TFileStamp::Of(path);
    const std::string file = LocalPath(path);
    LoadPodFile(file, file_);
    loaded_ = true;
    path_ = path;
    fileName_ = FromLocal(ExtractFileName(file));
    stamp_ = stamp;
    const std::string separator = QLocale::system().groupSeparator().toStdString();
    for (const std::string& line : FormatFileReport(file_.Stream, file_.Info, separator)) {
        report_.append(QString::fromUtf8(line));
    }
    // A file that does not look like its kind says so after the report; it opens as ever.
    if (file_.KindWarning) {
        report_.append(QString());
        report_.append(QString::fromUtf8(*file_.KindWarning));
    }
    // A failed scan keeps the report and the textures found before it: the content is loaded
    // and can be dumped or saved.
    std::exception_ptr scanError;
    try {
        ScanPodFile(file_);
        scanned_ = true;
        // Needs the complete texture list, so it is passed over when the scan throws.
        AddOverlapLine();
    } catch (...) {
        scanError = std::current_exception();
    }
    // Sent before the rethrow, so listeners take up what was loaded even when the caller then gets
    // the scan's error.
    emit Opened();
    if (scanError) {
        std::rethrow_exception(scanError);
    }
}

void TPodDocument::AddOverlapLine() {
    const std::vector<int64_t> partners = OverlappingTextures(file_.Textures, file_.Stream.Size());
    QStringList sharing;
    for (size_t i = 0; i < partners.size(); ++i) {
        if (partners[i] >= 0) {
            sharing.append(TextureName(static_cast<int>(i)));
        }
    }
    if (sharing.isEmpty()) {
        return;
    }
    // At most a few names: a crafted file may have thousands.
    constexpr qsizetype kNamesShown = 8;
    QString names = QStringList(sharing.mid(0, kNamesShown)).join(QStringLiteral(", "));
    // With 10 textures sharing bytes the line names the first 8 and adds ", ...", while the count
    // in front still says 10.
    if (sharing.size() > kNamesShown) {
        names += QStringLiteral(", ...");
    }
    report_.append(QString());
    report_.append(QString::number(sharing.size()) +
                   QStringLiteral(" textures share bytes with another (%1): an import into one "
                                  "would change the other, and is refused")
                       .arg(names));
}

bool TPodDocument::IsLoadedFile(const QString& target) const {
    if (path_.isEmpty()) {
        return false;
    }
    // Canonical paths resolve links and relative parts, so two spellings of one file match. They
    // are empty for a file that does not exist; without the empty test a missing target would
    // equal a loaded file deleted since.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(path_).canonicalFilePath();
}

bool TPodDocument::Save(const QString& target, const TAskReplace& askReplace) {
    // Someone else's change to the file loaded would be lost without a word.
    const bool overLoaded = IsLoadedFile(target);
    // The question comes up only when the file on disk no longer has the stamp taken by Load or
    // the last save over it. A missing askReplace counts as a no, and false is returned with
    // nothing written.
    if (overLoaded && TFileStamp::Of(target) != stamp_ &&
        !(askReplace && askReplace(QFileInfo(target).fileName()))) {
        return false;
    }
    SaveWithBackup(file_.Stream, LocalPath(target));
    // This write changes the stamp itself, and keeping the old one would make the next save ask
    // about it. After a save elsewhere the stamp stays, as path_ still names the loaded file.
    if (overLoaded) {
        stamp_ = TFileStamp::Of(target);
    }
    // Reached for any target, not just the loaded file. If the save throws, the clean point and
    // the marks stay as they were.
    undoStack_->setClean();
    for (const int texture : changed_.Forget()) {
        emit TextureMarkChanged(texture, false);
    }
    return true;
}

void TPodDocument::RefuseWritingOverLoaded(const QString& target) const {
    if (!path_.isEmpty()) {
        RefuseWritingOverInput(LocalPath(target), LocalPath(path_));
    }
}

void TPodDocument::Dump(const QString& target) const {
    // Has no result to test, so an exception is its only way to stop the dump, and it must run
    // before the target is written.
    RefuseWritingOverLoaded(target);
    file_.Stream.SaveContentToFile(LocalPath(target));
}

void TPodDocument::Export(int index, TImageFormat format, TStream& dest) {
    ExportTexture(file_.Stream, Texture(index), format, dest);
}

TPodDocument::TImportResult TPodDocument::Import(int index, TImageFormat format, TStream& image,
                                                 const TRemapChoice& remap) {
    const TPodTexture& texture = Texture(index);
    std::optional<TTextureBytes> after =
        ReadTextureImport(file_.Stream, texture, format, image, remap);
    if (!after) {
        return TImportResult::Declined;
    }
    return ImportBytes(index, std::move(*after), QStringLiteral("Import ") + TextureName(index));
}

TPodDocument::TImportResult TPodDocument::ImportBytes(int index, TTextureBytes after,
                                                      const QString& stepName) {
    const TPodTexture& texture = Texture(index);
    // The order of the checks matters: bytes equal to the present ones return Unchanged before the
    // overlap check, even for a texture that shares bytes with another, and leave no undo step.
    if (!FitsTexture(texture, after)) {
        return TImportResult::WrongSize;
    }
    TTextureBytes before = ReadTextureBytes(file_.Stream, texture);
    if (after == before) {
        return TImportResult::Unchanged;
    }
    RefuseImportThroughAnother(file_.Textures, static_cast<size_t>(index), file_.Stream.Size());
    // Nothing is written before the push: its first redo is the write.
    undoStack_->push(new TTextureChange(
        stepName.isEmpty() ? QStringLiteral("Import ") + TextureName(index) : stepName, index,
        std::move(before), std::move(after),
        [this](int texture, const TTextureBytes& bytes) { WriteTexture(texture, bytes); }));
    return TImportResult::Changed;
}

TTextureRegion TPodDocument::Region(int index, int rect) const {
    const TPodTexture& texture = Texture(index);
    // A bad rect throws in at(), and the region passes CheckRegion before export or import gets to
    // use it.
    const TTextureRegion region = RectangleRegion(texture, texture.Rects.at(size_t(rect)));
    CheckRegion(texture, region);
    return region;
}

// The leading :: picks the free function of the same name, as the plain name would find this
// member instead.
void TPodDocument::ExportRegion(int index, int rect, TImageFormat format, TStream& dest) {
    ::ExportRegion(file_.Stream, Texture(index), Region(index, rect), format, dest);
}

TPodDocument::TImportResult TPodDocument::ImportRegion(int index, int rect, TImageFormat format,
                                                       TStream& image, const TRemapChoice& remap) {
    const TPodTexture& texture = Texture(index);
    // The result is the bytes of the whole texture, not just of the region, so ImportBytes can
    // compare, check and undo it like a full import.
    std::optional<TTextureBytes> after =
        ReadRegionImport(file_.Stream, texture, Region(index, rect), format, image, remap);
    if (!after) {
        return TImportResult::Declined;
    }
    // The name as the tree shows it, control bytes escaped: it is the Undo command's caption.
    const std::string name = Latin1DisplayText(texture.Rects.at(size_t(rect)).NameText());
    return ImportBytes(index, std::move(*after),
                       QStringLiteral("Import ") + QString::fromStdString(name) +
                           QStringLiteral(" into ") + TextureName(index));
}

void TPodDocument::WriteTexture(int index, const TTextureBytes& bytes) {
    const TPodTexture& texture = Texture(index);
    // Has to be settled before the write, after which the content would hold the new palette and
    // the comparison would find no change.
    const bool paletteChanged =
        texture.IsPaletted() && !HoldsPalette(file_.Stream, texture, bytes.Palette);
    // The textures this write changes: the texture, and those sharing a palette it changes.
    std::vector<int> written{index};
    if (paletteChanged) {
        for (int other = 0; HasTexture(other); ++other) {
            if (other != index && SharePalette(index, other)) {
                written.push_back(other);
            }
        }
    }
    // The stream still holds the old bytes here, and the write below replaces them, so this is the
    // last moment to keep what the marks are compared with. Say textures 3 and 5 share a palette:
    // an import into 3 that changes it keeps bytes for both, one that changes only pixels keeps
    // them for 3 alone.
    for (const int each : written) {
        if (changed_.NeedsSavedBytes(each)) {
            changed_.KeepSavedBytes(each, ReadTextureBytes(file_.Stream, Texture(each)));
        }
    }
    WriteTextureBytes(file_.Stream, texture, bytes);
    emit TextureChanged(index, paletteChanged);
    for (const int each : written) {
        // Read before Update, which may change it. The signal goes out only when the mark flips,
        // so !was is the new state; a step that brings back the saved bytes thereby takes the mark
        // off again.
        const bool was = changed_.IsChanged(each);
        if (changed_.Update(each, ReadTextureBytes(file_.Stream, Texture(each))) != was) {
            emit TextureMarkChanged(each, !was);
        }
    }
}

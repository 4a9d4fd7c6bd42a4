// TMainForm's rectangle commands: picking a rectangle on the picture, and exporting, importing
// and editing one rectangle's region on its own. Each acts on the region the document works out
// for the rectangle (TPodDocument::Region), the one the outline shows.

#include <QTreeWidgetItem>

#include "imaging/ImageFileReading.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileNames.h"
#include "platform/TextUtils.h"
#include "textures/RegionManifest.h"
#include "textures/TextureRegions.h"
#include "ui/EditorLauncher.h"
#include "ui/ExternalEditing.h"
#include "ui/LocalPath.h"
#include "ui/PictureTypes.h"
#include "ui/PodDocument.h"
#include "ui/ScopeExit.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

namespace {

// How the status bar names a rectangle: its name (control bytes escaped), its edges as stored
// and the page pixels they cover.
QString RectangleStatus(const TPodTextureRect& rect, const TTextureRegion& region) {
    const QString name = QString::fromStdString(Latin1DisplayText(rect.NameText()));
    QString text = QStringLiteral("%1: %2,%3 - %4,%5")
                       .arg(name)
                       .arg(rect.Left)
                       .arg(rect.Top)
                       .arg(rect.Right)
                       .arg(rect.Bottom);
    // The stored edges are still shown, so a rectangle lying off the page can be told from the
    // others.
    if (region.Empty()) {
        return text + QStringLiteral(", no pixels of the page");
    }
    // A region 32 wide and 16 high at 64,0 adds ", 32 x 16 pixels at 64,0".
    return text + QStringLiteral(", %1 x %2 pixels at %3,%4")
                      .arg(region.Width)
                      .arg(region.Height)
                      .arg(region.Left)
                      .arg(region.Top);
}

} // namespace

// Identifies the rectangle by its node's place in the tree: the parent is the texture's node, and
// the third child stands for Rects[2]. The children must therefore stay in the order of Rects.
// Both outputs are written only when it returns true.
bool TMainForm::SelectedRectangle(int& textureIndex, int& rectIndex) const {
    QTreeWidgetItem* node = TexsTreeView->Selected();
    int index = 0;
    // A node without a parent is a texture's own, not a rectangle's. SelectedTexture is called
    // last and fills index, which is used only if it found a texture.
    if (!textureShown_ || node == nullptr || node->parent() == nullptr ||
        SelectedTexture(index) == nullptr) {
        return false;
    }
    const int rect = node->parent()->indexOfChild(node);
    // Callers index Rects with the result unchecked, so a child with no matching entry counts as
    // no selection.
    if (rect < 0 || static_cast<size_t>(rect) >= Document->Texture(index).Rects.size()) {
        return false;
    }
    textureIndex = index;
    rectIndex = rect;
    return true;
}

// Turns a click at page pixel x,y into a selection in the tree: the node of the rectangle found
// there, or the texture's own node where there is none, which also takes the selection off a
// rectangle chosen before.
void TMainForm::PreviewClick(int x, int y) {
    int index = 0;
    QTreeWidgetItem* textureNode = SelectedTexture(index);
    if (textureNode == nullptr || !textureShown_) {
        return;
    }
    const TPodTexture& texture = Document->Texture(index);
    const std::optional<size_t> rect = SmallestRectangleAt(texture, x, y);
    QTreeWidgetItem* node = textureNode;
    if (rect && static_cast<int>(*rect) < textureNode->childCount()) {
        node = textureNode->child(static_cast<int>(*rect));
    }
    {
        // setCurrentItem emits its signals before it returns, so the flag covers the whole change
        // of selection. The scope exit lowers it even if showing the node throws.
        keepZoom_ = true;
        TScopeExit zoomKept([this] { keepZoom_ = false; });
        if (TexsTreeView->Selected() != node) {
            TexsTreeView->setCurrentItem(node);
        }
        // Also done when the node was selected already, since it may have been scrolled out of
        // view.
        TexsTreeView->scrollToItem(node);
    }
    if (rect) {
        const TPodTextureRect& chosen = texture.Rects[*rect];
        ShowStatusMessage(RectangleStatus(chosen, RectangleRegion(texture, chosen)));
    } else {
        ShowStatusMessage(QStringLiteral("No rectangle at %1,%2").arg(x).arg(y));
    }
}

// The common first half of exporting and importing a region. It returns false, leaving the outputs
// alone, when no rectangle is selected or the dialog is cancelled.
bool TMainForm::ChooseFileForSelectedRectangle(TFileDialog& dialog, int& textureIndex,
                                               int& rectIndex) {
    int index = 0;
    int rect = 0;
    if (!SelectedRectangle(index, rect)) {
        return false;
    }
    // A rectangle that covers no pixels is refused before the dialog shows.
    Document->Region(index, rect);
    DropMissingInitialDir(dialog);
    // The name comes from the file's content: made safe before it is offered as a file name.
    const QString extension = DefaultPictureExt(dialog);
    const std::string name = SafeFileName(
        RegionNameStem(Document->Texture(index).Rects[static_cast<size_t>(rect)].NameText()));
    // The extension is held without its dot, the form SetDefaultExt is given elsewhere too: a stem
    // "door" and "png" offer "door.png".
    dialog.FileName = QString::fromStdString(name) + QLatin1Char('.') + extension;
    dialog.SetDefaultExt(extension);
    if (!dialog.Execute()) {
        return false;
    }
    textureIndex = index;
    rectIndex = rect;
    return true;
}

void TMainForm::ExportRegionClick() {
    int index = 0;
    int rect = 0;
    if (!ChooseFileForSelectedRectangle(*ExpoDialog, index, rect)) {
        return;
    }
    // The image is built in memory first, so an export that throws leaves a file already on disk
    // untouched.
    TMemoryStream file;
    Document->ExportRegion(index, rect, PictureFormat(*ExpoDialog), file);
    // It returns nothing, so a refusal can stop the write only by throwing, and it has to stand
    // before SaveToFile.
    Document->RefuseWritingOverLoaded(ExpoDialog->FileName);
    file.SaveToFile(LocalPath(ExpoDialog->FileName));
}

void TMainForm::ImportRegionClick() {
    int index = 0;
    int rect = 0;
    if (!ChooseFileForSelectedRectangle(*ImpoDialog, index, rect)) {
        return;
    }
    TMemoryStream file;
    imaging::LoadImageFile(LocalPath(ImpoDialog->FileName), file);
    // As Import: the command shows the texture itself below, so a change's repaint waits.
    TPodDocument::TImportResult result = TPodDocument::TImportResult::Declined;
    {
        importing_ = true;
        // Cleared before the import, so that afterwards it tells whether a change arrived during
        // this one.
        changeWaiting_ = false;
        // Were importing_ left set after an exception, later repaints would go on waiting.
        TScopeExit imported([this] { importing_ = false; });
        result = Document->ImportRegion(
            index, rect, PictureFormat(*ImpoDialog), file,
            TRemapChoice::Asking([this, index](const std::string& refusal) {
                return AskRemapMethod(index, QString::fromStdString(refusal));
            }));
    }
    // Declined alone leaves nothing to show again. If a change was held back meanwhile, its
    // repaint is still owed, so the method goes on to the end.
    if (result == TPodDocument::TImportResult::Declined && !changeWaiting_) {
        return;
    }
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    }
    // The rectangle's node stays selected: it is shown again, its outline over the new pixels.
    TexsTreeViewChange(TexsTreeView->Selected());
}

void TMainForm::EditRegionExternallyClick() {
    int index = 0;
    int rect = 0;
    if (!SelectedRectangle(index, rect)) {
        return;
    }
    // Asked before BeginRegion, after which the answer could no longer tell a new session from a
    // running one.
    const bool wasEditing = ExternalEditing->IsEditingRegion(index, rect);
    const QString path = ExternalEditing->BeginRegion(*Document, index, rect);
    // OnLaunchEditor, when set, takes the place of LaunchEditor. Either returns the reason for a
    // failure, or an empty string once the editor has started.
    const QString failure = OnLaunchEditor ? OnLaunchEditor(path) : LaunchEditor(path);
    if (!failure.isEmpty()) {
        if (!wasEditing) {
            // Only a session begun by this call is ended; an earlier one goes on, as its editor
            // may still be open.
            ExternalEditing->EndRegion(index, rect);
        }
        ShowErrorBox(failure);
    }
}

void TMainForm::ExternalRegionSaved(int texture, int rect, const QByteArray& content) {
    // The save arrives long after the indices were handed out, so they are checked against the
    // document as it is now, and a save for a rectangle it no longer has is dropped. HasTexture
    // comes first because Texture(texture) needs a valid index.
    if (!Document->HasTexture(texture) || rect < 0 ||
        static_cast<size_t>(rect) >= Document->Texture(texture).Rects.size()) {
        return;
    }
    // Unlike ImportRegionClick, this neither sets importing_ nor shows the node again: a repaint
    // caused by the change is not held back here.
    const TPodDocument::TImportResult result = ExternalEditing->ImportRegionSave(
        *Document, texture, rect, content, [this, texture](const std::string& refusal) {
            return AskRemapMethod(texture, QString::fromStdString(refusal));
        });
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    }
}

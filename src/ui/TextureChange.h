#pragma once
// TTextureChange: one change to a texture's bytes in the content, as a step of the window's
// undo stack. It keeps the bytes it replaced and the bytes it wrote (the pixels, and for a
// paletted texture the palette its directory shares), so that undo and redo put back exactly
// what was there, also in the textures that share the palette. The writer puts a texture's
// bytes into the content and shows the change; pushing the step runs its first redo, which is
// the change's one write.
//
//   stack.push(new TTextureChange("Import city.bl4.3", 3, {oldPixels, oldPalette},
//                                 {newPixels, newPalette}, writer));

#include <QString>
#include <QUndoCommand>

#include <functional>

#include "textures/TextureImages.h"

class TTextureChange : public QUndoCommand {
public:
    using TWriter = std::function<void(int texture, const TTextureBytes& bytes)>;

    TTextureChange(const QString& text, int texture, TTextureBytes before, TTextureBytes after,
                   TWriter writer);

    void undo() override;
    void redo() override;

private:
    int texture_;
    TTextureBytes before_;
    TTextureBytes after_;
    TWriter writer_;
};

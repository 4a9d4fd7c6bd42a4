/*
 * Undo and redo differ only in which stored bytes they hand to the shared writer; the constructor
 * moves both sets in.
 */
#include "ui/TextureChange.h"

#include <utility>

TTextureChange::TTextureChange(const QString& text, int texture, TTextureBytes before,
                               TTextureBytes after, TWriter writer)
    : QUndoCommand(text), texture_(texture), before_(std::move(before)), after_(std::move(after)),
      writer_(std::move(writer)) {}

void TTextureChange::undo() {
    writer_(texture_, before_);
}

void TTextureChange::redo() {
    writer_(texture_, after_);
}

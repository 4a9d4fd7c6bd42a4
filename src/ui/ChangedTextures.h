#pragma once
// TChangedTextures: which textures differ from the file as it was last saved (or loaded), for
// the tree's marks. The first write of a texture after a save keeps the bytes it replaces,
// which are the saved bytes; from then on the texture counts as changed while its bytes differ
// from those. So an undo back to the saved bytes clears the mark, and a redo past the save, or
// an undo to before it, sets it again. A save forgets every texture kept.
//
//   changed.BeforeWrite(3, ReadTextureBytes(content, texture));  // the saved bytes, once
//   WriteTextureBytes(content, texture, after);
//   changed.AfterWrite(3, ReadTextureBytes(content, texture));   // whether 3 is now changed

#include <map>
#include <vector>

#include "textures/TextureImages.h"

class TChangedTextures {
public:
    // Whether the bytes of texture index before its next write are needed (it has none kept).
    bool NeedsSavedBytes(int index) const { return saved_.find(index) == saved_.end(); }
    // Keeps bytes as texture index's saved bytes, unless it has some already.
    void KeepSavedBytes(int index, TTextureBytes bytes);
    // Texture index now holds current: whether it is changed since the save.
    bool Update(int index, const TTextureBytes& current);

    bool IsChanged(int index) const;
    // The textures changed, in index order.
    std::vector<int> Changed() const;
    // Every texture now holds its saved bytes (a save, a load): the textures that were marked.
    std::vector<int> Forget();

private:
    struct TKept {
        TTextureBytes Saved;
        bool Changed = false;
    };
    std::map<int, TKept> saved_;
};

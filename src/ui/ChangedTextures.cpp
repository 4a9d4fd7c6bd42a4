/*
 * Keeps the first bytes handed in for each texture index until Forget, and whether the bytes last
 * given to Update differ from them.
 */
#include "ui/ChangedTextures.h"

#include <utility>

void TChangedTextures::KeepSavedBytes(int index, TTextureBytes bytes) {
    // An index already kept is left as it is, so a later write cannot replace the saved bytes.
    saved_.try_emplace(index, TKept{std::move(bytes), false});
}

bool TChangedTextures::Update(int index, const TTextureBytes& current) {
    const auto it = saved_.find(index);
    if (it == saved_.end()) {
        return false;
    }
    it->second.Changed = !(current == it->second.Saved);
    return it->second.Changed;
}

bool TChangedTextures::IsChanged(int index) const {
    const auto it = saved_.find(index);
    return it != saved_.end() && it->second.Changed;
}

std::vector<int> TChangedTextures::Changed() const {
    std::vector<int> changed;
    for (const auto& [index, kept] : saved_) {
        if (kept.Changed) {
            changed.push_back(index);
        }
    }
    return changed;
}

std::vector<int> TChangedTextures::Forget() {
    // Taken before the clear, which empties what Changed reads.
    std::vector<int> marked = Changed();
    saved_.clear();
    return marked;
}

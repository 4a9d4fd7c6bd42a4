#pragma once
// Textures whose bytes lie over one another's. The scan finds directories by their names
// alone, so a directory found inside another texture's pixels (or a crafted file) can give two
// textures that share bytes: an import into one would then change the other. The list and the
// window's report name such textures; an import that would write through another texture is
// refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "textures/PodTextures.h"

// Only bytes inside the content count (contentSize bytes): a texture that runs past its end can
// be neither read nor written.

// For each texture, the index of another texture whose pixel bytes overlap its own, or -1 when
// none do. Linear after a sort.
std::vector<int64_t> OverlappingTextures(const TPodTextures& textures, int64_t contentSize);

// The first texture other than index whose pixel or palette bytes an import into texture index
// would write over (its pixels, or its palette unless the two share that very palette), or
// nothing.
std::optional<size_t> TextureWrittenThrough(const TPodTextures& textures, size_t index,
                                            int64_t contentSize);

// Raises an EStreamError naming both textures when an import into texture index would write
// through another.
void RefuseImportThroughAnother(const TPodTextures& textures, size_t index, int64_t contentSize);

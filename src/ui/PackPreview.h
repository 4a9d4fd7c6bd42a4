#pragma once
// What Apply Mod Pack shows before anything is written: the check of the pack against the game
// folder (CheckModPack) and, for each entry, two small pictures: the texture as the game's file
// holds it now (the stock texture the pack was made for, unless something changed it) and the
// texture the pack brings. Made on the work's thread: QImage only, no widget.
//
//   TPackPreview preview = MakePackPreview(pack, gameDir, progress);

#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

#include "mods/PackArchive.h"
#include "mods/PackCheckResult.h"
#include "mods/PackProgress.h"

// The side of the square a picture is fitted into.
inline constexpr int PackPictureSide = 96;
// Pictures are made for this many entries at most (the rest are listed without): a pack may
// hold 65,536 entries, and a picture pair takes tens of kilobytes.
inline constexpr size_t MaxPackPictures = 512;

struct TPackPreview {
    TPackCheck Check;
    // For the first min(entries, MaxPackPictures) entries; a null image where the texture
    // cannot be read (its reason is the check's).
    std::vector<QImage> Current;
    std::vector<QImage> New;
};

// Checks the pack and makes its pictures; progress as the core's functions take it ("Checking",
// then "Pictures"). Raises what CheckModPack raises, and EPackCancelled.
TPackPreview MakePackPreview(const TPackArchive& pack, const std::string& gameDir,
                             const TPackProgress& progress);

// A texture's bytes as a picture fitted into PackPictureSide (a null image when the bytes do
// not make one).
QImage TexturePicture(TTextureBytes bytes, int32_t width, int32_t height);

#pragma once
// What the window writes of a texture page and its rectangles: a rectangle's name as the tree
// and the memo show it, and the detail lines the memo shows of a texture node or a rectangle
// node (fixed labels, values as eight upper-case hexadecimal digits after a "$"), and a line in
// plain words.

#include <QString>
#include <QStringList>

#include "textures/PodTextures.h"

// The rectangle's name, its 8-bit characters each shown as it stands.
QString RectangleName(const TPodTextureRect& rect);

// "  Width  : $...", "  Height : $...", "  PalData: $...", "  PixData: $...", "  Count  : n",
// then TextureFormLine.
QStringList TextureDetailLines(const TPodTexture& texture);
// The texture's size and pixel form in plain words: "256 x 256, RGB565 (direct colour)" or
// "256 x 256, 8-bit paletted".
QString TextureFormLine(const TPodTexture& texture);
// "  Name  : '...'", "  Left  : $...", "  Top   : $...", "  Right : $...", "  Bottom: $...".
QStringList RectangleDetailLines(const TPodTextureRect& rect);

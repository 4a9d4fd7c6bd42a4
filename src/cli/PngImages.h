#pragma once
// PNG export and import of a texture's bytes, for the CLI. A direct-colour texture is written
// as 8-bit RGB with the same channel expansion as the TGA/BMP export, and read from 8-bit RGB
// or RGBA (alpha ignored) with the same reduction. A paletted texture is written as an 8-bit
// indexed PNG with its 256 palette entries and read only from an indexed PNG; indices pass
// unchanged and palette entries the file lacks become black. Other kinds are refused with
// "Unsupported image file (required: ...)", a size mismatch with "Unsupported image size ...".

#include <cstdint>
#include <vector>

#include "platform/MemoryStream.h"

// pixels: RGB565 (palette empty) or indices with a 768-byte palette; returns the PNG file.
std::vector<uint8_t> TexturePixelsToPng(const TMemoryStream& pixels, const TMemoryStream& palette,
                                        bool paletted, int32_t width, int32_t height);

// Fills pixels (and palette when paletted) from the PNG file bytes; nothing on a refusal.
void PngToTexturePixels(const std::vector<uint8_t>& png, bool paletted, int32_t width,
                        int32_t height, TMemoryStream& pixels, TMemoryStream& palette);

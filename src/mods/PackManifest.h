#pragma once
// The manifest of a mod pack (velvane-pack.json in the zip): the pack's name, author and
// description, and one entry per changed texture: the data file's path relative to the game
// folder, its kind, the texture's index and signature (size, form, rectangle names), the
// SHA-256 of the texture's stock bytes and of its new bytes, and the name of its image in the
// zip.
//
//   TPackManifest manifest = ReadPackManifest(text);   // refuses with the reason
//   std::string text = WritePackManifest(manifest);    // what ReadPackManifest reads back
//
// The reader takes the text as hostile: sizes and counts are bounded, every path must pass
// PackPathProblem, and a text that is not valid JSON or not this format is refused, saying why.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mods/TextureHash.h"
#include "textures/PodTextures.h"

enum class TTextureForm { Rgb565, Paletted };

// What tells one texture from another at the same index: its size, its pixel form and the names
// of its rectangles (as the file holds them, Latin-1, at most 13 characters each).
struct TTextureSignature {
    int32_t Width = 0;
    int32_t Height = 0;
    TTextureForm Form = TTextureForm::Rgb565;
    std::vector<std::string> Rectangles;

    bool operator==(const TTextureSignature&) const = default;
};

TTextureSignature SignatureOf(const TPodTexture& texture);
// "256x256 RGB565, rectangles road.tga, sky_top" (names as UTF-8, control bytes kept).
std::string DescribeSignature(const TTextureSignature& signature);

struct TPackEntry {
    std::string File; // relative to the game folder, '/' between components
    std::string Kind; // the file kind's extension without its dot: "bl4"
    uint32_t Texture = 0;
    TTextureSignature Signature;
    TSha256 Stock;     // the texture the pack was made for
    TSha256 New;       // the texture the pack brings
    std::string Image; // the PNG's name in the zip
};

// "data/city.bl4, texture 3": how messages name an entry's texture.
std::string EntryTextureName(const std::string& file, uint32_t texture);

struct TPackInfo {
    std::string Name;
    std::string Author;
    std::string Description; // may hold line feeds and tabs
};

struct TPackManifest {
    TPackInfo Info;
    std::vector<TPackEntry> Entries;
};

// Raises EStreamError "velvane-pack.json: REASON" when the text is not a manifest this program
// reads.
TPackManifest ReadPackManifest(std::string_view text);

// The manifest as JSON text. Raises EStreamError with the reason when it holds what
// ReadPackManifest would refuse (an empty name, text that is not UTF-8, a path that is not
// allowed, ...).
std::string WritePackManifest(const TPackManifest& manifest);

// The reason the pack's name, author or description cannot be written, or "".
std::string PackInfoProblem(const TPackInfo& info);

#pragma once
// The names and limits of a mod pack and of the journal the game folder keeps of applied packs.
// A pack is a zip file holding the manifest (PackManifestName) and one PNG image per changed
// texture; everything read from a pack or from the journal is bounded by the limits below
// before it is allocated.

#include <cstdint>

namespace packs {

// The manifest's name inside the zip.
inline constexpr const char* PackManifestName = "velvane-pack.json";
// The manifest's "format" value and the one version this program reads and writes.
inline constexpr const char* PackFormatTag = "velvane-pack";
inline constexpr int PackFormatVersion = 1;
// The folder of the pack images inside the zip.
inline constexpr const char* PackImageFolder = "textures/";

// The journal's folder in the game folder, and its files.
inline constexpr const char* JournalFolder = ".velvane";
inline constexpr const char* JournalFormatTag = "velvane-journal";
inline constexpr const char* IntentFormatTag = "velvane-intent";
inline constexpr int JournalFormatVersion = 1;

// Limits on what a pack and the journal may hold.
inline constexpr int64_t MaxManifestBytes = 16 << 20;
inline constexpr int64_t MaxJournalBytes = 64 << 20;
inline constexpr int MaxJsonDepth = 16;
inline constexpr size_t MaxPackEntries = 65536;
inline constexpr size_t MaxZipEntries = MaxPackEntries + 64;
inline constexpr size_t MaxAppliedPacks = 4096;
inline constexpr size_t MaxTextText = 256;          // a pack's name and author, in bytes
inline constexpr size_t MaxDescriptionText = 16384; // a pack's description, in bytes
inline constexpr size_t MaxPathText = 1024;         // a data file's path in the game folder
inline constexpr size_t MaxPathComponent = 255;
inline constexpr size_t MaxRectangles = 4096;       // rectangle names of one texture
inline constexpr size_t MaxRectangleName = 32;      // bytes of one rectangle name
inline constexpr int32_t MaxTextureSide = 1024;     // width or height of a texture in a manifest
inline constexpr int64_t MaxTextureIndex = 1 << 20; // texture index in a manifest
// Folder entries looked at when a path's letter case differs from the disk's.
inline constexpr size_t MaxFolderEntries = 100000;

} // namespace packs

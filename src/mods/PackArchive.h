#pragma once
// TPackArchive: a mod pack opened for reading. The zip is read through the program's own file
// stream (never extracted: entry names are only looked up); its manifest is read and checked at
// once, and each entry's image when it is asked for.
//
//   TPackArchive pack("red-kerbs.zip");        // raises when it is no pack this program reads
//   for (size_t i = 0; i < pack.Manifest().Entries.size(); ++i)
//       TTextureBytes bytes = pack.EntryBytes(i);   // the texture the entry brings
//
// One thread at a time may use an archive (the zip library keeps one reading position).

#include <cstdint>
#include <memory>
#include <string>

#include "mods/PackManifest.h"
#include "textures/TextureImages.h"

class TStream;

class TPackArchive {
public:
    // Opens the zip file fileName. Raises EStreamError: the file cannot be opened or is not a
    // regular file, is not a zip file, has no manifest, or its manifest is refused (the
    // reason given).
    explicit TPackArchive(const std::string& fileName);
    // The same over a stream holding the zip (taken over; read from its start).
    explicit TPackArchive(std::unique_ptr<TStream> zip);
    ~TPackArchive();
    TPackArchive(const TPackArchive&) = delete;
    TPackArchive& operator=(const TPackArchive&) = delete;

    const TPackManifest& Manifest() const;
    // The manifest's text as the zip holds it (kept in the journal of a game folder).
    const std::string& ManifestText() const;

    // The bytes entry index brings: its image, refused before it is inflated when it claims
    // more bytes than a PNG of the entry's texture can need (and read no further than that,
    // whatever the zip claims), converted for a texture of the entry's size and form, and
    // checked against the entry's new SHA-256. Raises EStreamError "IMAGE: REASON".
    TTextureBytes EntryBytes(size_t index) const;

private:
    struct TZip;
    void Open(std::unique_ptr<TStream> zip);

    std::unique_ptr<TZip> zip_;
    std::string manifestText_;
    TPackManifest manifest_;
};

// The most bytes a PNG image of a width x height texture may take in a pack: its rows
// uncompressed at 4 bytes a pixel, an eighth more for the format's framing, and 1 MiB for
// the chunks an image editor adds.
int64_t MaxPackImageBytes(int32_t width, int32_t height);

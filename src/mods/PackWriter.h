#pragma once
// TPackWriter: a mod pack made from the textures a modder changed. Each entry's new bytes go
// into the zip as a PNG image (which any zip tool and image viewer shows), the manifest beside
// them; the zip is written whole through the safe writer, so a failure leaves no half pack.
//
//   TPackWriter writer;
//   writer.Add(entry, newBytes);              // entry.Image is set here
//   writer.Write("red-kerbs.zip", info);      // raises EStreamError, nothing left behind

#include <string>
#include <vector>

#include "mods/PackManifest.h"
#include "textures/TextureImages.h"

class TPackWriter {
public:
    // Takes the entry (its File, Kind, Texture, Signature, Stock and New) and the bytes it
    // brings, encoded as PNG at once. Raises EStreamError when the bytes do not have the
    // signature's sizes.
    void Add(TPackEntry entry, const TTextureBytes& newBytes);

    size_t Count() const { return manifest_.Entries.size(); }
    const TPackManifest& Manifest() const { return manifest_; }

    // Writes the pack to fileName with the given name, author and description.
    void Write(const std::string& fileName, const TPackInfo& info);

private:
    TPackManifest manifest_;
    std::vector<std::vector<uint8_t>> images_;
};

#pragma once
// Data files for the workspace suites: content with one texture directory, built byte by byte,
// held in memory as a loaded and scanned TPodFile or written to disk encoded by the test-side
// encoder.

#include <string>
#include <vector>

#include "pbdf/PodFileInfo.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "textures/PodFile.h"

namespace wsfix {
using namespace fixtures;

// Content with one directory of textures named by names (one rectangle each): 128 x 128
// direct colour for the .bv4 kind, 256 x 256 paletted for .bv3. Pixel i of texture t holds
// (i * 7 + t) for a paletted texture, the word (i * 7 + t) for a direct-colour one; the
// palette's entry e is (e, 255 - e, e / 2).
struct TextureFile {
    bool paletted = false;
    int side = 0;
    size_t palData = 0;
    std::vector<size_t> pixData;
    std::vector<uint8_t> content;

    const char* Ext() const { return paletted ? ".bv3" : ".bv4"; }
    size_t PixelBytes() const { return static_cast<size_t>(side * side * (paletted ? 1 : 2)); }
};

inline TextureFile MakeTextureFile(bool paletted, const std::vector<std::string>& names) {
    TextureFile f;
    f.paletted = paletted;
    f.side = paletted ? 256 : 128;
    Content c;
    c.Word(0).Fill(40);
    std::vector<RectList> lists;
    for (const std::string& name : names) {
        lists.push_back(Named(name));
    }
    c.Directory(lists);
    if (paletted) {
        f.palData = static_cast<size_t>(c.Size());
        for (int e = 0; e < 256; ++e) {
            c.Fill(1, static_cast<uint8_t>(e)).Fill(1, static_cast<uint8_t>(255 - e));
            c.Fill(1, static_cast<uint8_t>(e / 2));
        }
    }
    for (size_t t = 0; t < names.size(); ++t) {
        f.pixData.push_back(static_cast<size_t>(c.Size()));
        for (int i = 0; i < f.side * f.side; ++i) {
            const auto v = static_cast<uint32_t>(i * 7 + static_cast<int>(t));
            c.Fill(1, static_cast<uint8_t>(v));
            if (!paletted) {
                c.Fill(1, static_cast<uint8_t>(v >> 8));
            }
        }
    }
    c.Tail();
    f.content = c.Bytes();
    return f;
}

// The content loaded as a file named name would be, and scanned with the kind of ext.
inline void LoadInMemory(const std::vector<uint8_t>& content, const std::string& ext,
                         TPodFile& file) {
    file.Name = "in-memory" + ext;
    file.Info = GetPodFileInfo(file.Name);
    file.Stream.Reset();
    file.Stream.Write(content.data(), static_cast<int32_t>(content.size()));
    file.Textures.clear();
    ScanPodFile(file);
}

// The content encoded (key 0x4B21, blocks of 128 words) as the file path.
inline void WriteDataFile(const std::string& path, const std::vector<uint8_t>& content) {
    WriteFile(path, EncodePbdf(content, 0x4B21, 128).bytes);
}
} // namespace wsfix

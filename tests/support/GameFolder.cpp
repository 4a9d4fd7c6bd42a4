/*
 * Builds three game data files in memory, lets a test alter their textures, and writes them out
 * encoded. The constructor fills files_ with decoded content and notes the offset of each texture
 * as it is laid down; Edit uses those offsets to change bytes in place. Encoding happens afresh on
 * each call, so an edit shows only in files written after it.
 */
#include "GameFolder.h"

#include <filesystem>

#include "PbdfEncoder.h"
#include "TempFiles.h"
#include "TextureContent.h"

namespace fixtures {

namespace {
// Pixel bytes of a pattern that holds no marker word, different for each texture.
void Pattern(Content& c, size_t count, uint8_t salt) {
    for (size_t i = 0; i < count; ++i) {
        // The i >> 8 term keeps the bytes from repeating every 256: with salt 3, byte 0 is 3 and
        // byte 256 is 2.
        c.Fill(1, static_cast<uint8_t>((i * 7 + salt) ^ (i >> 8)));
    }
}

// One directory of textures named by names, its palette (paletted) and pixels; appends where
// each texture lies.
void Directory(Content& c, const std::vector<std::string>& names, bool paletted, int side,
               GameDataFile& file) {
    std::vector<RectList> lists;
    for (const std::string& name : names) {
        lists.push_back(Named(name));
    }
    c.Directory(lists);
    const auto palette = static_cast<size_t>(c.Size());
    if (paletted) {
        Pattern(c, 768, 3);
    }
    for (size_t t = 0; t < names.size(); ++t) {
        // Recorded before the pixels go in, while Size() is still their start. The entry also
        // counts towards the salt below: 31 for a file's first texture, 62 for its second.
        file.textures.push_back({static_cast<size_t>(c.Size()), paletted ? palette : 0, side});
        Pattern(c, static_cast<size_t>(side * side * (paletted ? 1 : 2)),
                static_cast<uint8_t>(file.textures.size() * 31));
    }
}

GameDataFile MakeFile(uint32_t key, bool paletted,
                      const std::vector<std::pair<std::vector<std::string>, int>>& directories) {
    GameDataFile file;
    file.key = key;
    file.paletted = paletted;
    Content c;
    c.Word(0).Fill(40);
    for (const auto& [names, side] : directories) {
        Directory(c, names, paletted, side, file);
        c.Fill(16);
    }
    c.Tail();
    file.content = c.Bytes();
    return file;
}
} // namespace

GameFolder::GameFolder() {
    files_["cars/car.bv4"] = MakeFile(0x4C95, false, {{{"body.tga"}, 128}});
    files_["data/city.bl4"] =
        MakeFile(0x4B21, false, {{{"ROAD.TGA", "WALL.bmp"}, 256}, {{"BIKE.tga"}, 128}});
    files_["data/pal.bl3"] = MakeFile(0x4B21, true, {{{"tiles.bmp", "rings.bmp"}, 256}});
}

void GameFolder::Edit(const std::string& file, size_t index, uint8_t seed, bool palette) {
    GameDataFile& data = files_.at(file);
    const GameTexture& texture = data.textures.at(index);
    const auto bytes = static_cast<size_t>(texture.side * texture.side * (data.paletted ? 1 : 2));
    for (size_t i = 0; i < bytes; ++i) {
        // XOR undoes itself: the same seed a second time restores the texture, and seed 0 changes
        // nothing.
        data.content[texture.pixData + i] ^= seed;
    }
    // Meant for paletted files alone, where palData is set.
    if (palette) {
        for (size_t i = 0; i < 768; ++i) {
            data.content[texture.palData + i] ^= seed;
        }
    }
}

Bytes GameFolder::Encoded(const std::string& file) const {
    const GameDataFile& data = files_.at(file);
    // EncodePbdf takes a copy, so the size it puts in the first word never reaches data.content.
    return EncodePbdf(data.content, data.key, 128).bytes;
}

void GameFolder::WriteFile(const std::filesystem::path& root, const std::string& file) const {
    const std::filesystem::path path = root / file;
    std::filesystem::create_directories(path.parent_path());
    fixtures::WriteFile(PathText(path), Encoded(file));
}

void GameFolder::WriteTo(const std::filesystem::path& root) const {
    for (const auto& [name, data] : files_) {
        WriteFile(root, name);
    }
}

} // namespace fixtures

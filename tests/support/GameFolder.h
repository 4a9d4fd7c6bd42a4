#pragma once
// A small game folder for the mod pack suites: data files of three kinds in two folders, each
// encoded by the test-side encoder from content built byte by byte, with the place of every
// texture known, so that a test can change a texture as a modder would and know the bytes.
//
//   cars/car.bv4    direct colour, Voiture: one 128 x 128 texture
//   data/city.bl4   direct colour, Circuit: two 256 x 256 textures, then one 128 x 128
//   data/pal.bl3    paletted, Circuit: two 256 x 256 textures sharing one palette
//
//   GameFolder game;            // the stock game
//   game.Edit("data/city.bl4", 2, 0x5A);
//   game.WriteTo(dir.Path());   // every file, encoded

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace fixtures {

struct GameTexture {
    size_t pixData = 0;
    size_t palData = 0; // paletted only
    int side = 0;
};

struct GameDataFile {
    Bytes content; // decoded
    uint32_t key = 0;
    bool paletted = false;
    std::vector<GameTexture> textures;
};

class GameFolder {
public:
    GameFolder();

    // Every data file by its path relative to the folder ('/' between components).
    const std::map<std::string, GameDataFile>& Files() const { return files_; }

    // Changes texture index of file: its pixel bytes XORed with seed, and with palette also the
    // palette it shares with its directory.
    void Edit(const std::string& file, size_t index, uint8_t seed, bool palette = false);

    // The file as stored: encoded in blocks of 128 words.
    Bytes Encoded(const std::string& file) const;
    // Writes every file (folders made) under root.
    void WriteTo(const std::filesystem::path& root) const;
    // Writes one file under root.
    void WriteFile(const std::filesystem::path& root, const std::string& file) const;

private:
    std::map<std::string, GameDataFile> files_;
};

} // namespace fixtures

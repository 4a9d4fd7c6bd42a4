// Where the stock version of a data file is found (a stock folder first, then NAME.bak), and
// that a backup is read as the kind of the file it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "WorkspaceFixtures.h"
#include "workspace/StockFiles.h"

using namespace wsfix;
namespace fs = std::filesystem;

TEST(StockFiles, StockFolderFirstThenTheBackupBesideTheFile) {
    TempDir game;
    TempDir stock;
    fs::create_directories(game.Path() / "data");
    fs::create_directories(stock.Path() / "data" / "folder.bl4");
    for (const char* name :
         {"data/both.bl4", "data/bak-only.bl4", "data/none.bl4", "data/folder.bl4", "top.bl4"}) {
        WriteFile(game.File(name), {1});
    }
    for (const char* name :
         {"data/both.bl4.bak", "data/bak-only.bl4.bak", "data/folder.bl4.bak", "top.bl4.bak"}) {
        WriteFile(game.File(name), {2});
    }
    WriteFile(stock.File("data/both.bl4"), {3});
    const std::string g = PathText(game.Path());
    const std::string s = PathText(stock.Path());
    struct Case {
        const char* relative;
        std::string stockFolder;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"data/both.bl4", s, PathText(stock.Path() / "data" / "both.bl4")},
        {"data/both.bl4", "", PathText(game.Path() / "data" / "both.bl4") + ".bak"},
        {"data/bak-only.bl4", s, PathText(game.Path() / "data" / "bak-only.bl4") + ".bak"},
        // A folder of that name in the stock folder is no stock file.
        {"data/folder.bl4", s, PathText(game.Path() / "data" / "folder.bl4") + ".bak"},
        {"data/none.bl4", s, std::nullopt},
        {"top.bl4", s, PathText(game.Path() / "top.bl4") + ".bak"},
        // Nothing outside the folders is taken.
        {"../both.bl4", s, std::nullopt},
        {"data/../../x/both.bl4", s, std::nullopt},
        {"", s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const std::optional<std::string> found = FindStockFile(g, c.relative, c.stockFolder);
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << found.value_or("none");
        if (found) {
            EXPECT_EQ(fs::path(*found), fs::path(*c.expected));
            EXPECT_EQ(ReadFile(*found), ReadFile(*c.expected));
        }
    }
    // An absolute path is never joined to the stock folder.
    EXPECT_FALSE(FindStockFile(g, PathText(stock.Path() / "data" / "both.bl4"), s).has_value());
}

TEST(StockFiles, ABackupIsReadAsTheKindOfTheFileItKeeps) {
    EXPECT_EQ(std::string(DataFileKind("city.BL4.Bak").Ext), ".bl4");
    EXPECT_EQ(std::string(DataFileKind("dir.bv3/car.bak").Ext), ".*");
    EXPECT_EQ(std::string(DataFileKind("car.bv3").Ext), ".bv3");
    EXPECT_EQ(std::string(DataFileKind("car.bv3.bak.bak").Ext), ".*");

    // As .bv4 (a car), both textures are 128 x 128; as a file of no kind the first would be
    // 256 x 256.
    TempDir dir;
    const TextureFile layout = MakeTextureFile(false, {"a.tga", "b.tga"});
    const std::string backup = dir.File("car.bv4.bak");
    WriteDataFile(backup, layout.content);
    TPodFile file;
    OpenStockPodFile(backup, DataFileKind(backup), file);
    ASSERT_EQ(file.Textures.size(), 2u);
    EXPECT_EQ(file.Textures[0].Width, 128);
    EXPECT_EQ(file.Textures[1].Width, 128);
    EXPECT_EQ(file.Name, backup);
}

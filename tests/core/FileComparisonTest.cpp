// Two versions of a data file compared as one kind (a backup as the file it keeps), and every
// file of an indexed folder compared with its stock version.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "WorkspaceFixtures.h"
#include "platform/StreamErrors.h"
#include "workspace/FileComparison.h"
#include "workspace/FolderIndex.h"

using namespace wsfix;
namespace fs = std::filesystem;

// Exercises the comparison of data files at two levels: one pair of files, then a whole indexed
// folder. The first test settles which kind a pair of names stands for, then compares two encoded
// texture files on disk and checks the reported difference. The second builds a game folder and a
// stock folder, indexes the game folder and passes that index to the comparison, whose results
// refer back to the index by position. Both edit a copy of generated content at a known texture,
// so the expected difference is known in advance.
TEST(FileComparison, BothFilesAreReadAsTheKindOfThePair) {
    struct Case {
        const char* stock;
        const char* current;
        const char* ext; // nullptr: refused
    };
    // A name without an extension takes the kind of the other: "stock/city" with "city.BL4" gives
    // ".bl4", whatever the letter case. With no extension on either side the result is ".*".
    const Case cases[] = {
        {"city.bl4.bak", "city.bl4", ".bl4"}, {"stock/city", "city.BL4", ".bl4"},
        {"car.bv3", "edited", ".bv3"},        {"a", "b", ".*"},
        {"city.bl4", "car.bv4", nullptr},     {"city.bl4", "city.bl3.bak", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stock) + " " + c.current);
        if (c.ext == nullptr) {
            EXPECT_THROW(ComparisonKind(c.stock, c.current), EStreamError);
        } else {
            EXPECT_EQ(std::string(ComparisonKind(c.stock, c.current).Ext), c.ext);
        }
    }
    // The table above already requires this pair to throw; this block pins the wording of the
    // message.
    try {
        ComparisonKind("city.bl4", "car.bv4");
    } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "city.bl4 and car.bv4 are files of different kinds (Circuit .bl4, Voiture .bv4)");
    }

    // A car file and its backup: the backup's textures come out 128 x 128 as the car's do.
    TempDir dir;
    TextureFile layout = MakeTextureFile(false, {"a.tga", "b.tga"});
    WriteDataFile(dir.File("car.bv4.bak"), layout.content);
    // The backup is already written, so only the current file gets this inverted byte: one pixel
    // of the second texture, reported as Index 1.
    layout.content[layout.pixData[1] + 6] ^= 0xFF;
    WriteDataFile(dir.File("car.bv4"), layout.content);
    TPodFile stock;
    TPodFile current;
    const TFileDiff diff =
        CompareDataFiles(dir.File("car.bv4.bak"), dir.File("car.bv4"), stock, current);
    ASSERT_EQ(diff.Differences.size(), 1u);
    EXPECT_EQ(diff.Differences[0].Index, 1u);
    EXPECT_EQ(diff.Differences[0].ChangedPixels, 1);
    EXPECT_EQ(stock.Textures[1].Width, 128);
}

TEST(FileComparison, EachIndexedFileWithAStockVersionIsCompared) {
    TempDir game;
    TempDir stockFolder;
    fs::create_directories(game.Path() / "cars");
    fs::create_directories(stockFolder.Path() / "cars");
    TextureFile layout = MakeTextureFile(false, {"a.tga", "b.tga", "c.tga"});
    const std::vector<uint8_t> original = layout.content;
    layout.content[layout.pixData[2]] ^= 1;
    // From the stock folder: one texture changed; from a backup: unchanged; none; a damaged
    // stock file.
    WriteDataFile(stockFolder.File("cars/one.bv4"), original);
    WriteDataFile(game.File("cars/one.bv4"), layout.content);
    WriteDataFile(game.File("two.bv4"), original);
    WriteDataFile(game.File("two.bv4.bak"), original);
    WriteDataFile(game.File("three.bv4"), original);
    // Blocks of 128 words are 512 bytes, so byte 700 lies in the second block. The damage is done
    // after encoding and written raw, which leaves the block's checksum stale.
    std::vector<uint8_t> damaged = EncodePbdf(original, 0x4B21, 128).bytes;
    damaged[700] ^= 1;
    WriteDataFile(game.File("four.bv4"), original);
    WriteFile(stockFolder.File("four.bv4"), damaged);

    const TFolderIndex index = IndexFolder(PathText(game.Path()));
    ASSERT_EQ(index.Files.size(), 4u); // cars/one, four, three, two
    std::vector<size_t> progress;
    TCompareOptions options;
    // Packs both numbers into one: 13 is 1 of 3. The total is 3, not 4, because three.bv4 has no
    // stock version and is not counted.
    options.Progress = [&](size_t done, size_t total) { progress.push_back(done * 10 + total); };
    const TStockComparisons compared =
        CompareWithStock(index, PathText(stockFolder.Path()), options);
    EXPECT_FALSE(compared.Cancelled);
    ASSERT_EQ(compared.Files.size(), 3u);
    EXPECT_EQ(progress, (std::vector<size_t>{13, 23, 33}));

    const TStockComparison& one = compared.Files[0];
    EXPECT_EQ(index.Files[one.File].RelativePath, "cars/one.bv4");
    EXPECT_EQ(fs::path(one.StockPath), stockFolder.Path() / "cars" / "one.bv4");
    ASSERT_EQ(one.Diff.Differences.size(), 1u);
    EXPECT_EQ(one.Diff.Differences[0].Index, 2u);
    EXPECT_TRUE(one.Error.empty());

    // The unreadable stock file becomes an Error in its own entry, and the run goes on to two.bv4.
    const TStockComparison& four = compared.Files[1];
    EXPECT_EQ(index.Files[four.File].RelativePath, "four.bv4");
    EXPECT_NE(four.Error.find("Checksum error"), std::string::npos) << four.Error;

    const TStockComparison& two = compared.Files[2];
    EXPECT_EQ(index.Files[two.File].RelativePath, "two.bv4");
    EXPECT_TRUE(two.Diff.Same());

    // Set before the call, so the run stops with no entries. The options hold only a pointer to
    // the flag, which must outlive the call.
    std::atomic<bool> cancel{true};
    options.Cancel = &cancel;
    const TStockComparisons none = CompareWithStock(index, "", options);
    EXPECT_TRUE(none.Cancelled);
    EXPECT_TRUE(none.Files.empty());
}

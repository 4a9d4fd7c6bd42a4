// Indexing a game folder: every data file below it loaded, reported and scanned; files that
// cannot be read recorded while the index goes on; links that lead out of the folder or round
// in a loop; progress and cancelling between files.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "WorkspaceFixtures.h"
#include "platform/StreamErrors.h"
#include "support/BuildTarget.h"
#include "workspace/FolderIndex.h"

using namespace wsfix;
namespace fs = std::filesystem;

namespace {
// A game folder: two car files (three and one textures), a circuit file in upper case, a file
// damaged after its first block, a file that is not of its extension's kind, and files the
// index passes by.
struct GameFolder {
    TempDir dir;
    std::vector<uint8_t> damaged;

    GameFolder() {
        fs::create_directories(dir.Path() / "cars" / "deep");
        fs::create_directories(dir.Path() / "empty");
        fs::create_directories(dir.Path() / ".velvane");
        const TextureFile cars = MakeTextureFile(false, {"a.tga", "b.tga", "c.tga"});
        WriteDataFile(dir.File("cars/one.bv4"), cars.content);
        WriteDataFile(dir.File("cars/deep/two.bv4"), MakeTextureFile(false, {"d.tga"}).content);
        WriteDataFile(dir.File("CITY.BL3"), MakeTextureFile(true, {"road.tga"}).content);
        damaged = EncodePbdf(cars.content, 0x4B21, 128).bytes;
        damaged[3 * 512 + 20] ^= 1;
        WriteFile(dir.File("cars/broken.bv4"), damaged);
        WriteFile(dir.File("photo.bl4"), std::vector<uint8_t>(5000, 0xD8)); // no blocks, no kind
        WriteFile(dir.File("readme.txt"), {1, 2, 3});
        WriteFile(dir.File("cars/one.bv4.bak"), {1, 2, 3});
        WriteFile(dir.File(".velvane/journal.bv4"), {1, 2, 3});
    }

    std::map<std::string, const TIndexedFile*> ByPath(const TFolderIndex& index) const {
        std::map<std::string, const TIndexedFile*> files;
        for (const TIndexedFile& f : index.Files) {
            files[f.RelativePath] = &f;
        }
        return files;
    }
};
} // namespace

TEST(FolderIndex, IndexesEveryDataFileAndRecordsThoseThatFail) {
    GameFolder game;
    const TFolderIndex index = IndexFolder(PathText(game.dir.Path()));
    EXPECT_FALSE(index.Cancelled);
    std::vector<std::string> paths;
    for (const TIndexedFile& f : index.Files) {
        paths.push_back(f.RelativePath);
    }
    // Folder by folder, by name; .bak, .txt and the program's own folder passed by.
    EXPECT_EQ(paths, (std::vector<std::string>{"CITY.BL3", "cars/broken.bv4", "cars/deep/two.bv4",
                                               "cars/one.bv4", "photo.bl4"}));
    auto files = game.ByPath(index);

    const TIndexedFile& one = *files["cars/one.bv4"];
    EXPECT_EQ(one.Path, PathText(game.dir.Path() / "cars" / "one.bv4"));
    EXPECT_EQ(std::string(one.Info.Ext), ".bv4");
    EXPECT_EQ(one.XorKey, 0x4B21u);
    EXPECT_EQ(one.BlockLength, 128);
    EXPECT_EQ(one.FileBytes, static_cast<int64_t>(fs::file_size(game.dir.Path() / "cars/one.bv4")));
    EXPECT_EQ(one.Size % (127 * 4), 0);
    ASSERT_EQ(one.Textures.size(), 3u);
    EXPECT_EQ(one.Textures[2].Width, 128);
    EXPECT_EQ(one.Textures[2].Rects[0].NameText(), "c.tga");
    EXPECT_TRUE(one.Error.empty());
    // The fixture keys every file as a circuit file: a car file so keyed says it does not look
    // like its kind.
    EXPECT_NE(one.Warning.find("one.bv4 does not look like a "), std::string::npos) << one.Warning;

    const TIndexedFile& city = *files["CITY.BL3"];
    EXPECT_EQ(std::string(city.Info.Ext), ".bl3");
    ASSERT_EQ(city.Textures.size(), 1u);
    EXPECT_TRUE(city.Textures[0].IsPaletted());
    EXPECT_EQ(files["cars/deep/two.bv4"]->Textures.size(), 1u);

    const TIndexedFile& broken = *files["cars/broken.bv4"];
    EXPECT_EQ(broken.Error, "Checksum error while loading file \"" + broken.Path + "\"");
    EXPECT_TRUE(broken.Textures.empty());
    EXPECT_EQ(broken.FileBytes, static_cast<int64_t>(game.damaged.size()));

    // Read without error: whatever its bytes, a file loads (as one without blocks).
    const TIndexedFile& photo = *files["photo.bl4"];
    EXPECT_FALSE(photo.Failed());
    EXPECT_EQ(photo.BlockLength, 0);
    EXPECT_EQ(photo.Size, 5000);
    EXPECT_TRUE(photo.Textures.empty());

    EXPECT_EQ(index.FailedCount(), 1u);
    EXPECT_EQ(index.TextureCount(), 5u);
}

TEST(FolderIndex, LinksAreFollowedOnlyInsideTheFolderAndNeverRoundALoop) {
    if (kBuiltForWindows) {
        GTEST_SKIP() << "symbolic links need rights Windows does not give by default";
    }
    GameFolder game;
    TempDir outside;
    WriteDataFile(outside.File("far.bl4"), MakeTextureFile(false, {"far.tga"}).content);
    const fs::path root = game.dir.Path();
    fs::create_directory_symlink("..", root / "cars" / "up");          // a loop
    fs::create_directory_symlink(root / "cars", root / "again");       // the same folder
    fs::create_directory_symlink(outside.Path(), root / "elsewhere");  // out of the folder
    fs::create_symlink(outside.Path() / "far.bl4", root / "far.bl4");  // out of the folder
    fs::create_symlink(root / "cars" / "one.bv4", root / "alias.bv4"); // inside
    fs::create_symlink(root / "missing.bl4", root / "dangling.bl4");

    const TFolderIndex index = IndexFolder(PathText(root));
    auto files = game.ByPath(index);
    std::vector<std::string> paths;
    for (const TIndexedFile& f : index.Files) {
        paths.push_back(f.RelativePath);
    }
    // "again" comes before "cars" and takes its files; "cars" and "cars/up" are then passed by.
    EXPECT_EQ(paths, (std::vector<std::string>{"CITY.BL3", "again/broken.bv4", "again/deep/two.bv4",
                                               "again/one.bv4", "alias.bv4", "dangling.bl4",
                                               "elsewhere", "far.bl4", "photo.bl4"}));
    EXPECT_EQ(files["alias.bv4"]->Textures.size(), 3u);
    EXPECT_EQ(files["elsewhere"]->Warning, "a symbolic link out of the folder, not followed");
    EXPECT_EQ(files["far.bl4"]->Warning, "a symbolic link out of the folder, not followed");
    EXPECT_TRUE(files["far.bl4"]->Textures.empty());
    EXPECT_FALSE(files["far.bl4"]->Failed());
    EXPECT_NE(files["dangling.bl4"]->Error.find("Cannot open file"), std::string::npos);
    EXPECT_EQ(index.FailedCount(), 2u); // broken and dangling
}

TEST(FolderIndex, ReportsProgressAndStopsWhenCancelled) {
    GameFolder game;
    std::atomic<bool> cancel{false};
    std::vector<TIndexProgress> calls;
    std::vector<std::string> lastPaths;
    TIndexOptions options;
    options.Cancel = &cancel;
    options.Progress = [&](const TIndexProgress& p) {
        calls.push_back(p);
        lastPaths.push_back(p.Last != nullptr ? p.Last->RelativePath : "");
        if (p.FilesDone == 2) {
            cancel = true;
        }
    };
    const TFolderIndex index = IndexFolder(PathText(game.dir.Path()), options);
    EXPECT_TRUE(index.Cancelled);
    // The largest file first (broken.bv4, as large as one.bv4 and listed before it), then the
    // others in order; those indexed before the cancel are kept, in order.
    EXPECT_EQ(lastPaths, (std::vector<std::string>{"", "cars/broken.bv4", "CITY.BL3"}));
    ASSERT_EQ(index.Files.size(), 2u);
    EXPECT_EQ(index.Files[0].RelativePath, "CITY.BL3");
    EXPECT_TRUE(index.Files[0].Loaded);
    EXPECT_EQ(index.Files[1].RelativePath, "cars/broken.bv4");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].FilesTotal, 5u);
    EXPECT_EQ(calls[0].FilesDone, 0u);
    EXPECT_EQ(calls[2].FilesDone, 2u);
    EXPECT_EQ(calls[2].BytesDone,
              static_cast<int64_t>(fs::file_size(game.dir.Path() / "cars/broken.bv4") +
                                   fs::file_size(game.dir.Path() / "CITY.BL3")));
    EXPECT_EQ(calls[0].BytesTotal,
              calls[2].BytesDone + 5000 +
                  static_cast<int64_t>(fs::file_size(game.dir.Path() / "cars/one.bv4") +
                                       fs::file_size(game.dir.Path() / "cars/deep/two.bv4")));

    // Cancelled before it starts: nothing is indexed.
    const TFolderIndex none = IndexFolder(PathText(game.dir.Path()), options);
    EXPECT_TRUE(none.Cancelled);
    EXPECT_TRUE(none.Files.empty());
}

TEST(FolderIndex, AFolderThatCannotBeListedIsAnError) {
    TempDir dir;
    WriteFile(dir.File("file.bl4"), {1, 2, 3, 4});
    for (const std::string& name : {dir.File("missing"), dir.File("file.bl4")}) {
        try {
            IndexFolder(name);
            FAIL() << name;
        } catch (const EStreamError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open folder " + name);
            EXPECT_TRUE(e.SystemError());
        }
    }
    EXPECT_TRUE(IsDataFileName("a/b.Bl4"));
    EXPECT_FALSE(IsDataFileName("a/b.bl4.bak"));
    EXPECT_FALSE(IsDataFileName("x.*"));
}

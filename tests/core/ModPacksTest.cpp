// Mod packs on a game folder through the core functions the CLI and the window call: all or
// nothing when a save fails part-way, a cut-short operation undone by the next command, two
// packs on one texture, textures changed since a pack was applied, and textures sharing a
// palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "mods/ModPacks.h"
#include "mods/PackJournal.h"
#include "mods/PackPaths.h"
#include "pbdf/BackupSave.h"
#include "support/BuildTarget.h"
#include "support/FolderFaults.h"
#include "support/GameFolder.h"
#include "support/StreamBytes.h"
#include "support/TempFiles.h"
#include "textures/PodFile.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {
// Stock games, modders' edited copies and the packs made of them, in one temporary folder.
struct Packs {
    TempDir dir;
    GameFolder stock;

    Packs() { stock.WriteTo(dir.Path() / "stock"); }

    // A pack named name of the edits made to a copy of the stock game.
    std::string Make(const std::string& name, const std::function<void(GameFolder&)>& edit) {
        GameFolder edited;
        edit(edited);
        edited.WriteTo(dir.Path() / ("modder-" + name));
        const std::string pack = dir.File(name + ".zip");
        CreateModPack(pack, dir.File("modder-" + name), dir.File("stock"), {name, "", ""});
        return pack;
    }

    // A fresh copy of the stock game.
    std::string Fresh(const std::string& name) {
        stock.WriteTo(dir.Path() / name);
        return dir.File(name);
    }

    // The data files of a game folder: backups and the journal left out.
    static std::map<std::string, Bytes> DataFiles(const std::string& game) {
        std::map<std::string, Bytes> files = FolderBytes(game);
        std::erase_if(files, [](const auto& file) {
            return file.first.starts_with(".velvane/") || file.first.ends_with(".bak");
        });
        return files;
    }

    // The stock game's data files, as DataFiles gives them.
    std::map<std::string, Bytes> StockFiles() const {
        std::map<std::string, Bytes> files;
        for (const auto& [name, data] : stock.Files()) {
            files[name] = stock.Encoded(name);
        }
        return files;
    }

    // The data files of the stock game with the edits made.
    static std::map<std::string, Bytes> EditedFiles(const std::function<void(GameFolder&)>& edit) {
        GameFolder edited;
        edit(edited);
        std::map<std::string, Bytes> files;
        for (const auto& [name, data] : edited.Files()) {
            files[name] = edited.Encoded(name);
        }
        return files;
    }
};

const auto kCarAndCity = [](GameFolder& g) {
    g.Edit("cars/car.bv4", 0, 0x11);
    g.Edit("data/city.bl4", 2, 0x11);
};

TPackCheck Check(const std::string& pack, const std::string& game) {
    return CheckModPack(TPackArchive(pack), game);
}

TApplyResult Apply(const std::string& pack, const std::string& game, bool replace = false) {
    return ApplyModPack(TPackArchive(pack), game, {replace});
}

// Changes texture index of the data file by hand, as an image editor's round trip would.
void ChangeByHand(const std::string& file, size_t index) {
    TPodFile opened;
    OpenPodFile(file, opened);
    opened.Stream.Memory()[opened.Textures[index].PixData] ^= 0xFF;
    SaveWithBackup(opened.Stream, file);
}
} // namespace

TEST(ModPackApply, ASaveFailingPartWayPutsBackTheFilesAlreadyWritten) {
    if (kBuiltForWindows) {
        GTEST_SKIP() << "needs a POSIX file-size limit (RLIMIT_FSIZE)";
    }
    Packs p;
    const std::string pack = p.Make("Two files", kCarAndCity);
    const std::string game = p.Fresh("game");
    const auto before = FolderBytes(game);
    std::string error;
    {
        // cars/car.bv4 (33 KiB) is saved first; data/city.bl4 (300 KiB) cannot be.
        const FileSizeLimit limit(64 * 1024);
        error = ErrorOf([&] { Apply(pack, game); });
    }
    EXPECT_EQ(error, "data/city.bl4: Stream write error (File too large); the files already "
                     "written were put back");
    // Every file as it was: no backup of the file put back, nothing kept in the journal.
    EXPECT_EQ(FolderBytes(game), before);
    EXPECT_TRUE(ListModPacks(game).Packs.empty());
    // And the pack applies once the disk has room.
    EXPECT_TRUE(Apply(pack, game).Applied);
    EXPECT_EQ(Packs::DataFiles(game), Packs::EditedFiles(kCarAndCity));
}

TEST(ModPackRecovery, AnApplyCutShortIsUndoneOrFoundFinishedByTheNextCommand) {
    Packs p;
    const std::string pack = p.Make("Two files", kCarAndCity);
    const std::string game = p.Fresh("game");
    ASSERT_TRUE(Apply(pack, game).Applied);
    const TPackJournal journal(GameFolderPath(game));
    const TJournal applied = journal.Read();
    TJournalIntent intent{"apply", "Two files", applied.Serial, {}};
    for (const TJournalEntry& e : applied.Packs[0].Entries) {
        intent.Changes.push_back({e.File, e.Texture, e.Before, e.After});
    }

    // Cut short after its journal was committed: only the intent was left to remove.
    journal.WriteIntent(intent);
    TPackList list = ListModPacks(game);
    EXPECT_EQ(list.Recovered,
              std::vector<std::string>{
                  "the apply of the pack \"Two files\" that was cut short had finished"});
    ASSERT_EQ(list.Packs.size(), 1u);
    EXPECT_EQ(list.Packs[0].FileNames, (std::vector<std::string>{"cars/car.bv4", "data/city.bl4"}));
    EXPECT_EQ(Packs::DataFiles(game), Packs::EditedFiles(kCarAndCity));

    // Cut short after cars/car.bv4 was saved, before data/city.bl4 and the commit: the intent
    // is there, the journal as it was before (none), one file written.
    journal.WriteIntent(intent);
    fs::remove(fs::path(game) / ".velvane" / "journal.json");
    p.stock.WriteFile(game, "data/city.bl4");
    list = ListModPacks(game);
    EXPECT_EQ(list.Recovered,
              std::vector<std::string>{"the apply of the pack \"Two files\" that was cut short "
                                       "was undone (1 texture put back)"});
    EXPECT_TRUE(list.Packs.empty());
    EXPECT_EQ(Packs::DataFiles(game), p.StockFiles());
    EXPECT_FALSE(fs::exists(fs::path(game) / ".velvane" / "intent.json"));
    EXPECT_TRUE(fs::is_empty(fs::path(game) / ".velvane" / "bytes"));
    EXPECT_TRUE(ListModPacks(game).Recovered.empty());
}

TEST(ModPacks, ASecondPackOnATextureNamesTheFirstAndRemovingItBringsTheFirstBack) {
    Packs p;
    const auto editA = [](GameFolder& g) { g.Edit("data/city.bl4", 2, 0x11); };
    const auto editB = [](GameFolder& g) {
        g.Edit("data/city.bl4", 2, 0x22);
        g.Edit("cars/car.bv4", 0, 0x22);
    };
    const std::string a = p.Make("A", editA);
    const std::string b = p.Make("B", editB);
    const std::string game = p.Fresh("game");
    ASSERT_TRUE(Apply(a, game).Applied);

    const TPackCheck check = Check(b, game);
    ASSERT_EQ(check.Entries.size(), 2u);
    EXPECT_EQ(check.Entries[0].State, TEntryState::Applies); // cars/car.bv4
    EXPECT_EQ(check.Entries[1].State, TEntryState::Conflict);
    EXPECT_EQ(check.Entries[1].ConflictPack, "A");
    EXPECT_EQ(check.Entries[1].Reason,
              "data/city.bl4, texture 2: changed by the pack \"A\", applied before");
    const auto withA = FolderBytes(game);
    EXPECT_FALSE(Apply(b, game).Applied);
    EXPECT_EQ(FolderBytes(game), withA);
    ASSERT_TRUE(Apply(b, game, true).Applied);

    // A cannot be removed from under B; B goes, and A's texture comes back.
    const TRemoveResult underB = RemoveModPack("A", game, false);
    EXPECT_FALSE(underB.Removed);
    EXPECT_EQ(underB.Conflicts, std::vector<std::string>{
                                    "data/city.bl4, texture 2: changed since by the pack \"B\""});
    EXPECT_EQ(RemoveModPack("B", game, false).Restored, 2u);
    EXPECT_TRUE(Check(a, game).AllApplied());
    EXPECT_EQ(Packs::DataFiles(game), Packs::EditedFiles(editA));
    EXPECT_EQ(RemoveModPack("A", game, false).Restored, 1u);
    EXPECT_EQ(Packs::DataFiles(game), p.StockFiles());

    // Forced from under B, A hands what was there before it down to B, so that removing B
    // then brings back the stock texture.
    ASSERT_TRUE(Apply(a, game).Applied);
    ASSERT_TRUE(Apply(b, game, true).Applied);
    const TRemoveResult forced = RemoveModPack("A", game, true);
    EXPECT_TRUE(forced.Removed);
    EXPECT_EQ(forced.Restored, 0u);
    EXPECT_EQ(forced.Conflicts.size(), 1u);
    ASSERT_EQ(ListModPacks(game).Packs.size(), 1u);
    EXPECT_EQ(RemoveModPack("B", game, false).Restored, 2u);
    EXPECT_EQ(Packs::DataFiles(game), p.StockFiles());
    EXPECT_EQ(ErrorOf([&] { RemoveModPack("B", game, false); }),
              "no pack named \"B\" is applied (none is)");
}

TEST(ModPackRemove, ATextureChangedSinceIsAConflictAndForceKeepsIt) {
    Packs p;
    const std::string pack = p.Make("Roads", [](GameFolder& g) {
        g.Edit("data/city.bl4", 0, 0x33);
        g.Edit("data/city.bl4", 2, 0x33);
    });
    const std::string game = p.Fresh("game");
    ASSERT_TRUE(Apply(pack, game).Applied);
    ChangeByHand(game + "/data/city.bl4", 0);
    const auto changed = FolderBytes(game);
    const TRemoveResult refused = RemoveModPack("Roads", game, false);
    EXPECT_FALSE(refused.Removed);
    EXPECT_EQ(refused.Conflicts,
              std::vector<std::string>{"data/city.bl4, texture 0: changed since the pack was "
                                       "applied (by hand or by another tool)"});
    EXPECT_EQ(FolderBytes(game), changed);

    const TRemoveResult forced = RemoveModPack("Roads", game, true);
    EXPECT_TRUE(forced.Removed);
    EXPECT_EQ(forced.Restored, 1u);
    TPodFile now;
    TPodFile stock;
    OpenPodFile(game + "/data/city.bl4", now);
    OpenPodFile(p.dir.File("stock/data/city.bl4"), stock);
    EXPECT_FALSE(ReadTextureBytes(now.Stream, now.Textures[0]) ==
                 ReadTextureBytes(stock.Stream, stock.Textures[0]));
    EXPECT_TRUE(ReadTextureBytes(now.Stream, now.Textures[2]) ==
                ReadTextureBytes(stock.Stream, stock.Textures[2]));
    EXPECT_TRUE(ListModPacks(game).Packs.empty());
}

TEST(ModPacks, TexturesSharingAPaletteComeAndGoTogether) {
    Packs p;
    const auto edit = [](GameFolder& g) { g.Edit("data/pal.bl3", 0, 0x44, true); };
    const std::string pack = p.Make("Palette", edit);
    // The palette's change shows in both textures of the directory.
    EXPECT_EQ(TPackArchive(pack).Manifest().Entries.size(), 2u);
    const std::string game = p.Fresh("game");
    ASSERT_TRUE(Apply(pack, game).Applied);
    EXPECT_EQ(Packs::DataFiles(game), Packs::EditedFiles(edit));
    EXPECT_EQ(RemoveModPack("Palette", game, false).Restored, 2u);
    EXPECT_EQ(Packs::DataFiles(game), p.StockFiles());
}

TEST(ModPackApply, CancelledWhileCheckingWritesNothing) {
    Packs p;
    const std::string pack = p.Make("Two files", kCarAndCity);
    const std::string game = p.Fresh("game");
    const auto before = FolderBytes(game);
    std::vector<std::string> steps;
    const TPackProgress cancel = [&](const std::string& step, size_t, size_t) {
        steps.push_back(step);
        return false;
    };
    EXPECT_THROW(ApplyModPack(TPackArchive(pack), game, {}, cancel), EPackCancelled);
    EXPECT_EQ(steps, std::vector<std::string>{"Checking"});
    EXPECT_EQ(FolderBytes(game), before);
}

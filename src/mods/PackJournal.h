#pragma once
// TPackJournal: what a game folder keeps of the mod packs applied to it, under DIR/.velvane/:
//
//   journal.json        the applied packs in order, each with the textures it changed: the
//                       data file, the texture's index, and the SHA-256 of the bytes before and
//                       after; a serial number that grows with every change
//   packs/ID.json       each applied pack's manifest, as the pack held it
//   bytes/SHA256.bin    the bytes a texture had before a pack changed it (pixels, then the
//                       palette), named by their digest
//   intent.json         while an apply or a remove is under way: the textures it changes, from
//                       which bytes to which, and the serial its journal will have; written
//                       before the first data file is touched and removed once the journal is
//                       committed, so that the next run finishes or undoes a cut-short operation
//
// Every file goes through the safe writer (flushed, then renamed into place). What is read back
// is treated as hostile: sizes bounded, every path checked as a pack's paths are, kept bytes
// checked against their digest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mods/TextureHash.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"

struct TJournalEntry {
    std::string File; // relative to the game folder, as the disk spells it
    uint32_t Texture = 0;
    TSha256 Before;
    TSha256 After;
};

struct TJournalPack {
    std::string Id; // 16 hexadecimal digits: its manifest's name under packs/
    std::string Name;
    std::vector<TJournalEntry> Entries;
};

struct TJournal {
    uint64_t Serial = 0;
    std::vector<TJournalPack> Packs; // in the order applied

    // The applied pack of that name, or null.
    const TJournalPack* Find(const std::string& name) const;
};

// One texture an operation under way changes, from the bytes of one digest to another's.
struct TJournalChange {
    std::string File;
    uint32_t Texture = 0;
    TSha256 From;
    TSha256 To;
};

struct TJournalIntent {
    std::string Operation; // "apply" or "remove"
    std::string PackName;
    uint64_t Serial = 0; // the journal's serial once the operation is committed
    std::vector<TJournalChange> Changes;
};

class TPackJournal {
public:
    // gameFolder as GameFolderPath gives it.
    explicit TPackJournal(std::string gameFolder);

    const std::string& GameFolder() const { return gameFolder_; }

    // The committed journal; empty when there is none. Raises EStreamError naming the file
    // when it cannot be read or is damaged.
    TJournal Read() const;
    // Writes the journal; the commit point of an operation.
    void Commit(const TJournal& journal) const;

    std::optional<TJournalIntent> ReadIntent() const;
    void WriteIntent(const TJournalIntent& intent) const;
    void RemoveIntent() const;

    // Keeps bytes under their digest (nothing to do when they are kept already).
    void KeepBytes(const TTextureBytes& bytes) const;
    // The bytes kept under digest, for texture: raises EStreamError when they are missing, do
    // not have the texture's sizes, or do not match their digest.
    TTextureBytes KeptBytes(const TSha256& digest, const TPodTexture& texture) const;

    void KeepManifest(const std::string& id, const std::string& text) const;
    // The manifest kept for id, or none when it is missing or unreadable.
    std::optional<std::string> KeptManifest(const std::string& id) const;

    // Removes the kept bytes and manifests that neither the journal nor intent refers to.
    void Collect(const TJournal& journal, const TJournalIntent* intent = nullptr) const;

    // A pack's id: the first 16 hexadecimal digits of its manifest's digest.
    static std::string PackId(const std::string& manifestText);

private:
    std::string Path(const std::string& name) const;
    void MakeFolders() const;

    std::string gameFolder_;
};

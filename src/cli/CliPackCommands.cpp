/*
 * Parses the `pack` subcommands and prints what the core's mod pack functions report, turning the
 * outcome into an exit status. The constructor binds the options to members, parsing fills them,
 * and Run hands them to one helper per command. Check, apply and remove return 1 for a refusal,
 * while create, show and list end with 0 unless something throws. Reports go to out, and refusals
 * and recovery notes to err. Names shown in the text reports pass through Printable, since a pack
 * may come from anyone.
 */
#include "cli/CliPackCommands.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/CliErrors.h"
#include "mods/ModPacks.h"
#include "mods/PackMessages.h"
#include "platform/FileUtils.h"

namespace {
// Text from a pack or the journal as the terminal may show it: control bytes (C0, DEL, and the
// C1 controls as UTF-8 encodes them) written as \xHH, so that no name can move the cursor,
// clear the screen or start a line of its own.
std::string Printable(std::string_view text) {
    // Upper-case digits, indexed by the high and then the low half of a byte: 0x1B has halves 1
    // and 11 and is shown as \x1B.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Where plain char is signed, a byte from 0x80 up would be negative and pass the `< 0x20`
        // test below, so accented letters would come out escaped. Unsigned, the two bytes C3 A9
        // are copied as they are.
        const auto byte = static_cast<unsigned char>(text[i]);
        // In UTF-8 the C1 controls are C2 80 to C2 9F, so the lead byte alone decides nothing: C2
        // A9 is a printable sign and stays. The length test comes before both reads of the next
        // byte.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            // For a C1 pair the increment consumes the second byte too, so C2 9B becomes the
            // single \x9B and the loop goes on after the pair. A newline is escaped as well, as
            // \x0A, so text of several lines has to be split before it comes here.
            const auto code = c1 ? static_cast<unsigned char>(text[++i]) : byte;
            shown += "\\x";
            shown += kDigits[code >> 4];
            shown += kDigits[code & 0xF];
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string Quoted(const std::string& name) {
    return "\"" + Printable(name) + "\"";
}

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Run calls this before it looks at the chosen command, so a build or system without pack support
// gives the same message for all of them.
void RefuseWithoutPacks() {
    if (!ModPacksAvailable()) {
        throw EStreamError(PackMessages::SNotAvailable);
    }
}

void PrintNotes(const std::vector<std::string>& notes, std::ostream& err) {
    for (const std::string& note : notes) {
        err << "velvane-cli: " << Printable(note) << '\n';
    }
}

// One line of check's report for an entry.
std::string EntryLine(const TEntryCheck& entry) {
    // The text is returned unescaped, and both callers wrap the whole line in Printable. The
    // switch has no default, which lets a compiler warn when a state is added without a line here.
    switch (entry.State) {
    case TEntryState::Applies:
        return entry.Texture + ": can apply";
    case TEntryState::Applied:
        return entry.Texture + ": applied already";
    case TEntryState::Conflict:
        // Reason already says which texture is meant, so unlike the two cases above nothing is put
        // before it; only the way out is added.
        return entry.Reason + " (pack apply --replace replaces it)";
    case TEntryState::Cannot:
        break;
    }
    return entry.Reason;
}

void ShowManifest(const TPackManifest& manifest, std::ostream& out) {
    out << "Name:        " << Printable(manifest.Info.Name) << '\n';
    out << "Author:      " << Printable(manifest.Info.Author) << '\n';
    // The description keeps its lines, each indented under the first.
    std::string_view description = manifest.Info.Description;
    out << "Description: ";
    // The split works on the raw text because Printable would turn each newline into \x0A. The 13
    // blanks match the width of "Description: ". With "Red\nBlue" the first pass prints Red beside
    // the label, the second prints Blue under it and finds no further newline. An empty
    // description still prints its label line.
    for (bool first = true;; first = false) {
        const size_t end = description.find('\n');
        out << (first ? "" : "             ") << Printable(description.substr(0, end)) << '\n';
        // This is tested after printing, so the last piece, which has no newline behind it, is
        // shown too; substr with npos has taken all that was left.
        if (end == std::string_view::npos) {
            break;
        }
        description.remove_prefix(end + 1);
    }
    out << "Entries:     " << manifest.Entries.size() << '\n';
    for (const TPackEntry& entry : manifest.Entries) {
        out << "  " << Printable(EntryTextureName(entry.File, entry.Texture)) << ": "
            << Printable(DescribeSignature(entry.Signature)) << " (" << Printable(entry.Image)
            << ")\n";
    }
}

// The pack's file name without its folder and extension: the name of a pack made without
// --name.
std::string DefaultPackName(const std::string& packFile) {
    std::string name = ExtractFileName(packFile);
    const std::string ext = ExtractFileExt(name);
    // The extension is cut by its length from the end, so a dot earlier in the name stays and an
    // empty extension cuts nothing.
    return name.substr(0, name.size() - ext.size());
}

void CreateCommand(const std::string& packFile, const std::string& game, const std::string& stock,
                   const TPackInfo& info, std::ostream& out) {
    // All the work, including writing the pack, is done in this call; what follows only reports
    // it, so an exception here leaves out without a misleading "wrote" line.
    const TCreateResult made = CreateModPack(packFile, game, stock, info);
    // The textures taken, file by file.
    std::string file;
    std::string line;
    for (const TPackEntry& entry : made.Entries) {
        // Entries are grouped by comparing with the one before, so those of a file must stand
        // together. Textures 0 and 3 of a.bl4 and then 1 of b.bl4 give "a.bl4: texture 0, 3" and
        // "b.bl4: texture 1".
        if (entry.File != file) {
            if (!line.empty()) {
                out << line << '\n';
            }
            file = entry.File;
            line = Printable(file) + ": texture " + std::to_string(entry.Texture);
        } else {
            line += ", " + std::to_string(entry.Texture);
        }
    }
    // The loop prints a line only when the next file begins, so the last file's line is still
    // waiting here.
    out << line << '\n';
    for (const std::string& note : made.Notes) {
        out << Printable(note) << '\n';
    }
    size_t files = 0;
    // Cleared because the grouping loop left the last file's name in it; with a single file the
    // count below would otherwise stay 0.
    file.clear();
    for (const TPackEntry& entry : made.Entries) {
        // Adds one at each change of name, under the same grouping rule: a.bl4, a.bl4, b.bl4
        // counts 2.
        files += entry.File != file ? 1 : 0;
        file = entry.File;
    }
    out << "wrote " << Printable(packFile) << ": " << Quoted(info.Name) << ", "
        << Plural(made.Entries.size(), "texture", "textures") << " from "
        << Plural(files, "file", "files") << '\n';
}

int CheckCommand(const std::string& packFile, const std::string& game, std::ostream& out,
                 std::ostream& err) {
    const TPackArchive pack = Concerning(packFile, [&] { return TPackArchive(packFile); });
    const TPackCheck check = CheckModPack(pack, game);
    // Notes come first and on err, which keeps the report on out free of them.
    PrintNotes(check.Notes, err);
    for (const TEntryCheck& entry : check.Entries) {
        out << Printable(EntryLine(entry)) << '\n';
    }
    if (!check.PackProblem.empty()) {
        out << Printable(check.PackProblem) << '\n';
    }
    out << check.Summary("can apply") << '\n';
    // The argument stands for --replace, which check does not offer, so the status answers for a
    // plain apply. The full report is already on out by now; err gets only the verdict.
    if (!check.CanApply(false)) {
        err << "velvane-cli: " << Printable(packFile) << " cannot be applied as it is\n";
        return 1;
    }
    return 0;
}

int ApplyCommand(const std::string& packFile, const std::string& game, bool replace,
                 std::ostream& out, std::ostream& err) {
    const TPackArchive pack = Concerning(packFile, [&] { return TPackArchive(packFile); });
    // The check and the writing happen in this one call, and the result carries the check it was
    // decided on, so the report below describes the same findings.
    const TApplyResult applied = ApplyModPack(pack, game, {replace});
    // Printed ahead of the outcome so that recovery notes are seen even when the pack is then
    // refused.
    PrintNotes(applied.Recovered, err);
    const TPackCheck& check = applied.Check;
    const std::string name = Quoted(pack.Manifest().Info.Name);
    // Must be asked with the same replace value the apply was given. It also has to come before
    // the test of Applied, which takes a false there to mean that the pack is on already and
    // returns 0.
    if (!check.CanApply(replace)) {
        for (const TEntryCheck& entry : check.Entries) {
            // Only entries that stand in the way are listed. Conflicts are named even with
            // --replace, when another entry is what stopped the pack.
            if (entry.State == TEntryState::Cannot || entry.State == TEntryState::Conflict) {
                err << "velvane-cli: " << Printable(EntryLine(entry)) << '\n';
            }
        }
        if (!check.PackProblem.empty()) {
            err << "velvane-cli: " << Printable(check.PackProblem) << '\n';
        }
        err << "velvane-cli: nothing written: " << check.Summary("can apply") << '\n';
        return 1;
    }
    if (!applied.Applied) {
        out << "the pack " << name << " is applied already; nothing written\n";
        return 0;
    }
    out << "applied " << name << ": " << Plural(applied.Textures, "texture", "textures")
        << " written in " << Plural(applied.Files, "file", "files");
    // Entries that already held the pack's texture are told apart from those written: 3 written
    // and 2 found in place gives "3 textures written in 1 file (2 applied already)".
    if (const size_t already = check.Count(TEntryState::Applied); already > 0) {
        out << " (" << already << " applied already)";
    }
    out << '\n';
    return 0;
}

int RemoveCommand(const std::string& name, const std::string& game, bool force, std::ostream& out,
                  std::ostream& err) {
    const TRemoveResult removed = RemoveModPack(name, game, force);
    PrintNotes(removed.Recovered, err);
    // The conflicts mean different things by outcome: here they are why nothing was written, so
    // they go to err with status 1. After a removal they are the textures left alone, listed on
    // out with status 0.
    if (!removed.Removed) {
        for (const std::string& conflict : removed.Conflicts) {
            err << "velvane-cli: " << Printable(conflict) << '\n';
        }
        err << "velvane-cli: nothing written (pack remove --force puts back the rest and keeps "
               "these as they are)\n";
        return 1;
    }
    out << "removed " << Quoted(name) << ": " << Plural(removed.Restored, "texture", "textures")
        << " put back\n";
    for (const std::string& conflict : removed.Conflicts) {
        out << "kept as it is: " << Printable(conflict) << '\n';
    }
    return 0;
}

void ListCommand(const std::string& game, std::ostream& out, std::ostream& err) {
    const TPackList list = ListModPacks(game);
    PrintNotes(list.Recovered, err);
    if (list.Packs.empty()) {
        out << "no mod pack is applied\n";
    }
    for (size_t i = 0; i < list.Packs.size(); ++i) {
        const TAppliedPack& pack = list.Packs[i];
        // Numbers start at 1 and follow the order of the list, which the command's help gives as
        // the order applied.
        out << i + 1 << ". " << Quoted(pack.Name) << ": "
            << Plural(pack.Textures, "texture", "textures") << " in "
            << Plural(pack.Files, "file", "files");
        if (!pack.Author.empty()) {
            out << ", by " << Printable(pack.Author);
        }
        out << '\n';
    }
}
} // namespace

TPackCommands::TPackCommands(CLI::App& app) {
    // The parser owns the subcommands and these pointers only refer to them, so app must outlive
    // this object.
    pack_ = app.add_subcommand("pack", "Mod packs: make one from changed textures, apply it to "
                                       "a game folder, take it off again");
    // Exactly one command must follow `pack`. That is why commands can share packFile_ and game_:
    // only the chosen one fills them.
    pack_->require_subcommand(1);

    create_ = pack_->add_subcommand(
        "create", "Make PACK.zip of every texture under DIR that differs from its stock version "
                  "(STOCKDIR's file at the same path, else NAME.bak beside it)");
    create_->add_option("PACK", packFile_, "The pack to write (a zip file)")->required();
    create_->add_option("--game", game_, "The game folder holding the changed files")
        ->type_name("DIR")
        ->required();
    create_->add_option("--stock", stock_, "The game as shipped, kept elsewhere")
        ->type_name("STOCKDIR");
    // Not required: left empty, it tells Run to derive the name from PACK.
    create_->add_option("--name", packName_, "The pack's name (default: PACK's name)");
    create_->add_option("--author", author_, "Who made it");
    create_->add_option("--description", description_, "What it changes");

    show_ = pack_->add_subcommand("show", "Print the manifest of PACK.zip: its name, author, "
                                          "description and entries");
    show_->add_option("PACK", packFile_, "The pack")->required();
    show_->add_flag("--json", json_, "Print the manifest as JSON");

    check_ = pack_->add_subcommand(
        "check", "Say for each entry of PACK.zip whether it would apply to the game folder DIR, "
                 "is applied already, or cannot (and why); writes nothing");
    check_->add_option("PACK", packFile_, "The pack")->required();
    check_->add_option("--game", game_, "The game folder")->type_name("DIR")->required();

    apply_ = pack_->add_subcommand(
        "apply", "Apply PACK.zip to the game folder DIR: all entries or nothing; the textures "
                 "replaced are kept in DIR/.velvane/ for pack remove");
    apply_->add_option("PACK", packFile_, "The pack")->required();
    apply_->add_option("--game", game_, "The game folder")->type_name("DIR")->required();
    apply_->add_flag("--replace", replace_,
                     "Apply over textures another applied pack changed (removing this pack "
                     "brings them back)");

    remove_ = pack_->add_subcommand(
        "remove", "Put back every texture the applied pack NAME changed, when it still holds "
                  "what the pack wrote; a texture changed since is a conflict and nothing is "
                  "written");
    // Kept apart from packName_: this names an applied pack to look up, that one names a pack
    // being made.
    remove_->add_option("NAME", name_, "The pack's name, as pack list shows it")->required();
    remove_->add_option("--game", game_, "The game folder")->type_name("DIR")->required();
    remove_->add_flag("--force", force_,
                      "Put back the rest and keep the textures in conflict as they are");

    list_ = pack_->add_subcommand("list", "List the packs applied to the game folder DIR, in "
                                          "the order applied");
    list_->add_option("--game", game_, "The game folder")->type_name("DIR")->required();
}

bool TPackCommands::Chosen() const {
    // Meaningful only after the parser has run; before that it is false.
    return pack_->parsed();
}

int TPackCommands::Run(std::ostream& out, std::ostream& err) const {
    RefuseWithoutPacks();
    if (create_->parsed()) {
        // An empty --name counts as none given, so `create packs/neon.zip` names the pack after
        // its file.
        const TPackInfo info{packName_.empty() ? DefaultPackName(packFile_) : packName_, author_,
                             description_};
        CreateCommand(packFile_, game_, stock_, info, out);
    } else if (show_->parsed()) {
        // The archive is opened inside Concerning, which has the path at hand for an error about
        // the pack.
        const TPackArchive pack = Concerning(packFile_, [&] { return TPackArchive(packFile_); });
        if (json_) {
            out << WritePackManifest(pack.Manifest());
        } else {
            ShowManifest(pack.Manifest(), out);
        }
    } else if (check_->parsed()) {
        return CheckCommand(packFile_, game_, out, err);
    } else if (apply_->parsed()) {
        return ApplyCommand(packFile_, game_, replace_, out, err);
    } else if (remove_->parsed()) {
        return RemoveCommand(name_, game_, force_, out, err);
    } else if (list_->parsed()) {
        ListCommand(game_, out, err);
    }
    // Reached by create, show and list, which report failure by throwing and so have no status of
    // their own.
    return 0;
}

/*
 * Builds a CLI11 parser whose options write into one TArgs, parses the command line, runs the
 * single command chosen and turns whatever it throws into a message and an exit code. The
 * subcommand and option pointers kept while the parser is set up are what the dispatch tests after
 * parsing. The command functions work on files and streams and report failure by throwing; RunCli
 * alone decides what is printed about it. The result is 0 for success, 1 for a command that failed
 * and 2 for a wrong command line, while the pack commands return a status of their own.
 */
#include "cli/CliApp.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <exception>
#include <new>
#include <ostream>
#include <string>

#include "cli/CliCommandSupport.h"
#include "cli/CliCommands.h"
#include "cli/CliErrors.h"
#include "cli/CliPackCommands.h"
#include "cli/CliRegionCommands.h"
#include "platform/TextUtils.h"

namespace {
// Follows the message of each exit code 2, whether the parser or a command refused the arguments.
// It lists the commands by hand, so a new subcommand has to be added here too.
constexpr const char* kUsage =
    "usage: velvane-cli <command> [options]\n"
    "commands: info, list, dump, save, export, export-all, import, import-all, pack "
    "(velvane-cli --help)\n"
    "a file name that starts with '-' goes after --: velvane-cli info -- -x.bl3\n";

// CLI11 reads numbers into long long; a texture index below 0 is caught by the command.
struct TArgs {
    // CLI11 keeps references to these members and fills them during parse, so the struct must
    // outlive it. The subcommands share the members, which works because one run accepts one
    // subcommand.
    std::string File;
    // OUT or DIR, depending on the command: the target of dump, save, export and export-all, but
    // for import-all the folder the images are read from.
    std::string Out;
    std::string Image;
    // Empty when --format is not given; otherwise lower case, since the option's transform
    // rewrites it.
    std::string Format;
    std::string Output;
    std::string Remap;
    // Kept as text because it may be an index or a name. Whether --rect was given is asked of the
    // option itself, not of this string.
    std::string Rect;
    long long Index = 0;
    bool Json = false;
    bool Rects = false;
};

// A command's output that did not all reach the standard output (a full disk behind a
// redirection, say) is an error, not a success.
void CheckOutput(std::ostream& out) {
    // A stream that failed earlier makes flush do nothing and leave errno alone, so without this
    // reset the error could carry a stale, unrelated number.
    errno = 0;
    out.flush();
    // The failed state of a stream stays set, so this also catches a write that failed while the
    // command was still running.
    if (!out) {
        throw StandardOutputError(errno);
    }
}
} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Velvane: the PBDF texture tool of POD, from the command line"};
    // A name set here is kept by parse, so help shows velvane-cli whatever path the program was
    // started by.
    app.name("velvane-cli");
    app.set_version_flag("--version", std::string("velvane-cli ") + VELVANE_VERSION);
    // Exactly one: a command line without a command is a parse error and ends with exit code 2.
    app.require_subcommand(1);
    // Options are --name on every system: "/name" is a file name (rooted, as under MSYS or
    // wine), never an option, which CLI11 would otherwise take it for on Windows. Subcommands
    // inherit this.
    app.allow_windows_style_options(false);
    app.footer("A file name that starts with '-' goes after --: velvane-cli info -- -x.bl3");
    TArgs a;
    // Used through transform, not check, so that the value is replaced by the spelling in the set:
    // "--format PNG" stores "png". A value outside the set, such as "gif", is a parse error.
    const auto formatCheck = CLI::IsMember({"tga", "bmp", "png"}, CLI::ignore_case);

    // The app owns its subcommands; these pointers are valid as long as it is, and each converts
    // to true once its command has been parsed.
    auto* info = app.add_subcommand("info", "Load FILE and print its file report");
    info->add_option("FILE", a.File, "PBDF file")->required();

    auto* list = app.add_subcommand("list", "List the textures of FILE and their rectangles");
    list->add_option("FILE", a.File, "PBDF file")->required();
    list->add_flag("--json", a.Json, "Print one JSON object");

    auto* dump =
        app.add_subcommand("dump", "Write the decoded content of FILE to OUT ('-': stdout)");
    dump->add_option("FILE", a.File, "PBDF file")->required();
    dump->add_option("OUT", a.Out, "Target file, or - for standard output")->required();

    auto* save = app.add_subcommand(
        "save", "Load FILE and save it encoded to OUT (an existing OUT is kept as OUT.bak once)");
    save->add_option("FILE", a.File, "PBDF file")->required();
    save->add_option("OUT", a.Out, "Target PBDF file")->required();

    auto* exp = app.add_subcommand(
        "export",
        "Export texture INDEX of FILE, or one rectangle's region of it (--rect), to the image OUT");
    exp->add_option("FILE", a.File, "PBDF file")->required();
    exp->add_option("INDEX", a.Index, "Texture index, as listed")->required();
    exp->add_option("OUT", a.Out, "Image file to write")->required();
    exp->add_option("--format", a.Format, "tga, bmp or png (default: from OUT's extension)")
        ->transform(formatCheck);
    // Kept because the dispatch picks the region command by whether this option was given.
    auto* expRect =
        exp->add_option("--rect", a.Rect,
                        "Export only the region of this rectangle of the texture (its index in the "
                        "texture's list, or its name), at the region's own size");

    auto* all = app.add_subcommand(
        "export-all", "Export every texture of FILE, or every rectangle (--rects), into DIR");
    all->add_option("FILE", a.File, "PBDF file")->required();
    all->add_option("DIR", a.Out, "Folder (made when missing)")->required();
    all->add_option("--format", a.Format, "tga, bmp or png (default: tga)")->transform(formatCheck);
    all->add_flag("--rects", a.Rects,
                  "One image per rectangle instead, named after it (made safe; a clash gets a "
                  "suffix such as -2), and the manifest DIR/NAME.regions.json saying which file "
                  "is which");

    auto* imp = app.add_subcommand("import",
                                   "Import IMAGE into texture INDEX of FILE, or into one "
                                   "rectangle's region of it (--rect), and save the file encoded");
    imp->add_option("FILE", a.File, "PBDF file")->required();
    imp->add_option("INDEX", a.Index, "Texture index, as listed")->required();
    imp->add_option("IMAGE", a.Image, "Image file to read")->required();
    imp->add_option("--format", a.Format,
                    "Read IMAGE as tga, bmp or png (default: as its content shows)")
        ->transform(formatCheck);
    imp->add_option("--output", a.Output, "Save to this file instead of over FILE");
    auto* impRect = imp->add_option(
        "--rect", a.Rect,
        "Import IMAGE, of the region's size, into this rectangle's region alone (its "
        "index in the texture's list, or its name); the rest of the texture and a "
        "shared palette stay as they are");
    // Like formatCheck, it hands the command the set's own spelling: "Dither" arrives as "dither".
    const auto remapCheck = CLI::IsMember({"nearest", "dither"}, CLI::ignore_case);
    imp->add_option("--remap", a.Remap,
                    "For a true-colour IMAGE on a paletted texture: map its colours onto the "
                    "texture's palette, nearest or dither (Floyd-Steinberg); the palette stays")
        ->transform(remapCheck);

    auto* impAll = app.add_subcommand(
        "import-all", "Import the images export-all wrote into DIR back into FILE (every image "
                      "checked before anything is written) and save the file encoded once");
    impAll->add_option("FILE", a.File, "PBDF file")->required();
    impAll
        ->add_option(
            "DIR", a.Out,
            "Folder of the images, named NAME.INDEX.EXT (with --rects: as its manifest lists them)")
        ->required();
    impAll
        ->add_option("--format", a.Format,
                     "Only images named .tga, .bmp or .png, read as that format (default: "
                     "whichever of the three each texture has, read as its content shows)")
        ->transform(formatCheck);
    impAll->add_option("--output", a.Output, "Save to this file instead of over FILE");
    impAll
        ->add_option("--remap", a.Remap,
                     "For true-colour images of paletted textures: map their colours onto the "
                     "palette, nearest or dither (Floyd-Steinberg); the palette stays")
        ->transform(remapCheck);
    impAll->add_flag("--rects", a.Rects,
                     "Bring back the rectangle images export-all --rects wrote, as its manifest "
                     "DIR/NAME.regions.json lists them; only the pixels an image changes are "
                     "written, and two images that change one pixel differently are refused");

    // Receives the app before parse and is asked afterwards, through Chosen(), whether the command
    // is one of its own.
    TPackCommands packs(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 raises help and version requests as parse errors too, with exit code 0; app.exit
        // then prints their text to out.
        if (e.get_exit_code() == 0) { // --help, --version
            app.exit(e, out, err);
            return 0;
        }
        err << "velvane-cli: " << Utf8DisplayText(e.what()) << '\n' << kUsage;
        return 2;
    }

    // Warnings about the files the command opens go out as they come, before its output.
    SetWarningStream(&err);
    // Changed only by the pack commands; the others return nothing and signal failure by throwing.
    int status = 0;
    try {
        if (packs.Chosen()) {
            status = packs.Run(out, err);
        } else if (*info) {
            InfoCommand(a.File, out);
        } else if (*list) {
            ListCommand(a.File, a.Json, out);
        } else if (*dump) {
            DumpCommand(a.File, a.Out, out);
        } else if (*save) {
            // The narrower test must come before the plain one, here and for export-all, import
            // and import-all: "export a.bl3 2 o.png --rect 0" makes both *exp and *expRect true,
            // and with the order reversed would export the whole texture.
            SaveCommand(a.File, a.Out);
        } else if (*exp && *expRect) {
            ExportRegionCommand(a.File, a.Index, a.Rect, a.Out, a.Format);
        } else if (*exp) {
            ExportCommand(a.File, a.Index, a.Out, a.Format);
        } else if (*all && a.Rects) {
            ExportAllRegionsCommand(a.File, a.Out, a.Format, out, err);
        } else if (*all) {
            ExportAllCommand(a.File, a.Out, a.Format, out);
        } else if (*imp && *impRect) {
            ImportRegionCommand(a.File, a.Index, a.Rect, a.Image, a.Format, a.Output, a.Remap);
        } else if (*imp) {
            ImportCommand(a.File, a.Index, a.Image, a.Format, a.Output, a.Remap);
        } else if (*impAll && a.Rects) {
            // Both options are valid to the parser, so the clash is refused here, before the
            // command is called, and ends with exit code 2 and the usage text.
            if (!a.Format.empty()) {
                throw TUsageError("--format does not go with --rects: the manifest names each "
                                  "image, and its name the format");
            }
            ImportAllRegionsCommand(a.File, a.Out, a.Output, out, a.Remap);
        } else if (*impAll) {
            ImportAllCommand(a.File, a.Out, a.Format, a.Output, out, a.Remap);
        }
        // Inside the try, so that output lost at the final flush is reported by the handlers below
        // instead of returning status.
        CheckOutput(out);
    } catch (const TUsageError& e) {
        err << "velvane-cli: " << Utf8DisplayText(e.what()) << '\n' << kUsage;
        return 2;
    } catch (const TCliError& e) {
        err << "velvane-cli: " << Utf8DisplayText(e.what()) << '\n';
        // The note is optional and gets a prefixed line of its own.
        if (!e.Note().empty()) {
            err << "velvane-cli: " << Utf8DisplayText(e.Note()) << '\n';
        }
        return 1;
    } catch (const EStreamError& e) {
        err << "velvane-cli: " << Utf8DisplayText(DescribeError(e, "")) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // Also what the libraries (CLI11, the JSON writer) raise when memory runs out.
        err << "velvane-cli: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        // Has to stay last: handlers are tried in order, and this one would also take
        // std::bad_alloc, which derives from std::exception.
        err << "velvane-cli: " << Utf8DisplayText(e.what()) << '\n';
        return 1;
    }
    return status;
}

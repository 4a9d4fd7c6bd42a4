#pragma once
// velvane-cli pack: mod packs, made from a game folder's changed textures and applied to
// another's, each command a thin user of the core's mod pack functions (mods/ModPacks.h).
//
//   TPackCommands packs(app);          // adds "pack" and its commands to the parser
//   ... parse ...
//   if (packs.Chosen()) status = packs.Run(out, err);

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

class TPackCommands {
public:
    // The parser writes the arguments into this object: it must stay where it is.
    explicit TPackCommands(CLI::App& app);
    TPackCommands(const TPackCommands&) = delete;
    TPackCommands& operator=(const TPackCommands&) = delete;

    bool Chosen() const;
    // Runs the chosen command: 0 done, 1 when an entry cannot apply or a texture is in conflict
    // (said on err). Raises TCliError or EStreamError for errors.
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* pack_ = nullptr;
    CLI::App* create_ = nullptr;
    CLI::App* show_ = nullptr;
    CLI::App* check_ = nullptr;
    CLI::App* apply_ = nullptr;
    CLI::App* remove_ = nullptr;
    CLI::App* list_ = nullptr;

    std::string packFile_;
    std::string name_;
    std::string game_;
    std::string stock_;
    std::string packName_;
    std::string author_;
    std::string description_;
    bool json_ = false;
    bool replace_ = false;
    bool force_ = false;
};

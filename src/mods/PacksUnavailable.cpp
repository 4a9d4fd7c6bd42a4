// The mod pack functions of a build without libzip and nettle (VELVANE_PACKS=OFF): each says
// so, before any file is read or written.
#include "mods/ModPacks.h"
#include "mods/PackMessages.h"

namespace {
// Being noreturn, it lets functions with a result end in this call without a return statement.
[[noreturn]] void Unavailable() {
    throw EStreamError(PackMessages::SNotAvailable);
}
} // namespace

// The one function here that answers instead of raising, so callers can ask before they try the
// others.
bool ModPacksAvailable() {
    return false;
}

// Empty, but defined ahead of the destructor so that the nested type is complete there.
struct TPackArchive::TZip {};

TPackArchive::TPackArchive(const std::string&) {
    Unavailable();
}
TPackArchive::TPackArchive(std::unique_ptr<TStream>) {
    Unavailable();
}
TPackArchive::~TPackArchive() = default;
// Both constructors raise, so no archive object ever exists for this and the other members to be
// called on; they are defined so that code using them still links.
const TPackManifest& TPackArchive::Manifest() const {
    Unavailable();
}
const std::string& TPackArchive::ManifestText() const {
    Unavailable();
}
TTextureBytes TPackArchive::EntryBytes(size_t) const {
    Unavailable();
}
void TPackArchive::Open(std::unique_ptr<TStream>) {
    Unavailable();
}

TPackCheck CheckModPack(const TPackArchive&, const std::string&, const TPackProgress&) {
    Unavailable();
}
TApplyResult ApplyModPack(const TPackArchive&, const std::string&, const TApplyOptions&,
                          const TPackProgress&) {
    Unavailable();
}
TRemoveResult RemoveModPack(const std::string&, const std::string&, bool, const TPackProgress&) {
    Unavailable();
}
TPackList ListModPacks(const std::string&) {
    Unavailable();
}
TCreateResult CreateModPack(const std::string&, const std::string&, const std::string&,
                            const TPackInfo&, const TPackProgress&) {
    Unavailable();
}

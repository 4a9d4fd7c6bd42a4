// The mod pack functions of a build without libzip and nettle (VELVANE_PACKS=OFF): each says
// so, before any file is read or written.
#include "mods/ModPacks.h"
#include "mods/PackMessages.h"

namespace {
[[noreturn]] void Unavailable() {
    throw EStreamError(PackMessages::SNotAvailable);
}
} // namespace

bool ModPacksAvailable() {
    return false;
}

EPackCancelled::EPackCancelled() : EStreamError(PackMessages::SCancelled) {}

struct TPackArchive::TZip {};

TPackArchive::TPackArchive(const std::string&) {
    Unavailable();
}
TPackArchive::TPackArchive(std::unique_ptr<TStream>) {
    Unavailable();
}
TPackArchive::~TPackArchive() = default;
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

size_t TPackCheck::Count(TEntryState state) const {
    size_t count = 0;
    for (const TEntryCheck& entry : Entries) {
        count += entry.State == state ? 1 : 0;
    }
    return count;
}
bool TPackCheck::CanApply(bool) const {
    return false;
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

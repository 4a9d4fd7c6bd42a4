// The mod pack reader over arbitrary zip files: opening reads and checks the manifest, and each
// entry's image is read, bounded by its texture, converted and checked against its digest.
// Refusals are EStreamError; what an entry gives has its texture's sizes and the digest the
// entry names.

#include <memory>

#include "FuzzSupport.h"
#include "mods/PackArchive.h"
#include "platform/StreamErrors.h"

namespace {
// Entries read from one input: enough to pass every path, few enough to stay fast.
constexpr size_t kEntriesRead = 8;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto zip = std::make_unique<TMemoryStream>();
    if (size > 0) {
        zip->WriteBuffer(data, static_cast<int32_t>(size));
        zip->SetPosition(0);
    }
    std::unique_ptr<TPackArchive> pack;
    try {
        pack = std::make_unique<TPackArchive>(std::move(zip));
    } catch (const EStreamError&) {
        return 0;
    }
    const std::vector<TPackEntry>& entries = pack->Manifest().Entries;
    for (size_t i = 0; i < entries.size() && i < kEntriesRead; ++i) {
        const TTextureSignature& signature = entries[i].Signature;
        try {
            const TTextureBytes bytes = pack->EntryBytes(i);
            const bool paletted = signature.Form == TTextureForm::Paletted;
            FUZZ_CHECK(bytes.Pixels.Size() ==
                       signature.Width * signature.Height * (paletted ? 1 : 2));
            FUZZ_CHECK(bytes.Palette.Size() == (paletted ? 768 : 0));
            FUZZ_CHECK(TextureBytesHash(bytes) == entries[i].New);
        } catch (const EStreamError&) {
        }
    }
    return 0;
}

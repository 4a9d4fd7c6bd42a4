// The mod pack manifest reader over arbitrary text. A refusal is an EStreamError naming the
// manifest; an accepted manifest is written by the writer (which must accept it: it holds
// nothing the reader refuses) to a text that reads back as the same manifest.

#include <string>

#include "FuzzSupport.h"
#include "mods/PackManifest.h"
#include "platform/StreamErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TPackManifest manifest;
    try {
        manifest = ReadPackManifest(text);
    } catch (const EStreamError& e) {
        FUZZ_CHECK(std::string(e.what()).starts_with("velvane-pack.json: "));
        return 0;
    }
    FUZZ_CHECK(!manifest.Info.Name.empty() && !manifest.Entries.empty());
    const std::string written = WritePackManifest(manifest);
    FUZZ_CHECK(WritePackManifest(ReadPackManifest(written)) == written);
    return 0;
}

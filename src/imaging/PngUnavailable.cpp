// The PNG converters of a build without libpng (VELVANE_PNG=OFF, the Windows build): every PNG
// export and import is refused with one clear message.
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "platform/StreamErrors.h"

namespace {
[[noreturn]] void Unavailable() {
    throw EStreamError(PodConst::SPngNotAvailable);
}
} // namespace

bool PngAvailable() {
    return false;
}

void Rgb565ToPng(TStream&, TStream&, int32_t, int32_t) {
    Unavailable();
}

void Pal8ToPng(TStream&, TStream&, TStream&, int32_t, int32_t) {
    Unavailable();
}

void PngToRgb565(TStream&, TStream&, int32_t, int32_t) {
    Unavailable();
}

void PngToPal8(TStream&, TStream&, TStream&, int32_t, int32_t) {
    Unavailable();
}

void PngToRgb888(TStream&, TStream&, int32_t, int32_t) {
    Unavailable();
}

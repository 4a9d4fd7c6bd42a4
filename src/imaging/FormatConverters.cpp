/*
 * Holds the converters as a constant table indexed by the format's numeric value.
 */
#include "imaging/FormatConverters.h"

#include <iterator>

#include "imaging/PodUtils.h"

namespace {
// One row a format, in the order of TImageFormat.
constexpr TFormatConverters kConverters[] = {
    {Rgb565ToTga, Pal8ToTga, TgaToRgb565, TgaToPal8, TgaToRgb888},
    {Rgb565ToBmp, Pal8ToBmp, BmpToRgb565, BmpToPal8, BmpToRgb888},
    {Rgb565ToPng, Pal8ToPng, PngToRgb565, PngToPal8, PngToRgb888},
};
// Stops the build when the row count no longer matches Png's value plus one; it cannot notice rows
// in the wrong order.
static_assert(std::size(kConverters) == static_cast<size_t>(TImageFormat::Png) + 1);
} // namespace

const TFormatConverters& ConvertersOf(TImageFormat format) {
    return kConverters[static_cast<size_t>(format)];
}

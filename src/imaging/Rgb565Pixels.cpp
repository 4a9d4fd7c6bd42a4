#include "imaging/Rgb565Pixels.h"

#include "platform/CpuFeatures.h"

#ifdef VELVANE_X86
#include <immintrin.h>
#endif

namespace imaging {

void ExpandRgb565RowPortable(const uint8_t* words, uint8_t* bgr, int32_t width) {
    for (int32_t x = 0; x < width; ++x, words += 2, bgr += 3) {
        const unsigned p = words[0] | (words[1] << 8);
        bgr[0] = static_cast<uint8_t>((p & 0x001Fu) << 3);
        bgr[1] = static_cast<uint8_t>((p & 0x07E0u) >> 3);
        bgr[2] = static_cast<uint8_t>((p & 0xF800u) >> 8);
    }
}

void ReduceBgrRowPortable(const uint8_t* bgr, uint8_t* words, int32_t width) {
    for (int32_t x = 0; x < width; ++x, bgr += 3, words += 2) {
        const unsigned p = ((bgr[2] >> 3u) << 11) | ((bgr[1] >> 2u) << 5) | (bgr[0] >> 3u);
        words[0] = static_cast<uint8_t>(p);
        words[1] = static_cast<uint8_t>(p >> 8);
    }
}

#ifdef VELVANE_X86

// Widening takes eight pixels a step: a pixel is a 32-bit lane holding blue, green, red in its
// low three bytes, and a byte shuffle in each 128-bit half packs four such lanes into the twelve
// bytes of four file pixels. A step writes 28 bytes (four past its 24, overwritten by the next
// step), so the loop stops while at least ten pixels remain and the portable loop ends the row.

VELVANE_TARGET_AVX2 void ExpandRgb565RowAvx2(const uint8_t* words, uint8_t* bgr, int32_t width) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    for (; width - x >= 10; x += 8, words += 16, bgr += 24) {
        const __m256i p =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)));
        const __m256i blue = _mm256_slli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0x001F)), 3);
        const __m256i green = _mm256_slli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0x07E0)), 5);
        const __m256i red = _mm256_slli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0xF800)), 8);
        const __m256i pixels =
            _mm256_shuffle_epi8(_mm256_or_si256(_mm256_or_si256(blue, green), red), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 12), _mm256_extracti128_si256(pixels, 1));
    }
    ExpandRgb565RowPortable(words, bgr, width - x);
}

// Narrowing takes sixteen pixels a step in 16-bit lanes: byte shuffles gather each pixel's
// blue and green into one lane and its red into the high byte of another, from two loads that
// overlap by eight bytes in each 128-bit half (a half holds eight pixels, 24 bytes); the word is
// then red's top five bits, green's top six shifted down, blue's top five shifted down.
VELVANE_TARGET_AVX2 void ReduceBgrRowAvx2(const uint8_t* bgr, uint8_t* words, int32_t width) {
    constexpr char z = -1; // a shuffle index that gives a zero byte
    // Blue and green of pixels 0-4 from bytes 0-15 of the half, of pixels 5-7 from bytes 8-23.
    const __m256i blueGreenLow =
        _mm256_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 12, 13, z, z, z, z, z, z, 0, 1, 3, 4, 6, 7, 9, 10,
                         12, 13, z, z, z, z, z, z);
    const __m256i blueGreenHigh =
        _mm256_setr_epi8(z, z, z, z, z, z, z, z, z, z, 7, 8, 10, 11, 13, 14, z, z, z, z, z, z, z, z,
                         z, z, 7, 8, 10, 11, 13, 14);
    // Red into the high byte of the lane.
    const __m256i redLow = _mm256_setr_epi8(z, 2, z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z, z, 2,
                                            z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z);
    const __m256i redHigh = _mm256_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 9, z, 12, z, 15, z, z,
                                             z, z, z, z, z, z, z, z, z, 9, z, 12, z, 15);
    int32_t x = 0;
    for (; width - x >= 16; x += 16, bgr += 48, words += 32) {
        const auto load = [bgr](int offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + offset));
        };
        const __m256i low = _mm256_set_m128i(load(24), load(0));  // bytes 0-15 of each half
        const __m256i high = _mm256_set_m128i(load(32), load(8)); // bytes 8-23 of each half
        const __m256i blueGreen = _mm256_or_si256(_mm256_shuffle_epi8(low, blueGreenLow),
                                                  _mm256_shuffle_epi8(high, blueGreenHigh));
        const __m256i red =
            _mm256_or_si256(_mm256_shuffle_epi8(low, redLow), _mm256_shuffle_epi8(high, redHigh));
        const __m256i p = _mm256_or_si256(
            _mm256_and_si256(red, _mm256_set1_epi16(static_cast<short>(0xF800))),
            _mm256_or_si256(
                _mm256_srli_epi16(
                    _mm256_and_si256(blueGreen, _mm256_set1_epi16(static_cast<short>(0xFC00))), 5),
                _mm256_srli_epi16(_mm256_and_si256(blueGreen, _mm256_set1_epi16(0x00F8)), 3)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), p);
    }
    ReduceBgrRowPortable(bgr, words, width - x);
}

void ExpandRgb565Row(const uint8_t* words, uint8_t* bgr, int32_t width) {
    HaveAvx2() ? ExpandRgb565RowAvx2(words, bgr, width)
               : ExpandRgb565RowPortable(words, bgr, width);
}

void ReduceBgrRow(const uint8_t* bgr, uint8_t* words, int32_t width) {
    HaveAvx2() ? ReduceBgrRowAvx2(bgr, words, width) : ReduceBgrRowPortable(bgr, words, width);
}

#else

void ExpandRgb565RowAvx2(const uint8_t* words, uint8_t* bgr, int32_t width) {
    ExpandRgb565RowPortable(words, bgr, width);
}

void ReduceBgrRowAvx2(const uint8_t* bgr, uint8_t* words, int32_t width) {
    ReduceBgrRowPortable(bgr, words, width);
}

void ExpandRgb565Row(const uint8_t* words, uint8_t* bgr, int32_t width) {
    ExpandRgb565RowPortable(words, bgr, width);
}

void ReduceBgrRow(const uint8_t* bgr, uint8_t* words, int32_t width) {
    ReduceBgrRowPortable(bgr, words, width);
}

#endif

} // namespace imaging

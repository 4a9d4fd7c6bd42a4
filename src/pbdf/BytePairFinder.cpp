#include "pbdf/BytePairFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pbdf/PbdfCodec.h"
#include "platform/CpuFeatures.h"

#include "pbdf/ByteClassesAvx512.h"

TBytePairFinder::TBytePairFinder(const uint8_t* classes, size_t capacity) : capacity_(capacity) {
    std::memcpy(classes_, classes, sizeof classes_);
    offsets_.reserve(std::min<size_t>(capacity, 4096));
}

void TBytePairFinder::Reset() {
    offsets_.clear();
    seen_ = 0;
    pendingFirst_ = false;
    fullAt_ = -1;
}

int64_t TBytePairFinder::CompleteBelow() const {
    return fullAt_ >= 0 ? fullAt_ : std::max<int64_t>(seen_ - 1, 0);
}

void TBytePairFinder::Take(uint64_t first, uint64_t second, size_t count) {
    // A pair across from the bytes seen before, then those within these bytes.
    uint64_t pairs = first & (second >> 1);
    if (count < 64) {
        pairs &= (uint64_t{1} << (count - 1)) - 1;
    }
    const bool across = pendingFirst_ && (second & 1) != 0;
    pendingFirst_ = (first >> (count - 1) & 1) != 0;
    if ((pairs != 0 || across) && fullAt_ < 0) {
        if (across) {
            pairs = pairs << 1 | 1; // bit 0 now the pair at seen_ - 1, bit i + 1 the one at i
            --seen_;
        }
        for (; pairs != 0; pairs &= pairs - 1) {
            const int64_t at = seen_ + std::countr_zero(pairs);
            if (offsets_.size() == capacity_) {
                fullAt_ = at;
                break;
            }
            offsets_.push_back(static_cast<int32_t>(at));
        }
        if (across) {
            ++seen_;
        }
    }
    seen_ += static_cast<int64_t>(count);
}

void TBytePairFinder::FindBytes(const uint8_t* bytes, size_t count) {
    for (size_t done = 0; done < count; done += 64) {
        const size_t n = std::min<size_t>(64, count - done);
        uint64_t first = 0;
        uint64_t second = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = bytes[done + i];
            const uint8_t c = b < 128 ? classes_[b] : 0;
            first |= uint64_t{c & 1u} << i;
            second |= uint64_t{(c >> 1) & 1u} << i;
        }
        Take(first, second, n);
    }
}

uint32_t TBytePairFinder::DecodeXorWords(const uint32_t* raw, uint32_t* out, size_t words,
                                         uint32_t key) {
    if (words == 0) {
        return 0;
    }
#ifdef VELVANE_X86
    if (HaveAvx512()) {
        return DecodeAvx512(raw, out, words, key);
    }
#endif
    const uint32_t sum = Pbdf::DecodeXorWords(raw, out, words, key);
    FindBytes(reinterpret_cast<const uint8_t*>(out), words * sizeof(uint32_t));
    return sum;
}

void TBytePairFinder::Find(const uint32_t* plain, size_t words) {
#ifdef VELVANE_X86
    if (HaveAvx512()) {
        DecodeAvx512(plain, nullptr, words, 0);
        return;
    }
#endif
    FindBytes(reinterpret_cast<const uint8_t*>(plain), words * sizeof(uint32_t));
}

#ifdef VELVANE_X86
// Sixteen words a step: each step's words are loaded, decoded, summed and stored, and their
// bytes classified through the table in two registers (ByteClassesAvx512.h). Whole steps test
// their pairs at once and record them only where there are any; the last step, of fewer words,
// goes through masks.
VELVANE_TARGET_AVX512 uint32_t TBytePairFinder::DecodeAvx512(const uint32_t* raw, uint32_t* out,
                                                             size_t words, uint32_t key) {
    const __m512i low = _mm512_loadu_si512(classes_);
    const __m512i high = _mm512_loadu_si512(classes_ + 64);
    const __m512i keys = _mm512_set1_epi32(static_cast<int>(key));
    __m512i sums = _mm512_setzero_si512();
    size_t done = 0;
    uint64_t carry = pendingFirst_ ? 1 : 0; // the byte before this step is a first byte
    for (; words - done >= 16; done += 16) {
        const __m512i plain = _mm512_xor_si512(_mm512_loadu_si512(raw + done), keys);
        if (out != nullptr) {
            _mm512_storeu_si512(out + done, plain);
            sums = _mm512_add_epi32(sums, plain);
        }
        uint64_t first = 0;
        uint64_t second = 0;
        ClassifyBytesAvx512(plain, low, high, first, second);
        if (((first & (second >> 1)) | (carry & second)) != 0) {
            pendingFirst_ = carry != 0;
            Take(first, second, 64);
        } else {
            seen_ += 64;
        }
        carry = first >> 63;
    }
    pendingFirst_ = carry != 0;
    if (done < words) {
        const size_t n = words - done;
        const auto wordMask = static_cast<__mmask16>((1u << n) - 1);
        const __m512i plain =
            _mm512_xor_si512(_mm512_maskz_loadu_epi32(wordMask, raw + done), keys);
        if (out != nullptr) {
            _mm512_mask_storeu_epi32(out + done, wordMask, plain);
            sums = _mm512_mask_add_epi32(sums, wordMask, sums, plain);
        }
        // The lanes past the words are zero bytes, in neither set.
        uint64_t first = 0;
        uint64_t second = 0;
        ClassifyBytesAvx512(plain, low, high, first, second);
        Take(first, second, 4 * n);
    }
    uint32_t lanes[16];
    _mm512_storeu_si512(lanes, sums);
    uint32_t sum = 0;
    for (const uint32_t lane : lanes) {
        sum += lane;
    }
    return sum;
}
#endif

// The PBDF loader over arbitrary bytes: the input is a whole file.
// - Decoding in memory with the key and block length found from the file: the result has the
//   shape the container allows, and decoding again with both given on entry agrees.
// - Decoding with a block length given on entry that the file does not have (any value): no
//   fault, nothing read or written outside the words.
// - Loading the file from disk gives what the decoder gave, and saving it again writes the very
//   bytes it was read from (up to the last whole block, or word when unblocked).

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "pbdf/PbdfCodec.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"

namespace {

struct TDecoded {
    std::vector<uint32_t> Words;
    Pbdf::TDecodeResult Result;
    uint32_t Key = 0;
    int32_t Length = 0;
};

// Decodes a copy of the input's whole words, sized exactly so that ASan sees any stray access.
TDecoded Decode(const uint8_t* data, size_t size, uint32_t key, int32_t length) {
    TDecoded decoded;
    decoded.Words.resize(size / 4);
    decoded.Words.shrink_to_fit();
    if (!decoded.Words.empty()) {
        std::memcpy(decoded.Words.data(), data, decoded.Words.size() * 4);
    }
    decoded.Key = key;
    decoded.Length = length;
    decoded.Result = Pbdf::DecodeFile(decoded.Words.data(), static_cast<int64_t>(size), decoded.Key,
                                      decoded.Length);
    return decoded;
}

void CheckShape(const TDecoded& d, size_t size) {
    const size_t wordCount = size / 4;
    const size_t bytes = d.Result.ContentBytes;
    FUZZ_CHECK(bytes % 4 == 0 && bytes <= wordCount * 4);
    if (wordCount == 0) {
        FUZZ_CHECK(bytes == 0 && d.Length == 0);
        return;
    }
    // The key is derived so that the first decoded word is the file size.
    FUZZ_CHECK(d.Words[0] == static_cast<uint32_t>(size));
    if (d.Length == 0) {
        FUZZ_CHECK(bytes == wordCount * 4 && !d.Result.ChecksumError);
        return;
    }
    const auto length = static_cast<size_t>(d.Length);
    FUZZ_CHECK(length % 128 == 0 && size % length == 0);
    const size_t blockData = (length - 1) * 4;
    const size_t blocks = size / (4 * length);
    FUZZ_CHECK(blocks >= 1 && bytes % blockData == 0);
    // A checksum error keeps the failing block's data words; the first block never fails.
    FUZZ_CHECK(d.Result.ChecksumError ? bytes >= 2 * blockData && bytes <= blocks * blockData
                                      : bytes == blocks * blockData);
}

// Block lengths a caller could give on entry, the nonsense ones included.
constexpr std::array<int32_t, 10> kGivenLengths = {1,   2,     3,     127,    128,
                                                   129, 0x600, 0x900, 0x1000, 0x7FFFFFFF};

void CheckLoadAndSave(const uint8_t* data, size_t size, const TDecoded& decoded) {
    const std::string in = fuzz::TempFile("in.bin");
    const std::string out = fuzz::TempFile("out.bin");
    fixtures::WriteFile(in, data, size);
    TPodBdfStream stream;
    try {
        stream.LoadFromFile(in);
    } catch (const EStreamError&) {
        FUZZ_CHECK(decoded.Result.ChecksumError);
        FUZZ_CHECK(static_cast<size_t>(stream.Size()) == decoded.Result.ContentBytes);
        return;
    }
    FUZZ_CHECK(!decoded.Result.ChecksumError);
    FUZZ_CHECK(stream.XorKey == decoded.Key && stream.BlockLength == decoded.Length);
    FUZZ_CHECK(static_cast<size_t>(stream.Size()) == decoded.Result.ContentBytes);
    FUZZ_CHECK(stream.Position() == stream.Size());
    FUZZ_CHECK(stream.Size() == 0 || std::memcmp(stream.Memory(), decoded.Words.data(),
                                                 decoded.Result.ContentBytes) == 0);

    stream.SaveToFile(out);
    const std::vector<uint8_t> saved = fixtures::ReadFile(out);
    // A file in blocks comes back whole, the bytes after its last whole block kept as they
    // were; one without blocks as its whole words.
    const size_t expected = stream.BlockLength > 0 ? size : size / 4 * 4;
    FUZZ_CHECK(saved.size() == expected);
    FUZZ_CHECK(expected == 0 || std::memcmp(saved.data(), data, expected) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TDecoded detected = Decode(data, size, 0, 0);
    CheckShape(detected, size);
    if (detected.Length > 0) {
        const TDecoded given = Decode(data, size, detected.Key, detected.Length);
        FUZZ_CHECK(given.Result.ContentBytes == detected.Result.ContentBytes);
        FUZZ_CHECK(given.Result.ChecksumError == detected.Result.ChecksumError);
        FUZZ_CHECK(std::equal(given.Words.begin(),
                              given.Words.begin() +
                                  static_cast<std::ptrdiff_t>(given.Result.ContentBytes / 4),
                              detected.Words.begin()));
    }
    if (size > 0) {
        const int32_t length = kGivenLengths[data[size - 1] % kGivenLengths.size()];
        const TDecoded given = Decode(data, size, detected.Key, length);
        FUZZ_CHECK(given.Result.ContentBytes <= size / 4 * 4);
    }
    CheckLoadAndSave(data, size, detected);
    return 0;
}

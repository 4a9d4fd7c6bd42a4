/*
 * Lays out words in memory, encodes them with a key and a block length, and writes the result to
 * disk. The two builders that plant textures also run ScanTextures over the content the encoder
 * returns and throw when the count is wrong. The random generators have constant seeds and are
 * passed by reference through the helpers, so output repeats from run to run, and adding or moving
 * a draw changes all the data after it. Page sizes and order have to agree with what the scan
 * derives from Typ and Ver.
 */
#include "BenchFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "pbdf/PodFileInfo.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"

namespace benchfiles {
namespace {

constexpr int32_t kTexturesBlockLength = 0x1000;
constexpr int kRectsPerTexture = 4;

// A directory of textures with four rectangles each, then their pixels: random bytes, like real
// pictures, scanned byte by byte.
void AddDirectory(fixtures::Content& content, int textures, int side, std::mt19937& random) {
    std::vector<fixtures::RectList> lists(static_cast<size_t>(textures));
    for (int t = 0; t < textures; ++t) {
        for (int r = 0; r < kRectsPerTexture; ++r) {
            // Rectangles run down the diagonal: r = 0 covers 0 to 63 both ways, r = 3 covers 192
            // to 255.
            const uint32_t edge = static_cast<uint32_t>(r) * 64;
            lists[static_cast<size_t>(t)].push_back(
                {"tex" + std::to_string(t) + "_" + std::to_string(r) + ".tga", edge, edge,
                 edge + 63, edge + 63});
        }
    }
    content.Directory(lists);
    const size_t pixelBytes = static_cast<size_t>(textures) * side * side * 2;
    for (size_t i = 0; i < pixelBytes; i += 4) {
        content.Word(static_cast<uint32_t>(random()));
    }
}

} // namespace

void MakeLayoutFile(const std::string& name, const TLayout& layout) {
    const auto length = static_cast<uint32_t>(layout.blockLength);
    // One word of each block is left to the encoder, so a block takes length - 1 data words. For
    // 0x900 (2304) the division gives 7281 whole blocks, hence 67,101,696 bytes, slightly under 64
    // MiB. Length 0 has to be tested first, here and below, to avoid dividing by it.
    const size_t blocks = length > 0 ? kLayoutFileBytes / 4 / length : 0;
    std::vector<uint32_t> words =
        fixtures::RandomWords(length > 0 ? blocks * (length - 1) : kLayoutFileBytes / 4, 42);
    // The first word carries the size of the encoded file in bytes, counting the word per block
    // that is not in words.
    words[0] = static_cast<uint32_t>(length > 0 ? blocks * length * 4 : words.size() * 4);
    fixtures::WriteFile(name, fixtures::EncodeWords(words, layout.key, length));
}

void MakeTexturesFile(const std::string& name) {
    std::mt19937 random(2024);
    fixtures::Content content;
    content.Word(0).Word(0x01020304);
    AddDirectory(content, kLargeTextures, 256, random);
    AddDirectory(content, kSmallTextures, 128, random);
    // Data bytes that exactly fill the file: 1024 blocks of 4095 data words, 16,773,120 bytes.
    // Dividing before multiplying keeps to whole blocks.
    const int32_t dataBytes =
        kTexturesFileBytes / 4 / kTexturesBlockLength * (kTexturesBlockLength - 1) * 4;
    // This must come before the padding: a negative difference cast to size_t would become a huge
    // count.
    if (content.Size() > dataBytes) {
        throw std::runtime_error("the textures do not fit in the file");
    }
    content.Fill(static_cast<size_t>(dataBytes - content.Size()), 0x5A);
    const fixtures::PbdfFile file =
        fixtures::EncodePbdf(content.Bytes(), 0x4B21, kTexturesBlockLength);
    fixtures::WriteFile(name, file.bytes);

    TPodTextures textures;
    // 1 and 4 are passed as Typ and Ver. PageSide gives such a kind 256 for the first directory
    // and 128 after it, which is why the large textures are added first. The file is already
    // written, so it stays on disk if the check throws.
    ScanTextures(file.content.data(), static_cast<int32_t>(file.content.size()), 1, 4, textures);
    if (textures.size() != kLargeTextures + kSmallTextures) {
        throw std::runtime_error("the scan found " + std::to_string(textures.size()) +
                                 " textures, not 300");
    }
}

namespace {
// Texture directories of up to this many pages, as circuits hold them.
constexpr int kTexturesPerDirectory = 8;

// The side of the pages of a directory: what the scan's size rules give for the kind (paletted
// kinds and the first directory of most direct-colour kinds 256, the rest 128).
int PageSide(const TPodFileInfo& kind, int directory) {
    // InstallContent repeats this test to choose the bytes per pixel and the palette; the two must
    // change together.
    const bool paletted = kind.Ver == 3 || kind.Ver == 6 || kind.Ver == 8;
    if (paletted) {
        return 256;
    }
    if (kind.Typ == 2 || kind.Typ == 3) {
        return 128;
    }
    return directory == 0 ? 256 : 128;
}

// Content of one install file: a header, then for each directory its records, the palette of a
// paletted kind and the pages; other data (random words) between directories and at the end.
fixtures::Content InstallContent(const TPodFileInfo& kind, int textures, size_t otherBytes,
                                 std::mt19937& random) {
    const bool paletted = kind.Ver == 3 || kind.Ver == 6 || kind.Ver == 8;
    fixtures::Content content;
    content.Word(0).Word(0x01020304);
    // Writes whole words, so a count that is not a multiple of 4 would be rounded up.
    const auto randomBytes = [&](size_t count) {
        for (size_t i = 0; i < count; i += 4) {
            content.Word(static_cast<uint32_t>(random()));
        }
    };
    // Rounds up: 10 textures make 2 directories, of 8 and 2.
    const int directories = (textures + kTexturesPerDirectory - 1) / kTexturesPerDirectory;
    for (int d = 0; d < directories; ++d) {
        const int count = std::min(kTexturesPerDirectory, textures - d * kTexturesPerDirectory);
        std::vector<fixtures::RectList> lists(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t) {
            for (int r = 0; r < 3; ++r) {
                const uint32_t edge = static_cast<uint32_t>(r) * 80;
                char name[32];
                std::snprintf(name, sizeof name, "p%d_%d_%d.tga", d, t, r);
                lists[static_cast<size_t>(t)].push_back({name, edge, edge, edge + 79, edge + 79});
            }
        }
        content.Directory(lists);
        const int side = PageSide(kind, d);
        const size_t pageBytes = static_cast<size_t>(side * side * (paletted ? 1 : 2));
        randomBytes((paletted ? 768 : 0) + pageBytes * static_cast<size_t>(count));
        // The other data is split into one share per directory plus a last one, each cut to whole
        // words. With 45 textures and 22,347,776 bytes, 6 directories give 7 shares of 3,192,536
        // bytes.
        randomBytes(otherBytes / static_cast<size_t>(directories + 1) / 4 * 4);
    }
    randomBytes(otherBytes / static_cast<size_t>(directories + 1) / 4 * 4);
    return content;
}
} // namespace

TInstall MakeInstall(const std::string& folder) {
    namespace fs = std::filesystem;
    std::mt19937 random(2025);
    TInstall install;
    int k = 0;
    for (const TPodFileInfo& kind : PodFileInfos) {
        if (kind.Typ == 0) {
            continue;
        }
        std::string type = PodTypeNames[kind.Typ];
        for (char& c : type) {
            // std::tolower is undefined for negative values, which a plain char can hold, hence
            // the cast.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const fs::path subfolder = fs::path(folder) / type;
        fs::create_directories(subfolder);
        // n restarts for each kind and numbers the file names, while k runs on over all kinds and
        // varies the contents.
        for (int n = 0; n < 5; ++n, ++k) {
            // Gives 10 to 50 textures: k = 1 gives 17, k = 6 gives 11.
            const int textures = 10 + (k * 7) % 41;
            size_t otherBytes = static_cast<size_t>((k * 13) % 10) * 64 * 1024;
            // k = 5 is the first file of the second kind whose Typ is not 0, so the order of the
            // table decides which kind gets the extra 21 MiB.
            if (k == 5) {
                otherBytes += size_t{21} << 20; // the one large circuit
            }
            const fixtures::Content content = InstallContent(kind, textures, otherBytes, random);
            const fixtures::PbdfFile file =
                fixtures::EncodePbdf(content.Bytes(), kind.Key, kind.Len);
            TPodTextures found;
            ScanTextures(file.content.data(), static_cast<int32_t>(file.content.size()), kind.Typ,
                         kind.Ver, found);
            // Checked before the write, so a file that fails is not written; those before it
            // remain in the folder.
            if (found.size() != static_cast<size_t>(textures)) {
                throw std::runtime_error("the scan found " + std::to_string(found.size()) +
                                         " textures in install file " + std::to_string(k) +
                                         ", not " + std::to_string(textures));
            }
            const std::string name = (subfolder / (type + std::to_string(n) + kind.Ext)).string();
            fixtures::WriteFile(name, file.bytes);
            ++install.Files;
            install.Bytes += static_cast<int64_t>(file.bytes.size());
            install.LargestFileBytes =
                std::max(install.LargestFileBytes, static_cast<int64_t>(file.bytes.size()));
            install.Textures += textures;
        }
    }
    return install;
}

} // namespace benchfiles

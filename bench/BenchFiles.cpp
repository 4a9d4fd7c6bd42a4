#include "BenchFiles.h"

#include <random>
#include <stdexcept>
#include <vector>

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
    const size_t blocks = length > 0 ? kLayoutFileBytes / 4 / length : 0;
    std::vector<uint32_t> words =
        fixtures::RandomWords(length > 0 ? blocks * (length - 1) : kLayoutFileBytes / 4, 42);
    words[0] = static_cast<uint32_t>(length > 0 ? blocks * length * 4 : words.size() * 4);
    fixtures::WriteFile(name, fixtures::EncodeWords(words, layout.key, length));
}

void MakeTexturesFile(const std::string& name) {
    std::mt19937 random(2024);
    fixtures::Content content;
    content.Word(0).Word(0x01020304);
    AddDirectory(content, kLargeTextures, 256, random);
    AddDirectory(content, kSmallTextures, 128, random);
    const int32_t dataBytes =
        kTexturesFileBytes / 4 / kTexturesBlockLength * (kTexturesBlockLength - 1) * 4;
    if (content.Size() > dataBytes) {
        throw std::runtime_error("the textures do not fit in the file");
    }
    content.Fill(static_cast<size_t>(dataBytes - content.Size()), 0x5A);
    const fixtures::PbdfFile file =
        fixtures::EncodePbdf(content.Bytes(), 0x4B21, kTexturesBlockLength);
    fixtures::WriteFile(name, file.bytes);

    TPodTextures textures;
    ScanTextures(file.content.data(), static_cast<int32_t>(file.content.size()), 1, 4, textures);
    if (textures.size() != kLargeTextures + kSmallTextures) {
        throw std::runtime_error("the scan found " + std::to_string(textures.size()) +
                                 " textures, not 300");
    }
}

} // namespace benchfiles

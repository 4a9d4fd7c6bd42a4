#include "TextureContent.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "LittleEndian.h"

namespace fixtures {

RectList Named(std::string name) {
    return {Rect{std::move(name)}};
}

Content& Content::Fill(size_t count, uint8_t byte) {
    bytes_.insert(bytes_.end(), count, byte);
    return *this;
}

Content& Content::Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

Content& Content::Word(uint32_t word) {
    Append32(bytes_, word);
    return *this;
}

Content& Content::Append(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Content& Content::Record(const Rect& rect) {
    std::string name = rect.name.substr(0, 32);
    name.resize(32, '\0');
    Text(name);
    return Word(rect.left).Word(rect.top).Word(rect.right).Word(rect.bottom).Word(rect.extra);
}

Content& Content::Cut(size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
}

Content& Content::Header(int32_t textureCount, uint32_t flag) {
    return Word(static_cast<uint32_t>(textureCount)).Word(flag);
}

Content& Content::List(const RectList& rects) {
    Word(static_cast<uint32_t>(rects.size()));
    for (const Rect& rect : rects) {
        Record(rect);
    }
    return *this;
}

size_t Content::Directory(const std::vector<RectList>& lists, uint32_t flag) {
    const size_t at = bytes_.size();
    Header(static_cast<int32_t>(lists.size()), flag);
    for (const RectList& rects : lists) {
        List(rects);
    }
    return at;
}

Content& Content::Tail() {
    return Fill(54);
}

TPodTextures Content::Scan(uint8_t typ, uint8_t ver) const {
    const auto exact = std::make_unique<uint8_t[]>(bytes_.size());
    std::copy(bytes_.begin(), bytes_.end(), exact.get());
    TPodTextures textures;
    ScanTextures(exact.get(), Size(), typ, ver, textures);
    return textures;
}

std::vector<uint8_t> SharedChainDirectories(size_t units, size_t smallUnit, int32_t smallCount) {
    Content content;
    for (size_t unit = 0; unit < units; ++unit) {
        // Header; the first count, 1, whose top byte is the zero the hit walks back to.
        content.Header(unit == smallUnit ? smallCount : INT32_MAX).Word(1);
        // Its record, no zero byte before the marker: "x.tga" and filler.
        content.Text("x.tga").Fill(52 - 5, 'x');
        // The chain: a count of 2 whose records span the rest of this unit and the next
        // unit's start, so that it lands on the next unit's chain count.
        content.Word(2).Fill(kChainUnitBytes - 68);
    }
    return content.Bytes();
}

std::vector<uint8_t> RepeatedDirectory(size_t hits) {
    Content content;
    // A record without a zero byte: the name filled out, edges of nonzero bytes.
    constexpr uint32_t edge = 0x7F7F7F7F;
    content.Fill(16).Header(1).Word(1).Record(
        {"road.tga" + std::string(24, 'x'), edge, edge, edge, edge, edge});
    content.Fill(2 * 256 * 256, 0x11); // the texture's pixels
    for (size_t i = 0; i < hits; ++i) {
        content.Text(".tga");
    }
    return content.Tail().Bytes();
}

} // namespace fixtures

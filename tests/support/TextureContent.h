#pragma once
// Decoded content holding texture directories, written byte by byte so that a fixture states
// the bytes a file would hold: the directory header (TextureCount, Flag), each texture's
// RectCount and 52-byte rectangle records, and whatever the caller appends (palettes, pixels,
// filler between directories).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textures/PodTextures.h"

namespace fixtures {

// One rectangle record: the name's bytes zero-padded to 32, then five words.
struct Rect {
    std::string name;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 255;
    uint32_t bottom = 255;
    uint32_t extra = 0;
};

using RectList = std::vector<Rect>;

// A texture with one rectangle, whose name holds a marker.
RectList Named(std::string name);

class Content {
public:
    // Filler bytes; the default is neither zero nor the start of a marker.
    Content& Fill(size_t count, uint8_t byte = 0xEE);
    Content& Text(std::string_view text);
    Content& Word(uint32_t word);
    Content& Append(const std::vector<uint8_t>& bytes);
    Content& Record(const Rect& rect);

    // Drops the last count bytes: content that ends inside a record.
    Content& Cut(size_t count);

    // TextureCount and Flag.
    Content& Header(int32_t textureCount, uint32_t flag = 0);

    // RectCount and the records of one texture.
    Content& List(const RectList& rects);

    // A whole directory whose TextureCount is the number of lists; returns its offset.
    size_t Directory(const std::vector<RectList>& lists, uint32_t flag = 0);

    // Enough filler that every offset so far is examined: the scan stops 53 bytes short of the
    // end.
    Content& Tail();

    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // Scans a copy in a block of exactly Size() bytes, so that the sanitizer build reports any
    // read past the end (a vector's spare capacity would hide it).
    TPodTextures Scan(uint8_t typ, uint8_t ver) const;

private:
    std::vector<uint8_t> bytes_;
};

// Crafted content that used to cost the scan the square of its size: units of 108 bytes, each
// a directory claiming INT32_MAX textures (unit smallUnit, when given, smallCount) whose walk
// over its rectangle counts lands, after its own first count, on one chain of counts running
// through every later unit to the end, where it runs past the content.
inline constexpr size_t kChainUnitBytes = 108;
std::vector<uint8_t> SharedChainDirectories(size_t units, size_t smallUnit = SIZE_MAX,
                                            int32_t smallCount = 0);

// Crafted content where no zero byte follows a directory (of one texture, 256 x 256 direct
// colour, and its pixels): then hits marker words, 4 bytes each, that all walk back to it.
std::vector<uint8_t> RepeatedDirectory(size_t hits);

} // namespace fixtures

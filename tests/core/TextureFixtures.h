#pragma once
// Test-side builder of decoded content holding texture directories, written byte by byte so
// that a scanner test states its fixture as the bytes a file would hold.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textures/PodTextures.h"

namespace texfix {

// One 52-byte rectangle record: the name's bytes, zero-padded to 32, then five words.
struct Rect {
    std::string name;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 255;
    uint32_t bottom = 255;
    uint32_t extra = 0;
};

using RectList = std::vector<Rect>;

class Content {
public:
    // Filler bytes: neither zero nor the start of a marker.
    Content& Fill(size_t count, uint8_t byte = 0xEE) {
        bytes_.insert(bytes_.end(), count, byte);
        return *this;
    }

    Content& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }

    Content& Word(uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
        return *this;
    }

    Content& Record(const Rect& rect) {
        std::string name = rect.name.substr(0, 32);
        name.resize(32, '\0');
        Text(name);
        return Word(rect.left).Word(rect.top).Word(rect.right).Word(rect.bottom).Word(rect.extra);
    }

    // Drops the last count bytes: content that ends inside a record.
    Content& Cut(size_t count) {
        bytes_.resize(bytes_.size() - count);
        return *this;
    }

    // TextureCount and Flag.
    Content& Header(int32_t textureCount, uint32_t flag = 0) {
        return Word(static_cast<uint32_t>(textureCount)).Word(flag);
    }

    // RectCount and the records of one texture.
    Content& List(const RectList& rects) {
        Word(static_cast<uint32_t>(rects.size()));
        for (const Rect& rect : rects) {
            Record(rect);
        }
        return *this;
    }

    // A whole directory whose TextureCount is the number of lists; returns its offset.
    size_t Directory(const std::vector<RectList>& lists, uint32_t flag = 0) {
        const size_t at = bytes_.size();
        Header(static_cast<int32_t>(lists.size()), flag);
        for (const RectList& rects : lists) {
            List(rects);
        }
        return at;
    }

    // Enough filler that every offset so far is examined: the scan stops 53 bytes short of the
    // end.
    Content& Tail() { return Fill(54); }

    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // Scans a copy in a block of exactly Size() bytes, so that the sanitizer build reports
    // any read past the end (a vector's spare capacity would hide it).
    TPodTextures Scan(uint8_t typ, uint8_t ver) const {
        const auto exact = std::make_unique<uint8_t[]>(bytes_.size());
        std::copy(bytes_.begin(), bytes_.end(), exact.get());
        TPodTextures textures;
        ScanTextures(exact.get(), Size(), typ, ver, textures);
        return textures;
    }

private:
    std::vector<uint8_t> bytes_;
};

// A texture with one rectangle whose name holds a marker.
inline RectList Named(std::string name) {
    return {Rect{std::move(name)}};
}

} // namespace texfix

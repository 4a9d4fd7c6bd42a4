// The texture directory scan: one forward pass over decoded content that looks for the marker
// words rectangle names hold (".tga", ".bmp" with the letters in either case, "sky_" in lower
// case only), walks back from each marker to the zero byte that ends the directory's first
// rectangle count, and records the directory's texture pages.
//
// Choices for content that is not a well-formed directory:
// - A hit whose directory cannot be read inside the content (no zero byte between the hit and
//   the content's first byte, a zero byte less than 11 bytes from the start, rectangle counts
//   or a rectangle list that run past the end) is skipped: it adds nothing, counts as a marker
//   hit for the size rules like a hit whose texture count is 0 or less, and the scan goes on
//   one byte after it. The whole directory is measured before anything is appended, so such a
//   directory never leaves part of its textures behind.
// - The rectangle counts are read in order, so a negative count met before the content ends
//   ends the scan with an EStreamError naming the directory's offset, however many textures the
//   directory claims; textures of earlier directories stay, none of this directory's.
// - After a directory the scan goes on one byte past its last rectangle record, or one byte
//   past the hit when the rectangle lists end before it, so the scan always moves forward.
// - A directory is taken once. When no zero byte follows a directory, every later marker walks
//   back to the same zero byte; such a hit adds nothing (it counts as a hit, like one whose
//   texture count is 0 or less), where it used to give the same textures again and again.
// - A hit that walks back to the zero byte of an earlier hit (which added nothing, or whose
//   directory was taken) passes over every later hit up to the next zero byte, which would walk
//   back to the same zero byte too: content of markers without zero bytes scans at the speed
//   of a search for a zero byte.
// - The scan stays linear however the rectangle counts are laid out. A walk over the counts
//   that runs past the end leaves landmarks (TWalkLandmarks): counts with the number of steps
//   left from there to the end. A later walk that meets one knows at once whether it gets
//   through (and then walks on) or fails. Walks through the same counts to the end, one per
//   hit, would otherwise cost the square of the content. A directory whose texture count cannot
//   fit in the bytes after it (4 bytes a count at least) ends the same way, only that its counts
//   are still walked, once, for a negative count the walk would meet.
// - Pixel offsets are summed in 64 bits; an offset beyond the largest stream position is held
//   at INT32_MAX, where every read through the stream fails, as it does for any offset past the
//   content's end.

#include "pbdf/BytePairFinder.h"
#include "textures/PodTextures.h"
#include "textures/ScanCandidates.h"
#include "textures/WalkLandmarks.h"

#include "imaging/Palette.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int32_t kScanTailBytes = 53;      // offsets o < Size - 53 are examined
constexpr int32_t kCountToZeroByte = 11;    // TextureCount lies 11 bytes before the zero byte
constexpr int32_t kFlagToZeroByte = 7;      // Flag lies 7 bytes before it
constexpr int32_t kRectCountToZeroByte = 3; // the first RectCount ends at the zero byte
constexpr int32_t kRectRecordBytes = 52;
constexpr int32_t kRectNameBytes = 32;
constexpr int32_t kNameCut = 13;           // names show at most 13 characters
constexpr uint32_t kFullSizeRight = 63;    // a lone rectangle with these edges marks a
constexpr uint32_t kFullSizeBottom = 1023; // 256 x 256 direct-colour page in 128-pixel files

uint32_t ReadWord(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t ReadInt(const uint8_t* p) {
    return static_cast<int32_t>(ReadWord(p));
}

bool IsMarker(uint32_t w) {
    constexpr uint32_t kLetterCase = 0x20202000u; // lower-cases the three letters, not the dot
    constexpr uint32_t kTga = 0x6167742Eu;        // ".tga"
    constexpr uint32_t kBmp = 0x706D622Eu;        // ".bmp"
    constexpr uint32_t kSky = 0x5F796B73u;        // "sky_"
    const uint32_t folded = w | kLetterCase;
    return folded == kTga || folded == kBmp || w == kSky;
}

std::string HexOffset(int64_t offset) {
    return "$" + Hex8(static_cast<uint32_t>(offset));
}

int32_t ClampOffset(int64_t offset) {
    return static_cast<int32_t>(std::min<int64_t>(offset, std::numeric_limits<int32_t>::max()));
}

class TextureScanner {
public:
    TextureScanner(const uint8_t* content, int32_t size, uint8_t typ, uint8_t ver,
                   TPodTextures& textures, const TBytePairFinder* candidates)
        : content_(content), size_(size), typ_(typ), paletted_(ver == 3 || ver == 6 || ver == 8),
          textures_(textures), next_(scancandidates::FastestNext()),
          known_(candidates != nullptr ? &candidates->Offsets() : nullptr),
          knownBelow_(candidates != nullptr ? candidates->CompleteBelow() : 0) {}

    void Run() {
        const int32_t limit = size_ - kScanTailBytes;
        int32_t o = 0;
        while (o < limit) {
            o = NextCandidate(o, limit);
            if (o >= limit) {
                break;
            }
            if (!IsMarker(ReadWord(content_ + o))) {
                ++o;
                continue;
            }
            o = ClampOffset(TakeHit(o));
        }
    }

private:
    // The first candidate in [o, limit), or limit: from the candidates known, as far as they
    // go, else by the search. o never moves back, so the known ones are gone through once.
    int32_t NextCandidate(int32_t o, int32_t limit) {
        if (known_ != nullptr && o < knownBelow_) {
            while (knownAt_ < known_->size() && (*known_)[knownAt_] < o) {
                ++knownAt_;
            }
            if (knownAt_ < known_->size() && (*known_)[knownAt_] < knownBelow_) {
                return std::min((*known_)[knownAt_], limit);
            }
            if (knownBelow_ >= limit) {
                return limit;
            }
            o = static_cast<int32_t>(knownBelow_);
        }
        return next_(content_, o, limit);
    }

    // Handles the marker hit at o and returns the next offset to examine, beyond o.
    int64_t TakeHit(int32_t o) {
        const int64_t hitsBefore = hits_++;
        const int32_t z = ZeroBelow(o);
        // Zero bytes of later hits never lie lower, so the last zero byte that yielded nothing
        // and the last directory taken are the only ones a hit can find again.
        if (z == emptyZero_ || z == takenZero_) {
            return PastHitsOfTheSameZero(o);
        }
        if (z < kCountToZeroByte) {
            emptyZero_ = z;
            return int64_t{o} + 1;
        }
        const int32_t textureCount = ReadInt(content_ + z - kCountToZeroByte);
        int64_t rectsEnd = 0;
        if (textureCount <= 0 || !MeasureDirectory(z, textureCount, rectsEnd)) {
            emptyZero_ = z;
            return int64_t{o} + 1;
        }
        const bool flagged = ReadWord(content_ + z - kFlagToZeroByte) != 0;
        AppendDirectory(z, textureCount, flagged, rectsEnd, hitsBefore);
        takenZero_ = z;
        return std::max<int64_t>(rectsEnd, o) + 1;
    }

    // The offset after the next zero byte at or past o (or the end), for a hit whose zero byte
    // an earlier hit found already: every hit up to the next zero byte walks back to the same
    // one and yields nothing, so they are passed over at once. They would count as hits, but
    // the size rules only ask whether any hit came before, which the earlier hit answers.
    int64_t PastHitsOfTheSameZero(int32_t o) {
        const void* zero = std::memchr(content_ + o, 0, static_cast<size_t>(size_ - o));
        if (zero == nullptr) {
            return size_;
        }
        const auto next = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - content_);
        nearestZero_ = next;
        zeroSearchedTo_ = next + 1;
        return int64_t{next} + 1;
    }

    // The nearest zero byte below o, or -1. Hits come in rising order, so bytes below
    // zeroSearchedTo_ were searched for an earlier hit and need no second look: the walk back
    // costs one pass over the content in all, even where zero bytes are far apart.
    int32_t ZeroBelow(int32_t o) {
        for (int32_t i = o - 1; i >= zeroSearchedTo_; --i) {
            if (content_[i] == 0) {
                nearestZero_ = i;
                break;
            }
        }
        zeroSearchedTo_ = o;
        return nearestZero_;
    }

    // Walks the rectangle counts of the directory whose first RectCount ends at z in order,
    // checking every count against the bytes left before anything is allocated: a negative
    // count raises the error wherever the texture count says the list ends. Returns false when
    // a count or a rectangle list runs past the end; sets rectsEnd to the byte after the last
    // record otherwise. Every count read moves q on by 4 bytes at least, so the walk ends
    // within the content whatever the texture count.
    // Walks known to run past the end let a later walk that meets them stop there (see the
    // file's comment).
    bool MeasureDirectory(int32_t z, int32_t textureCount, int64_t& rectsEnd) {
        int64_t q = int64_t{z} - kRectCountToZeroByte;
        walk_.clear();
        for (int32_t i = 0; i < textureCount; ++i) {
            int32_t known = 0;
            if (landmarks_.Find(q, known) && textureCount - i > known) {
                RememberFailedWalk(known);
                return false;
            }
            if (size_ - q < 4) {
                RememberFailedWalk(0);
                return false;
            }
            const int32_t rectCount = ReadInt(content_ + q);
            if (rectCount < 0) {
                throw EStreamError("Corrupt texture directory at offset " +
                                   HexOffset(int64_t{z} - kCountToZeroByte) +
                                   ": negative rectangle count");
            }
            // rectCount > (size_ - q - 4) / kRectRecordBytes, without a division in the walk.
            if (int64_t{rectCount} * kRectRecordBytes > size_ - q - 4) {
                RememberFailedWalk(0);
                return false;
            }
            walk_.push_back(static_cast<int32_t>(q));
            q += 4 + int64_t{rectCount} * kRectRecordBytes;
        }
        rectsEnd = q;
        return true;
    }

    // Notes the landmarks among the counts of the walk just made (walk_), which ran past the
    // end stepsAfter steps after its last count.
    void RememberFailedWalk(int32_t stepsAfter) {
        try {
            landmarks_.NoteWalk(walk_, stepsAfter);
        } catch (const std::bad_alloc&) {
            // The scan stays correct without them, only slower.
        }
    }

    // Reads the measured directory's textures and appends them all, or none when memory runs
    // out.
    void AppendDirectory(int32_t z, int32_t textureCount, bool flagged, int64_t rectsEnd,
                         int64_t hitsBefore) {
        try {
            TPodTextures found(static_cast<size_t>(textureCount));
            int64_t q = int64_t{z} - kRectCountToZeroByte;
            for (TPodTexture& texture : found) {
                texture.Rects.resize(static_cast<size_t>(ReadInt(content_ + q)));
                q += 4;
                for (TPodTextureRect& rect : texture.Rects) {
                    ReadRect(content_ + q, rect);
                    q += kRectRecordBytes;
                }
            }
            int64_t pixels = rectsEnd;
            int32_t palette = 0;
            if (paletted_) {
                palette = static_cast<int32_t>(rectsEnd);
                pixels += imaging::PaletteBytes;
            }
            for (TPodTexture& texture : found) {
                SizeTexture(texture, flagged, hitsBefore);
                texture.PalData = palette;
                texture.PixData = ClampOffset(pixels);
                pixels += texture.PixelBytes();
            }
            textures_.insert(textures_.end(), std::make_move_iterator(found.begin()),
                             std::make_move_iterator(found.end()));
        } catch (const std::bad_alloc&) {
            throw EStreamError("Out of memory while reading texture directory at offset " +
                               HexOffset(int64_t{z} - kCountToZeroByte));
        }
    }

    static void ReadRect(const uint8_t* record, TPodTextureRect& rect) {
        std::memcpy(rect.Name.data(), record, kRectNameBytes);
        rect.Name[kNameCut] = 0;
        rect.Left = ReadWord(record + 32);
        rect.Top = ReadWord(record + 36);
        rect.Right = ReadWord(record + 40);
        rect.Bottom = ReadWord(record + 44);
        rect.Extra = ReadWord(record + 48);
    }

    // Sets the texture's Width and Height by the size rules, counting the pages sized in flagged
    // directories as it goes: paletted pages are 256 pixels; direct-colour pages are 128 in the
    // 128-pixel kinds (Typ 2 and 3), and elsewhere 256 only for the first page of the first
    // flagged directory or for an unflagged directory found by the file's first hit. A lone
    // rectangle of 63 x 1023 marks a 256-pixel direct-colour page, and its copy is set to
    // 255 x 255.
    void SizeTexture(TPodTexture& texture, bool flagged, int64_t hitsBefore) {
        if (paletted_) {
            texture.Width = 256;
            texture.Height = 256;
            return;
        }
        int32_t side = 256;
        if (typ_ == 2 || typ_ == 3) {
            side = 128;
        } else if (flagged) {
            side = flaggedSized_ > 0 ? 128 : 256;
            ++flaggedSized_;
        } else {
            side = hitsBefore > 0 ? 128 : 256;
        }
        if (texture.Rects.size() == 1 && texture.Rects[0].Right == kFullSizeRight &&
            texture.Rects[0].Bottom == kFullSizeBottom) {
            side = 256;
            texture.Rects[0].Right = 255;
            texture.Rects[0].Bottom = 255;
        }
        texture.Width = side;
        texture.Height = side;
    }

    const uint8_t* content_;
    const int32_t size_;
    const uint8_t typ_;
    const bool paletted_;
    TPodTextures& textures_;
    int64_t hits_ = 0;           // marker hits so far, those that yielded nothing included
    int64_t flaggedSized_ = 0;   // textures already sized in flagged directories
    int32_t zeroSearchedTo_ = 0; // bytes below this were searched for zero bytes
    int32_t nearestZero_ = -1;   // the highest zero byte below zeroSearchedTo_, or -1
    // The candidate search this processor runs best, chosen once.
    const scancandidates::TNextCandidate next_;
    const std::vector<int32_t>* known_; // candidates found as the content was decoded, or null
    const int64_t knownBelow_;          // they are every candidate below this offset
    size_t knownAt_ = 0;                // the first of them not yet passed
    int32_t emptyZero_ = -2;    // zero byte (or -1, none) of the last hit that yielded nothing
    int32_t takenZero_ = -2;    // zero byte of the last directory taken
    std::vector<int32_t> walk_; // offsets of the counts of the walk being made
    TWalkLandmarks landmarks_{size_}; // of the walks that ran past the end
};

} // namespace

void ScanTextures(const uint8_t* content, int32_t size, uint8_t typ, uint8_t ver,
                  TPodTextures& textures, const TBytePairFinder* candidates) {
    if (content == nullptr || size <= kScanTailBytes) {
        return;
    }
    TextureScanner(content, size, typ, ver, textures, candidates).Run();
}

/*
 * Tests a loaded file's key and block length against the row of its kind, and words the warning
 * when they differ. A stream is first reduced to the three values a file check yields, so both
 * sources share one path. The first-block check runs before the warning and its result is passed
 * in, since it alone needs content. That content may be in memory or read again from the file, and
 * is re-keyed to the kind before it is summed.
 */
#include "pbdf/KindCheck.h"

#include <cstring>
#include <vector>

#include "pbdf/PbdfCodec.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileStream.h"

namespace {
// Upper-case hexadecimal digits, at least four ("$4B21", "$1000", "$E646BCDA").
std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t digit = (value >> shift) & 0xF;
        // Leading zeros are dropped only above the low four digits: 0 gives "$0000", 0x1ABCD gives
        // "$1ABCD".
        if (!text.empty() || digit != 0 || shift < 16) {
            text += kDigits[digit];
        }
    }
    return "$" + text;
}

bool MatchesKind(const TPbdfFileCheck& found, const TPodFileInfo& info) {
    return found.XorKey == info.Key && found.BlockLength == static_cast<int32_t>(info.Len);
}

TPbdfFileCheck Found(const TPodBdfStream& stream) {
    return {stream.XorKey, stream.BlockLength, stream.Size()};
}

// Whether the first block is checked: only a file loaded without blocks of a kind, holding a
// whole block of the kind's length.
bool FirstBlockToCheck(const TPbdfFileCheck& found, const TPodFileInfo& info) {
    // A block needs at least one data word and its checksum word, hence the minimum of 2. Size is
    // in bytes and Len in words.
    return info.Typ != 0 && found.BlockLength == 0 && info.Len >= 2 &&
           static_cast<size_t>(found.Size) / 4 >= info.Len;
}
} // namespace

TFirstBlockCheck CheckFirstBlock(const TPbdfFileCheck& found, const uint8_t* contentStart,
                                 const TPodFileInfo& info) {
    if (!FirstBlockToCheck(found, info)) {
        return TFirstBlockCheck::NotMade;
    }
    const size_t blockWords = info.Len;
    // Unblocked, every word was decoded as raw XOR XorKey: raw XOR the kind's key is the word
    // the kind would have decoded. The checksum word is stored as it is.
    const uint32_t toKind = found.XorKey ^ info.Key;
    // The sum wraps modulo 2^32, as the decoder's does.
    uint32_t sum = 0;
    uint32_t word = 0;
    // Stops before the checksum word: with Len 0x1000, words 0 to 4094 are summed and word 4095 is
    // compared.
    for (size_t i = 0; i + 1 < blockWords; ++i) {
        std::memcpy(&word, contentStart + 4 * i, 4);
        sum += word ^ toKind;
    }
    std::memcpy(&word, contentStart + 4 * (blockWords - 1), 4);
    // XOR with the found key undoes the loader's decoding and gives back the stored checksum.
    return (word ^ found.XorKey) == sum ? TFirstBlockCheck::Passes : TFirstBlockCheck::Fails;
}

TFirstBlockCheck CheckFirstBlock(const TPodBdfStream& stream, const TPodFileInfo& info) {
    return CheckFirstBlock(Found(stream), stream.Memory(), info);
}

TFirstBlockCheck CheckFirstBlockOfFile(const std::string& fileName, const TPbdfFileCheck& found,
                                       const TPodFileInfo& info) {
    // Tested before the file is opened, so a check that does not apply raises no file error.
    if (!FirstBlockToCheck(found, info)) {
        return TFirstBlockCheck::NotMade;
    }
    // Unblocked content is the file's words XOR the key, word for word: the first block is
    // the file's first info.Len words, decoded.
    TFileStream file(fileName, TFileStream::fmOpenRead);
    std::vector<uint32_t> words(info.Len);
    file.ReadBuffer(words.data(), static_cast<int32_t>(words.size() * sizeof(uint32_t)));
    // Decoded in place with the found key, not the kind's, because CheckFirstBlock expects content
    // as loaded and re-keys it itself.
    Pbdf::DecodeXorWords(words.data(), words.data(), words.size(), found.XorKey);
    return CheckFirstBlock(found, reinterpret_cast<const uint8_t*>(words.data()), info);
}

std::optional<std::string> KindMismatchWarning(const std::string& fileName,
                                               const TPbdfFileCheck& found,
                                               const TPodFileInfo& info,
                                               TFirstBlockCheck firstBlock) {
    // The upper bound also keeps Typ a valid index into PodTypeNames below.
    if (info.Typ == 0 || info.Typ >= PodTypeCount || MatchesKind(found, info)) {
        return std::nullopt;
    }
    std::string text = fileName + " does not look like a " + PodTypeNames[info.Typ] +
                       " file: expected key " + Hex(info.Key) + " in blocks of " + Hex(info.Len) +
                       " words, found ";
    if (found.Size == 0) {
        return text + "no data (the file is shorter than one word)";
    }
    text += "key " + Hex(found.XorKey) +
            (found.BlockLength > 0
                 ? " in blocks of " + Hex(static_cast<uint32_t>(found.BlockLength)) + " words"
                 : std::string(" without blocks"));
    if (firstBlock == TFirstBlockCheck::Fails) {
        text += "; the checksum of its first block does not match, the likely cause";
    } else if (firstBlock == TFirstBlockCheck::Passes && found.XorKey != info.Key) {
        // A key taken from the first word is that word XOR the file size, so a changed size shifts
        // it: with kind key $4B21, 0x8000 bytes cut to 0x6000 give $AB21.
        text += "; its first block is whole under key " + Hex(info.Key) +
                ", so its size is not the size its first word records (cut short or lengthened)";
    }
    return text;
}

std::optional<std::string> KindMismatchWarning(const std::string& fileName,
                                               const TPodBdfStream& stream,
                                               const TPodFileInfo& info,
                                               TFirstBlockCheck firstBlock) {
    return KindMismatchWarning(fileName, Found(stream), info, firstBlock);
}

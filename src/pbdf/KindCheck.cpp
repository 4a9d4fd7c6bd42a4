/*
 * Compares a loaded stream's key and block length with its file kind's row and words a warning
 * when either differs. CheckFirstBlock comes first; KindMismatchWarning takes its result and uses
 * it only to choose the closing clause about the cause.
 */
#include "pbdf/KindCheck.h"

#include <cstring>

#include "pbdf/PodBdfStream.h"

namespace {
// Upper-case hexadecimal digits, at least four ("$4B21", "$1000", "$E646BCDA").
std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t digit = (value >> shift) & 0xF;
        // The last four digits are written even when zero: 0x80 gives $0080, while 0x12345 gives
        // $12345.
        if (!text.empty() || digit != 0 || shift < 16) {
            text += kDigits[digit];
        }
    }
    return "$" + text;
}

bool MatchesKind(const TPodBdfStream& stream, const TPodFileInfo& info) {
    return stream.XorKey == info.Key && stream.BlockLength == static_cast<int32_t>(info.Len);
}
} // namespace

TFirstBlockCheck CheckFirstBlock(const TPodBdfStream& stream, const TPodFileInfo& info) {
    const size_t blockWords = info.Len;
    // A block needs a data word beside its checksum word; the test also keeps blockWords - 1 below
    // from wrapping at 0.
    if (info.Typ == 0 || stream.BlockLength != 0 || blockWords < 2 ||
        static_cast<size_t>(stream.Size()) / 4 < blockWords) {
        return TFirstBlockCheck::NotMade;
    }
    // Unblocked, every word was decoded as raw XOR XorKey: raw XOR the kind's key is the word
    // the kind would have decoded. The checksum word is stored as it is.
    const uint32_t toKind = stream.XorKey ^ info.Key;
    uint32_t sum = 0;
    uint32_t word = 0;
    for (size_t i = 0; i + 1 < blockWords; ++i) {
        std::memcpy(&word, stream.Memory() + 4 * i, 4);
        sum += word ^ toKind;
    }
    std::memcpy(&word, stream.Memory() + 4 * (blockWords - 1), 4);
    // XOR with the stream's key undoes the decoding done on loading and gives back the checksum
    // word as stored.
    return (word ^ stream.XorKey) == sum ? TFirstBlockCheck::Passes : TFirstBlockCheck::Fails;
}

std::optional<std::string> KindMismatchWarning(const std::string& fileName,
                                               const TPodBdfStream& stream,
                                               const TPodFileInfo& info,
                                               TFirstBlockCheck firstBlock) {
    if (info.Typ == 0 || info.Typ >= PodTypeCount || MatchesKind(stream, info)) {
        return std::nullopt;
    }
    std::string text = fileName + " does not look like a " + PodTypeNames[info.Typ] +
                       " file: expected key " + Hex(info.Key) + " in blocks of " + Hex(info.Len) +
                       " words, found ";
    if (stream.Size() == 0) {
        return text + "no data (the file is shorter than one word)";
    }
    text += "key " + Hex(stream.XorKey) +
            (stream.BlockLength > 0
                 ? " in blocks of " + Hex(static_cast<uint32_t>(stream.BlockLength)) + " words"
                 : std::string(" without blocks"));
    if (firstBlock == TFirstBlockCheck::Fails) {
        text += "; the checksum of its first block does not match, the likely cause";
    } else if (firstBlock == TFirstBlockCheck::Passes && stream.XorKey != info.Key) {
        // A derived key is the file size XOR the first word. With kind key $4B21 and size 0x4000
        // the first word is 0x0B21; cut to 0x3000 bytes, the file yields key $3B21, though its
        // first block is still whole under $4B21.
        text += "; its first block is whole under key " + Hex(info.Key) +
                ", so its size is not the size its first word records (cut short or lengthened)";
    }
    return text;
}

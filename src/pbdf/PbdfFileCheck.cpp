/*
 * Feeds the file chunk by chunk to the decoder a load also uses, passing 0 for key and block
 * length so that both are found from the file. The results are read from the decoder only once it
 * wants no more words, and a checksum error throws before any result is filled in.
 */
#include "pbdf/PbdfFileCheck.h"

#include <algorithm>

#include "pbdf/PbdfCodec.h"
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodConst.h"
#include "platform/FileStream.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace {
// Read a chunk at a time into a buffer that stays in the cache, as the loader reads.
constexpr size_t kCheckChunkWords = 16 * 1024;
} // namespace

void RefuseFileTooLarge(int64_t fileSize, const std::string& fileName) {
    // The limit is 0x7FFFF000, not 2^31: a content of 0x7FFFF001 bytes, rounded up to a multiple
    // of 4096, would need 0x80000000, which an int32_t cannot hold.
    if (fileSize > TPodBdfStream::MaxCapacity) {
        throw EStreamError::NamingFile("File too large to load (over 2 GiB): " + fileName,
                                       fileName);
    }
}

TPbdfFileCheck CheckPbdfFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t fileSize = file.FileSize64();
    RefuseFileTooLarge(fileSize, fileName);
    Pbdf::TFileDecoder decoder(fileSize, 0, 0);
    uint32_t chunk[kCheckChunkWords];
    while (const size_t words = std::min(decoder.WordsWanted(), kCheckChunkWords)) {
        file.ReadBuffer(chunk, static_cast<int32_t>(words * sizeof(uint32_t)));
        decoder.DecodeTo(chunk, words, nullptr);
    }
    if (decoder.ChecksumError()) {
        throw EStreamError::NamingFile(FormatText(PodConst::SChecksumError, fileName), fileName);
    }
    TPbdfFileCheck found;
    found.XorKey = decoder.XorKey();
    found.BlockLength = decoder.BlockLength();
    found.Size = static_cast<int32_t>(decoder.ContentWords() * sizeof(uint32_t));
    return found;
}

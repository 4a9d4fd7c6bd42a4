/*
 * Words the reason a stream cannot be saved encoded; missing blocks are reported before the key,
 * so only one reason is given.
 */
#include "pbdf/EncodedSave.h"

#include "pbdf/PodBdfStream.h"
#include "platform/TextUtils.h"

std::string EncodedSaveProblem(const TPodBdfStream& stream) {
    if (stream.BlockLength < 1) {
        return "it has no checksum blocks, so it cannot be written back encoded";
    }
    if (!CanSaveEncoded(stream)) {
        return "its key $" + Hex8(stream.XorKey) + " is not a 16-bit key of a game file";
    }
    return {};
}

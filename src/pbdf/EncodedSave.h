#pragma once
// Why content cannot be written back as an encoded PBDF file (where CanSaveEncoded is false),
// in words for the user: the window's status bar, the CLI's refusal.

#include <string>

class TPodBdfStream;

// "" when stream can be saved encoded; else "it has no checksum blocks, so it cannot be
// written back encoded" or "its key $0001ABCD is not a 16-bit key of a game file".
std::string EncodedSaveProblem(const TPodBdfStream& stream);

#pragma once
// What loading a PBDF file finds out about it, without keeping its content: the key, the block
// length, the size of the decoded content, and that every block's checksum matches. The file is
// read through one small buffer, and of each chunk only the sums of its plain words are worked
// out, so a check costs about a plain read of the file whatever its size and holds no content
// (the CLI's `info` needs no more).
//
//   const TPbdfFileCheck found = CheckPbdfFile("city.bl4");   // raises as LoadFromFile does

#include <cstdint>
#include <string>

struct TPbdfFileCheck {
    uint32_t XorKey = 0;     // derived from the file, as a load derives it
    int32_t BlockLength = 0; // detected, in words; 0: no blocks
    int32_t Size = 0;        // bytes of decoded content a load would hold
};

// Checks fileName as TPodBdfStream::LoadFromFile loads it after Reset, and raises the errors it
// raises: the file cannot be opened, is too large to load, or a block's checksum does not
// match ("Checksum error while loading file ...", naming fileName).
TPbdfFileCheck CheckPbdfFile(const std::string& fileName);

// Raises the loader's error for a file too large to load (a content over 2 GiB).
void RefuseFileTooLarge(int64_t fileSize, const std::string& fileName);

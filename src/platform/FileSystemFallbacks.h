#pragma once
// The fallbacks the file helpers take where a file system lacks a feature, forced on by tests
// so that each fallback also runs on an ordinary file system. The programs never set them.
//
//   ForcedFileSystemFallbacks().NoUnnamedTempFiles = true;   // as on a file system without
//                                                           // unnamed temporary files

struct TFileSystemFallbacks {
    // Saves write a named temporary file beside the target instead of an unnamed one.
    bool NoUnnamedTempFiles = false;
    // Hard links are refused, as on FAT and some network and FUSE file systems.
    bool NoHardLinks = false;
    // A rename cannot be told to refuse an existing name.
    bool NoNoReplaceRename = false;
};

TFileSystemFallbacks& ForcedFileSystemFallbacks();

/*
 * Keeps one set of switches for the whole process, built on the first call and returned by
 * reference so that later callers see changes.
 */
#include "platform/FileSystemFallbacks.h"

TFileSystemFallbacks& ForcedFileSystemFallbacks() {
    static TFileSystemFallbacks fallbacks;
    return fallbacks;
}

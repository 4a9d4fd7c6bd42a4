#pragma once
// TPodFile: one PBDF file as the window and the CLI open it: its content loaded (decoded, every
// block's checksum checked), its kind row looked up by the name's extension, and the texture
// pages found by the scan. The file report (FileReport.h) is written from Stream and Info.
//
//   TPodFile file;
//   OpenPodFile("city.bl4", file);   // LoadPodFile, then ScanPodFile
//
// A caller that shows the report before the scan, and keeps it when the scan fails (the
// window), calls the two steps itself.

#include <memory>
#include <optional>
#include <string>

#include "pbdf/BytePairFinder.h"
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodFileInfo.h"
#include "textures/PodTextures.h"

struct TPodFile {
    std::string Name; // as given to LoadPodFile
    TPodBdfStream Stream;
    TPodFileInfo Info;
    // Set when the loaded file does not look like the kind its extension names (KindCheck.h):
    // shown after the report, nothing refused for it.
    std::optional<std::string> KindWarning;
    TPodTextures Textures;
};

// Empties file, then loads fileName into it, looks up its kind row and checks that the file
// looks like that kind; the content takes the memory file already holds when it fits. Raises
// the loader's errors (the file cannot be opened, a checksum error, a file too large); file is
// then empty but for Name.
// With candidates, the marker candidates of the content are found as it is decoded (candidates
// is reset first), for the scan that follows at once (an index of many files).
void LoadPodFile(const std::string& fileName, TPodFile& file,
                 TBytePairFinder* candidates = nullptr);

// Finds the texture pages of the loaded content (after any textures already listed). Raises the
// scan's errors; the textures found before the error stay. candidates, where given, are those
// the load found in this very content, unchanged since.
void ScanPodFile(TPodFile& file, const TBytePairFinder* candidates = nullptr);

// A finder of the scan's marker candidates for LoadPodFile, where the processor decodes and
// finds them in one pass (AVX-512); else null, and the scan searches as it goes.
std::unique_ptr<TBytePairFinder> CandidateFinderForLoads();

// LoadPodFile, then ScanPodFile.
void OpenPodFile(const std::string& fileName, TPodFile& file);

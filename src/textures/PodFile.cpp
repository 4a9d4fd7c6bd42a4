#include "textures/PodFile.h"

#include "pbdf/KindCheck.h"
#include "platform/FileUtils.h"

void LoadPodFile(const std::string& fileName, TPodFile& file) {
    file.Name = fileName;
    file.Textures.clear();
    file.Info = TPodFileInfo{};
    file.KindWarning.reset();
    // The content is replaced in the memory the stream holds (a folder's files are loaded one
    // after the other through one file); a file that cannot be loaded leaves it empty.
    file.Stream.XorKey = 0;
    file.Stream.BlockLength = 0;
    try {
        file.Stream.LoadFromFile(fileName);
    } catch (...) {
        file.Stream.Reset();
        throw;
    }
    file.Info = GetPodFileInfo(fileName);
    file.KindWarning = KindMismatchWarning(ExtractFileName(fileName), file.Stream, file.Info,
                                           CheckFirstBlock(file.Stream, file.Info));
}

void ScanPodFile(TPodFile& file) {
    ScanTextures(file.Stream.Memory(), file.Stream.Size(), file.Info.Typ, file.Info.Ver,
                 file.Textures);
}

void OpenPodFile(const std::string& fileName, TPodFile& file) {
    LoadPodFile(fileName, file);
    ScanPodFile(file);
}

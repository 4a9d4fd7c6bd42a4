#include "textures/PodFile.h"

#include "pbdf/KindCheck.h"
#include "platform/FileUtils.h"

void LoadPodFile(const std::string& fileName, TPodFile& file) {
    file.Name = fileName;
    file.Textures.clear();
    file.Info = TPodFileInfo{};
    file.Stream.Reset();
    file.KindWarning.reset();
    file.Stream.LoadFromFile(fileName);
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

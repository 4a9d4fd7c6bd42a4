#include "textures/PodFile.h"

void LoadPodFile(const std::string& fileName, TPodFile& file) {
    file.Name = fileName;
    file.Textures.clear();
    file.Info = TPodFileInfo{};
    file.Stream.Reset();
    file.Stream.LoadFromFile(fileName);
    file.Info = GetPodFileInfo(fileName);
}

void ScanPodFile(TPodFile& file) {
    ScanTextures(file.Stream.Memory(), file.Stream.Size(), file.Info.Typ, file.Info.Ver,
                 file.Textures);
}

void OpenPodFile(const std::string& fileName, TPodFile& file) {
    LoadPodFile(fileName, file);
    ScanPodFile(file);
}

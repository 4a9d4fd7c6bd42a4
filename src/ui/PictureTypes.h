#pragma once
// The file types of the picture dialogs (Import, Export): one entry per image format, in the
// order of the image format table ("TARGA Image (*.tga)|*.tga|Windows Bitmap (*.bmp)|*.bmp|
// PNG Image (*.png)|*.png"). The format of a command is the one of the entry chosen in its
// dialog, never the one the file's extension suggests.

#include <QString>

#include "imaging/ImageFormat.h"

class TFileDialog;

// The dialogs' filter.
QString PictureFilter();
// The format of the entry chosen in dialog (its first entry, TGA, before any is chosen).
TImageFormat PictureFormat(const TFileDialog& dialog);
// The extension of that format, without the dot ("tga").
QString DefaultPictureExt(const TFileDialog& dialog);

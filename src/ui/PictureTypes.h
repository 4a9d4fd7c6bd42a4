#pragma once
// The file types of the picture dialogs (Import, Export): one entry per image format, in the
// order of the image format table ("TARGA Image (*.tga)|*.tga|Windows Bitmap (*.bmp)|*.bmp|
// PNG Image (*.png)|*.png"); the Import dialog lists every picture first ("All images"), as it
// reads a file in the format of its content whatever entry is chosen. The format Export writes
// is the one of the entry chosen in its dialog, never the one the file's extension suggests.
//
// A texture's picture is named after the texture and its format ("city.bl4.12.tga"), the
// name the batch commands read and write: the dialogs propose it with its extension, so that a
// change of type changes only the extension and never takes the texture's index for one.

#include <QString>

#include <optional>

#include "imaging/ImageFormat.h"

class TFileDialog;

// The Export dialog's filter.
QString PictureFilter();
// The Import dialog's filter: "All images (*.tga *.bmp *.png)" first, then PictureFilter's.
QString ImportPictureFilter();
// The format of the entry chosen in dialog (its first entry before any is chosen), or none
// for an entry of several formats.
std::optional<TImageFormat> ChosenPictureFormat(const TFileDialog& dialog);
// The format of the entry chosen in dialog, TGA for an entry of several formats.
TImageFormat PictureFormat(const TFileDialog& dialog);
// The extension of that format, without the dot ("tga").
QString DefaultPictureExt(const TFileDialog& dialog);
// name with format's extension: the picture extension it ends with (in any case) replaced, or
// the extension added ("city.bl4.1" -> "city.bl4.1.bmp", "city.bl4.1.tga" -> "city.bl4.1.bmp").
QString WithPictureExtension(const QString& name, TImageFormat format);
// The picture of texture (its name, "city.bl4.1") that the Import dialog proposes in folder:
// the one of these that exists, in the order of preferred, TGA, BMP, PNG; else texture with
// preferred's extension.
QString ProposedPictureName(const QString& folder, const QString& texture, TImageFormat preferred);

#pragma once
// How the window's picture dialogs (Import, Export) start: on the texture's picture, named
// with its extension ("city.bl4.12.tga", Import proposing the one already in the folder), in
// the folder and on the type entry of the last confirmed use, also from an earlier run. A type
// chosen in the Export dialog changes only the proposed name's extension.

#include <QString>

class QSettings;
class TFileDialog;

// The folder and type entry dialog's last confirmed use kept in the settings (when its folder
// still exists).
void RestorePictureDialog(TFileDialog& dialog);
// Keeps dialog's folder (the chosen file's) and type entry, after the user confirmed a file.
void RememberPictureDialog(TFileDialog& dialog);
// folder (the file just opened) for dialog unless it starts in a folder of its own use, as
// settings keep it (the command's own, so that one Open reads the settings file once).
void OfferFolder(TFileDialog& dialog, const QString& folder, const QSettings& settings);
// Proposes the picture of texture (its name, "city.bl4.12") in dialog, before it shows.
void ProposePicture(TFileDialog& dialog, const QString& texture);
// The type entry chosen while dialog shows: its extension for names typed without one, and
// for Export the proposed name's extension.
void FollowPictureType(TFileDialog& dialog);

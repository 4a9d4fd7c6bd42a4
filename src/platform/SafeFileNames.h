#pragma once
// File names made from names found in a file's content (rectangle names), which come from
// anyone: before such a name touches the file system it is made into one plain file name that
// every system the program runs on takes as it is, inside the folder the user chose.
//
//   TSafeFileNames names;
//   names.Claim("city.bl4.regions.json");
//   const std::string file = names.Add(rect.NameText(), "tga");   // "lane_a.tga", "Lane_A-2.tga"
//
// The rule (SafeFileName), on the name's bytes read as Latin-1 (the game's character set):
// - folder separators (/ and \), the colon of a drive or stream, the other characters Windows
//   forbids in a name (< > " | ? *) and control bytes (0x00-0x1F, 0x7F-0x9F) become '_';
// - a run of dots becomes one dot, so no ".." is left; leading and trailing dots and spaces are
//   dropped (Windows drops trailing ones itself, a leading dot hides a file);
// - a name whose part before the first dot is one Windows reserves for a device (CON, PRN, AUX,
//   NUL, COM1-COM9, LPT1-LPT9, also with the digits ¹ ² ³, in any case) gets '_' after that part
//   ("con.tga" -> "con_.tga");
// - an empty result is "_";
// - the result is UTF-8 (each byte above 0x7F as the Latin-1 character it stands for) of at most
//   MaxSafeFileNameBytes bytes, cut between characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

inline constexpr size_t MaxSafeFileNameBytes = 120;

// The name (Latin-1 bytes) made safe by the rule above, as UTF-8.
std::string SafeFileName(std::string_view latin1Name);

// Whether utf8Name is a name the rule gives: of Latin-1 characters only, and unchanged when the
// rule is applied to them. What a list of file names from elsewhere (a manifest) is held to.
bool IsSafeFileName(std::string_view utf8Name);

// Safe file names for the files of one folder, each unlike every other in more than case (the
// file systems of Windows and macOS do not tell case apart): a name already given, in any case,
// gets the first free suffix of -2, -3, ... before its extension.
class TSafeFileNames {
public:
    // The safe name of stem (Latin-1 bytes) with the extension (ASCII, without its dot), made
    // unique as said above.
    std::string Add(std::string_view latin1Stem, std::string_view extension);
    // Takes a name (UTF-8) out of those Add may give, such as a file the folder holds besides.
    // False, taking nothing, when the name was given or taken before in any case, or is not of
    // Latin-1 characters.
    bool Claim(std::string_view utf8Name);

private:
    bool Taken(const std::string& latin1Name) const;

    std::unordered_set<std::string> folded_; // the names given, Latin-1 and folded to lower case
};

#pragma once
// UTF-8 inside the program, UTF-16 at the Windows calls: the conversions, and file names in the
// form CreateFileW and its kin take at any length. Used by the Windows branch of the platform
// layer only.

#include <string>
#include <string_view>

// The UTF-16 text of utf8; "" when utf8 is not valid UTF-8 (a name nothing can open).
std::wstring Utf8ToWide(std::string_view utf8);
// The UTF-8 text of wide; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// A file name for the W calls. Names of 248 characters or more are made absolute and given the
// \\?\ prefix, without which Windows refuses names past 260 characters.
std::wstring WidePath(const std::string& utf8);
// The same name made absolute, for calls that need it whatever its length (wine's ReplaceFileW
// fails on relative names).
std::wstring FullWidePath(const std::string& utf8);

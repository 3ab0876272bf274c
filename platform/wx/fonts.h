// The fonts and glyphs the windows draw with. The program names Windows faces: "Courier New"
// (editor text) falls back to the system's monospace font and "MS Sans Serif" to the default GUI
// font when the face is not installed. Program text is bytes: a line is shown as UTF-8 where it is
// valid, else as code page 1252's Latin-1 part, with the two glyphs the windows draw from the upper
// half of 1252 (0xBB and 0x95) mapped to U+00BB and U+2022.
#pragma once
#include <string>
#include <wx/font.h>
#include <wx/string.h>

namespace platform {

wxFont MakeNamedFont(const std::string& strFaceName, int nPoints);
wxString DecodeLineForDisplay(const char* pszText, int nLength);

} // namespace platform

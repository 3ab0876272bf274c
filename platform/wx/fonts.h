// The fonts the dialogs' text fields draw with. The program names Windows faces: "Courier New"
// falls back to the system's monospace font and "MS Sans Serif" to the default GUI font when the
// face is not installed.
#pragma once
#include <string>
#include <wx/font.h>

namespace platform {

wxFont MakeNamedFont(const std::string& strFaceName, int nPoints);

} // namespace platform

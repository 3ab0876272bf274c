/*
 * Turns a face name and a point size into a font: the named face if installed, else the GUI font
 * for "MS Sans Serif" or an empty name, else a teletype one.
 */
#include "platform/wx/fonts.h"

#include <wx/fontenum.h>
#include <wx/settings.h>

namespace platform {

wxFont MakeNamedFont(const std::string& strFaceName, int nPoints) {
    // Zero or a negative size means the toolkit's normal size.
    if (nPoints <= 0)
        nPoints = wxNORMAL_FONT->GetPointSize();
    wxString face = wxString::FromUTF8(strFaceName);
    if (!face.empty() && wxFontEnumerator::IsValidFacename(face))
        return wxFont(wxFontInfo(nPoints).FaceName(face));
    if (face.CmpNoCase("MS Sans Serif") == 0 || face.empty()) {
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetPointSize(nPoints);
        return font;
    }
    return wxFont(wxFontInfo(nPoints).Family(wxFONTFAMILY_TELETYPE));
}

} // namespace platform

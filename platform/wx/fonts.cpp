#include "platform/wx/fonts.h"

#include <wx/fontenum.h>
#include <wx/settings.h>

namespace platform {

wxFont MakeNamedFont(const std::string& strFaceName, int nPoints) {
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

wxString DecodeLineForDisplay(const char* pszText, int nLength) {
    if (!pszText || nLength <= 0)
        return wxString();
    wxString text = wxString::FromUTF8(pszText, size_t(nLength));
    if (!text.empty())
        return text;
    text.reserve(size_t(nLength));
    for (int i = 0; i < nLength; ++i) {
        unsigned char c = static_cast<unsigned char>(pszText[i]);
        if (c == 0x95)
            text += wxUniChar(0x2022);
        else
            text += wxUniChar(c);
    }
    return text;
}

} // namespace platform

/*
 * Fills a text control with the caret at its start, and sets its font and colour for the text it
 * holds and the text added later.
 */
#include "platform/wx/rich_edit.h"

#include "platform/wx/fonts.h"

#include <wx/textctrl.h>

void SetRichEditTextAtStart(wxTextCtrl* pControl, const std::string& strText) {
    pControl->SetValue(wxString::FromUTF8(strText));
    pControl->SetSelection(0, 0);
    pControl->SetInsertionPoint(0);
}

void SetRichEditDefaultFont(wxTextCtrl* pControl, const std::string& strFaceName, uint32_t nColour, int nPoints) {
    // Red is the low byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
    wxColour colour(nColour & 0xFF, (nColour >> 8) & 0xFF, (nColour >> 16) & 0xFF);
    wxFont font = pControl->GetFont();
    if (!strFaceName.empty())
        font = platform::MakeNamedFont(strFaceName.substr(0, 31), nPoints);
    else
        font.SetPointSize(nPoints);
    pControl->SetFont(font);
    wxTextAttr attr(colour, wxNullColour, font);
    pControl->SetDefaultStyle(attr);
    // The default style reaches only text added later.
    pControl->SetStyle(0, pControl->GetLastPosition(), attr);
    pControl->SetSelection(0, 0);
}

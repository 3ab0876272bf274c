// The output panes' rich text controls: their text set with the caret at the start, and their
// default font and colour.
#pragma once
#include <cstdint>
#include <string>

class wxTextCtrl;

void SetRichEditTextAtStart(wxTextCtrl* pControl, const std::string& strText);
// An empty face name keeps the control's own face and changes only its size and colour.
// nColour is 0x00BBGGRR.
void SetRichEditDefaultFont(wxTextCtrl* pControl, const std::string& strFaceName, uint32_t nColour, int nPoints);

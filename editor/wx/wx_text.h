// How the editor's windows show the document's bytes and the palette's colours: a text is UTF-8
// where valid, else Latin-1; a colour is 0x00BBGGRR.
#pragma once
#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

inline wxString FromUtf8OrLatin1(const std::string& strText) {
    wxString s = wxString::FromUTF8(strText.data(), strText.size());
    if (s.empty() && !strText.empty())
        s = wxString(strText.data(), wxConvISO8859_1, strText.size());
    return s;
}

inline wxColour ToColour(uint32_t n) {
    return wxColour((unsigned char)(n & 0xFF), (unsigned char)((n >> 8) & 0xFF),
                    (unsigned char)((n >> 16) & 0xFF));
}

// Small shared controls: a static text that opens a link when clicked (CStaticLink) and a
// static that shows a picture (CPictureCtrl). A link opens only web addresses (http, https) and
// files, through the desktop's opener; anything else is not a link.
#pragma once
#include <string>
#include <wx/bitmap.h>
#include <wx/stattext.h>

enum class ELinkTarget { None, Web, File };
// What a target names: a web address, a file (a "file://" address or an existing path), or nothing openable.
ELinkTarget ClassifyLinkTarget(const std::string& strTarget);
// Opens a target through the desktop; false when it is not openable or the opener failed.
bool OpenLinkTarget(const std::string& strTarget);
// Tests put their own opener in place (null: the desktop's).
void SetLinkOpenerForTests(bool (*pfnOpen)(const std::string& strTarget, ELinkTarget eKind));

class CStaticLink : public wxStaticText {
  public:
    CStaticLink(wxWindow* pParent, wxWindowID nId, const wxString& text, const std::string& strLink = "");
    // A click: the link, else the text shown; when neither opens, one beep and the control
    // becomes a plain static.
    void Click();

    std::string m_link;
    wxColour m_color;
    bool m_bNoLink = false;

  private:
    void ShowState();
};

class CPictureCtrl : public wxWindow {
  public:
    CPictureCtrl(wxWindow* pParent, wxWindowID nId, const wxSize& size = wxDefaultSize);
    // Bitmaps, PNG and JPEG pictures; false (and no picture) when the file cannot be read.
    bool LoadFromFile(const std::string& strPath);
    bool SetImage(const std::string& strPath);
    // The picture's size in pixels; 0 x 0 without one.
    wxSize GetImageSize() const;

  private:
    void OnPaint();
    wxBitmap m_picture;
};

/*
 * Turns a string into a link that can be opened, and provides two small controls. A click on the
 * static text goes through OpenLinkTarget, which classifies the string and hands it to the desktop
 * or to an installed opener; a click that fails tries the label next and then retires the link.
 * The picture control loads its bitmap first and draws it later, from the paint event.
 */
#include "app/dialogs/wx/static_link.h"

#include <cctype>
#include <filesystem>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

bool (*g_pfnOpenLink)(const std::string&, ELinkTarget) = nullptr;

bool StartsWith(const std::string& s, const char* pszPrefix) {
    size_t n = std::char_traits<char>::length(pszPrefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != pszPrefix[i])
            return false;
    return true;
}

bool DesktopOpen(const std::string& strTarget, ELinkTarget eKind) {
    if (eKind == ELinkTarget::Web)
        return wxLaunchDefaultBrowser(wxString::FromUTF8(strTarget));
    std::string strPath = StartsWith(strTarget, "file://") ? strTarget.substr(7) : strTarget;
    return wxLaunchDefaultApplication(wxString::FromUTF8(strPath));
}

} // namespace

ELinkTarget ClassifyLinkTarget(const std::string& strTarget) {
    if (strTarget.empty() || strTarget.find_first_of("\r\n") != std::string::npos)
        return ELinkTarget::None;
    if (StartsWith(strTarget, "http://") || StartsWith(strTarget, "https://"))
        return strTarget.size() > (StartsWith(strTarget, "https://") ? 8u : 7u) ? ELinkTarget::Web
                                                                                : ELinkTarget::None;
    std::string strPath = StartsWith(strTarget, "file://") ? strTarget.substr(7) : strTarget;
    std::error_code ec;
    // Only absolute paths count. The error_code overload turns a failed lookup into "does not
    // exist" instead of an exception.
    if (!strPath.empty() && strPath[0] == '/' && std::filesystem::exists(strPath, ec))
        return ELinkTarget::File;
    return ELinkTarget::None;
}

bool OpenLinkTarget(const std::string& strTarget) {
    ELinkTarget eKind = ClassifyLinkTarget(strTarget);
    if (eKind == ELinkTarget::None)
        return false;
    return g_pfnOpenLink ? g_pfnOpenLink(strTarget, eKind) : DesktopOpen(strTarget, eKind);
}

void SetLinkOpenerForTests(bool (*pfnOpen)(const std::string&, ELinkTarget)) {
    g_pfnOpenLink = pfnOpen;
}

CStaticLink::CStaticLink(wxWindow* pParent, wxWindowID nId, const wxString& text, const std::string& strLink)
    : wxStaticText(pParent, nId, text), m_link(strLink), m_color(0, 0, 255) {
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Click(); });
    ShowState();
}

void CStaticLink::Click() {
    if (m_bNoLink)
        return;
    bool bOpened = OpenLinkTarget(m_link);
    if (!bOpened) {
        // The label replaces m_link for good, so later clicks try it first.
        m_link = GetLabel().utf8_string();
        bOpened = OpenLinkTarget(m_link);
    }
    if (bOpened) {
        m_color = wxColour(128, 0, 128);
    } else {
        wxBell();
        m_bNoLink = true;
    }
    ShowState();
}

void CStaticLink::ShowState() {
    wxFont font = GetFont();
    font.SetUnderlined(!m_bNoLink);
    SetFont(font);
    SetForegroundColour(m_bNoLink ? wxNullColour : m_color);
    SetCursor(m_bNoLink ? wxNullCursor : wxCursor(wxCURSOR_HAND));
    Refresh();
}

CPictureCtrl::CPictureCtrl(wxWindow* pParent, wxWindowID nId, const wxSize& size)
    : wxWindow(pParent, nId, wxDefaultPosition, size) {
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
}

bool CPictureCtrl::LoadFromFile(const std::string& strPath) {
    // The PNG handler stands for the whole set: when it is found, the handlers count as
    // registered.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Dropped before the checks, so a failed load leaves no old picture behind.
    m_picture = wxBitmap();
    wxImage image;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(strPath, ec))
        return false;
    wxLogNull quiet; // an unreadable picture is reported by the result, not by a log window
    if (!image.LoadFile(wxString::FromUTF8(strPath)))
        return false;
    m_picture = wxBitmap(image);
    return m_picture.IsOk();
}

bool CPictureCtrl::SetImage(const std::string& strPath) {
    // Refresh only marks the control for painting, so the later paint event sees the newly loaded
    // picture, or none.
    Refresh();
    return LoadFromFile(strPath);
}

wxSize CPictureCtrl::GetImageSize() const {
    return m_picture.IsOk() ? m_picture.GetSize() : wxSize(0, 0);
}

void CPictureCtrl::OnPaint() {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The picture sits at the top-left corner at its own size, clipped to the control.
    if (m_picture.IsOk())
        dc.DrawBitmap(m_picture, 0, 0, true);
}

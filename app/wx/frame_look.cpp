/*
 * Turns the choice of a visual style, from a list entry or a menu command, into a FrameLook, and
 * that into the colours and art of the docking manager and the document tabs. ApplyFrameLook
 * installs new art objects; ApplyFrameTabOptions then recolours the art it finds, so it has to run
 * second, and again after every change of look. Both take their colours from ColoursOfLook and
 * accept a null notebook. Neither calls the manager's Update, which is left to the caller. The
 * reduction of images to low colour stands apart from the looks.
 */
#include "app/wx/frame_look.h"

#include <algorithm>
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/image.h>
#include <wx/settings.h>

bool FrameLookForListEntry(int nLook, int nStyle, bool bRounded, FrameLook& look) {
    // The table, not the numeric value of the enum, ties a list index to a look, so its order must
    // follow the list.
    static const EVisualManager kByEntry[] = {EVisualManager::Base,       EVisualManager::OfficeXP,
                                              EVisualManager::Office2003, EVisualManager::VS2005,
                                              EVisualManager::WindowsXP,  EVisualManager::Office2007};
    if (nLook < 0 || nLook > 5)
        return false;
    // Starting from a fresh FrameLook keeps old values of the caller's object out of the result.
    // An index out of range returns before this and leaves the object untouched. Entry 5 with
    // style 2 and bRounded true gives Office 2007, style 2, no rounded tabs; entry 3 with the same
    // arguments gives style 0 and rounded tabs.
    look = FrameLook();
    look.eManager = kByEntry[nLook];
    look.bRoundedTabs = nLook == 3 && bRounded;
    // A style outside the list leaves the Office 2007 look in its first style.
    look.nOffice2007Style = nLook == 5 && nStyle >= 0 && nStyle <= 3 ? nStyle : 0;
    look.bSmartDocking = nLook >= 2;
    return true;
}

bool FrameLookForCommand(int nCommand, bool bRounded, FrameLook& look) {
    struct Row {
        int nCommand;
        EVisualManager eManager;
        int nStyle;
    };
    // The Office 2007 styles do not follow the command numbers: 278 is style 0, 280 is 1, 281 is 2
    // and 279 is 3. That is why the style is stored in the row and not computed from the command.
    static const Row kRows[] = {
        {273, EVisualManager::Base, 0},       {274, EVisualManager::OfficeXP, 0},
        {275, EVisualManager::WindowsXP, 0},  {276, EVisualManager::Office2003, 0},
        {277, EVisualManager::VS2005, 0},     {278, EVisualManager::Office2007, 0},
        {280, EVisualManager::Office2007, 1}, {281, EVisualManager::Office2007, 2},
        {279, EVisualManager::Office2007, 3},
    };
    for (const Row& row : kRows)
        if (row.nCommand == nCommand) {
            look = FrameLook();
            look.eManager = row.eManager;
            look.nOffice2007Style = row.nStyle;
            look.bRoundedTabs = row.eManager == EVisualManager::VS2005 && bRounded;
            look.bSmartDocking = nCommand >= 276;
            return true;
        }
    return false;
}

// The braces fill FrameLookColours by position: background, then caption, gradient and text for
// the active pane, the same three for inactive ones, and last the gradient type. Reordering the
// fields of the struct would silently swap colours here. System colours are read at the time of
// the call, so a result kept across a change of the system theme goes stale.
FrameLookColours ColoursOfLook(const FrameLook& look) {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    switch (look.eManager) {
    case EVisualManager::Base:
        return {face,
                {10, 36, 106},
                {10, 36, 106},
                *wxWHITE,
                {128, 128, 128},
                {128, 128, 128},
                {212, 208, 200},
                wxAUI_GRADIENT_NONE};
    case EVisualManager::OfficeXP:
        return {{219, 216, 209}, {182, 189, 210}, {182, 189, 210}, *wxBLACK,
                {212, 208, 200}, {212, 208, 200}, *wxBLACK,        wxAUI_GRADIENT_NONE};
    case EVisualManager::Office2003:
        return {{196, 218, 250}, {89, 135, 214},  {3, 56, 147}, *wxWHITE,
                {227, 239, 255}, {158, 190, 245}, {0, 45, 150}, wxAUI_GRADIENT_HORIZONTAL};
    case EVisualManager::WindowsXP:
        return {face,
                wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION),
                wxSystemSettings::GetColour(wxSYS_COLOUR_GRADIENTACTIVECAPTION),
                wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT),
                wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION),
                wxSystemSettings::GetColour(wxSYS_COLOUR_GRADIENTINACTIVECAPTION),
                wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT),
                wxAUI_GRADIENT_VERTICAL};
    case EVisualManager::Office2007:
        switch (look.nOffice2007Style) {
        case 1: // black
            return {{83, 83, 83},    {255, 213, 77}, {255, 172, 66},  *wxBLACK,
                    {110, 110, 110}, {60, 60, 60},   {235, 235, 235}, wxAUI_GRADIENT_VERTICAL};
        case 2: // aqua
            return {{208, 222, 232}, {140, 200, 230}, {60, 150, 200}, *wxBLACK,
                    {225, 235, 242}, {180, 202, 218}, {30, 60, 90},   wxAUI_GRADIENT_VERTICAL};
        case 3: // silver
            return {{221, 224, 227}, {255, 224, 140}, {255, 190, 90}, *wxBLACK,
                    {235, 237, 240}, {190, 196, 204}, {60, 60, 70},   wxAUI_GRADIENT_VERTICAL};
        // Style 0 and any value outside 1 to 3 end here, so every style has colours.
        default: // blue
            return {{191, 219, 255}, {255, 224, 140}, {255, 190, 90}, *wxBLACK,
                    {220, 235, 255}, {141, 178, 227}, {21, 66, 139},  wxAUI_GRADIENT_VERTICAL};
        }
    case EVisualManager::VS2005:
        // Leaves the switch for the code below it; the other looks have returned by now.
        break;
    }
    // Visual Studio 2005: the docking manager's own colours; the rounded tabs shade the captions.
    wxAuiDefaultDockArt art;
    auto Colour = [&](int nID) { return art.GetColour(nID); };
    return {Colour(wxAUI_DOCKART_BACKGROUND_COLOUR),
            Colour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR),
            Colour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR),
            Colour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR),
            Colour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR),
            Colour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR),
            Colour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR),
            look.bRoundedTabs ? int(wxAUI_GRADIENT_VERTICAL) : int(wxAUI_GRADIENT_NONE)};
}

namespace {
// The stock dock art with the look's colours, set all at once: each SetColour of the stock art
// draws its caption buttons again, seven times over for one look.
class CFrameDockArt : public wxAuiDefaultDockArt {
  public:
    // The base constructor has already set up the stock art, so whatever is not assigned here,
    // such as sizes and fonts, keeps its stock value.
    explicit CFrameDockArt(const FrameLookColours& colours) {
        m_backgroundBrush.SetColour(colours.background);
        m_activeCaptionColour = colours.activeCaption;
        m_activeCaptionGradientColour = colours.activeGradient;
        m_activeCaptionTextColour = colours.activeText;
        m_inactiveCaptionColour = colours.inactiveCaption;
        m_inactiveCaptionGradientColour = colours.inactiveGradient;
        m_inactiveCaptionTextColour = colours.inactiveText;
        m_gradientType = colours.nGradient;
        // Must stay last: the caption buttons are drawn in the caption text colours, and an
        // earlier call would draw them in the stock ones.
        InitBitmaps();
    }
};
} // namespace

void ApplyFrameLook(const FrameLook& look, wxAuiManager& manager, wxAuiNotebook* pNotebook) {
    // The manager takes ownership of the new art and deletes the old one, so pointers to the
    // earlier art are invalid after this line, and colours set on it are lost.
    manager.SetArtProvider(new CFrameDockArt(ColoursOfLook(look)));
    // The two oldest looks show an outline while a pane is dragged; the others the smart hint.
    unsigned nFlags =
        manager.GetFlags() &
        ~unsigned(wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_VENETIAN_BLINDS_HINT | wxAUI_MGR_RECTANGLE_HINT);
    manager.SetFlags(nFlags | (look.bSmartDocking ? wxAUI_MGR_TRANSPARENT_HINT : wxAUI_MGR_RECTANGLE_HINT));
    if (!pNotebook)
        return;
    const bool bFlat = look.eManager == EVisualManager::Base || look.eManager == EVisualManager::OfficeXP;
    // The notebook owns its tab art as well, and the new object starts with default colours until
    // ApplyFrameTabOptions sets them.
    if (bFlat)
        pNotebook->SetArtProvider(new wxAuiSimpleTabArt());
    else
        pNotebook->SetArtProvider(new wxAuiGenericTabArt());
}

void ApplyFrameTabOptions(const FrameLook& look, const FrameTabOptions& options, wxAuiManager& manager,
                          wxAuiNotebook* pNotebook) {
    const FrameLookColours colours = ColoursOfLook(look);
    // When the option is off nothing is put back here; the captions regain their own colours only
    // from the new dock art of ApplyFrameLook. When it is on, the two gradient ends are swapped
    // against the active caption: in Office 2003 the active one runs from (89, 135, 214) to (3,
    // 56, 147) and the others run the opposite way, so they can still be told apart.
    if (options.bDockTabColors) {
        // The captions of the panes not in use take the look's highlight.
        manager.GetArtProvider()->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, colours.activeGradient);
        manager.GetArtProvider()->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR,
                                            colours.activeCaption);
        manager.GetArtProvider()->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, colours.activeText);
    }
    if (!pNotebook)
        return;
    if (wxAuiTabArt* pTabArt = pNotebook->GetArtProvider()) {
        pTabArt->SetColour(colours.background);
        pTabArt->SetActiveColour(options.bOneNoteTabs ? colours.activeCaption
                                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    }
    // The three close-button bits go first so that exactly one of the two placements is set below;
    // otherwise switching the option would leave both buttons on.
    long nStyle = pNotebook->GetWindowStyleFlag() &
                  ~long(wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_CLOSE_ON_ALL_TABS);
    pNotebook->SetWindowStyleFlag(
        nStyle | (options.bCloseOnActiveTab ? wxAUI_NB_CLOSE_ON_ACTIVE_TAB : wxAUI_NB_CLOSE_BUTTON));
}

wxBitmap ReduceToLowColour(const wxBitmap& bitmap) {
    // An invalid bitmap has no pixels to convert and is handed back as it came.
    if (!bitmap.IsOk())
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    unsigned char* pData = image.GetData();
    // Three bytes per pixel. The casts come before the multiplication so that it is done in size_t
    // and not in int.
    const size_t nBytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    // The limits are 64 and 192: 63 becomes 0, 64 and 191 become 128, and 192 becomes 255.
    auto Level = [](unsigned char c) -> unsigned char { return c < 64 ? 0 : c < 192 ? 128 : 255; };
    for (size_t i = 0; i + 2 < nBytes; i += 3) {
        unsigned char* p = pData + i;
        const int nLow = std::min({p[0], p[1], p[2]}), nHigh = std::max({p[0], p[1], p[2]});
        // A pixel is a pale grey when its channels lie less than 24 apart and all are within 160
        // to 239. So (200, 210, 205) becomes 192 throughout, where Level would have made it white
        // and lost it on a white ground. (240, 240, 240) fails the test and turns white, and (150,
        // 150, 150) turns 128.
        if (nHigh - nLow < 24 && nLow >= 160 && nHigh < 240) {
            p[0] = p[1] = p[2] = 192; // the palette's light grey keeps pale outlines visible
            continue;
        }
        for (int c = 0; c < 3; ++c)
            p[c] = Level(p[c]);
    }
    if (image.HasAlpha()) {
        // A display without alpha blending: a pixel is drawn or not.
        unsigned char* pAlpha = image.GetAlpha();
        // Alpha has one byte per pixel, hence nBytes / 3. Any value above 0 becomes 255, so even a
        // faint pixel with alpha 1 is drawn in full.
        for (size_t i = 0; i < nBytes / 3; ++i)
            pAlpha[i] = pAlpha[i] == 0 ? 0 : 255;
    }
    return wxBitmap(image);
}

wxBitmap ImageForColourDepth(const wxBitmap& bitmap, bool bHiColour) {
    return bHiColour ? bitmap : ReduceToLowColour(bitmap);
}

// How a visual style shows on the main frame: each of the looks maps onto the art that the docking
// manager and the document tabs offer (tab art, caption colours and gradients, the docking hint),
// and the toolbar and pane images come in high or low colour.
#pragma once
#include <wx/bitmap.h>
#include <wx/colour.h>

class wxAuiManager;
class wxAuiNotebook;

enum class EVisualManager { Base, OfficeXP, Office2003, VS2005, WindowsXP, Office2007 };

struct FrameLook {
    EVisualManager eManager = EVisualManager::VS2005;
    int nOffice2007Style = 0;  // 0 blue, 1 black, 2 aqua, 3 silver
    bool bRoundedTabs = false; // the 3-D rounded tabs of the Visual Studio 2005 look
    bool bSmartDocking = true;
};

// The look of an Application Look list entry (0 to 5); false for any other index.
bool FrameLookForListEntry(int nLook, int nStyle, bool bRounded, FrameLook& look);
// The look of a command 273-281; false outside them.
bool FrameLookForCommand(int nCommand, bool bRounded, FrameLook& look);

// The colours a look paints its pane captions and tabs with.
struct FrameLookColours {
    wxColour background, activeCaption, activeGradient, activeText, inactiveCaption, inactiveGradient,
        inactiveText;
    int nGradient; // wxAUI_GRADIENT_*
};
FrameLookColours ColoursOfLook(const FrameLook& look);

// Dock art, document tab art and docking hint of the look on the manager and the notebook.
void ApplyFrameLook(const FrameLook& look, wxAuiManager& manager, wxAuiNotebook* pNotebook);

// The tab options of the Application Look dialog on the document tabs and pane captions.
struct FrameTabOptions {
    bool bOneNoteTabs = true;       // coloured document tabs
    bool bDockTabColors = false;    // coloured captions of the docking panes
    bool bCloseOnActiveTab = false; // the close button on the active tab, not right of the tabs
};
void ApplyFrameTabOptions(const FrameLook& look, const FrameTabOptions& options, wxAuiManager& manager,
                          wxAuiNotebook* pNotebook);

// An image as a display of 16 colours shows it: every channel to 0, 128 or 255, pale greys to the
// light grey 192.
wxBitmap ReduceToLowColour(const wxBitmap& bitmap);
// The image itself in high colour, else reduced.
wxBitmap ImageForColourDepth(const wxBitmap& bitmap, bool bHiColour);

/*
 * Moves the look values between the settings and the dialog, and from there to the frame. The
 * constructor copies the settings into m_values, the controls' values live there, and ApplyLook
 * writes them back and tells the registered target.
 */
#include "app/dialogs/app_look.h"

#include "core/settings.h"

namespace {
IAppLookTarget* g_pAppLookTarget = nullptr;
} // namespace

// Returns the former target so that a caller can put it back; null leaves no target, and a look is
// then only stored.
IAppLookTarget* SetAppLookTarget(IAppLookTarget* pTarget) {
    IAppLookTarget* pOld = g_pAppLookTarget;
    g_pAppLookTarget = pTarget;
    return pOld;
}

int AuiTabArtForLook(int nLook) {
    return nLook == 0 || nLook == 1 ? 1 : 0;
}

const std::vector<std::string>& CAppLookDlg::LookNames() {
    // The position in this list is the look number: entry 3 enables the rounded tabs and entry 5
    // the style list, so the order must stay.
    static const std::vector<std::string> names = {
        "Microsoft Visual Studio 97",   "Microsoft Visual Studio.NET 2003", "Microsoft Office 2003",
        "Microsoft Visual Studio 2005", "Microsoft Windows XP native look", "Microsoft Office 2007",
    };
    return names;
}

const std::vector<std::string>& CAppLookDlg::StyleNames() {
    static const std::vector<std::string> names = {"Luna - blue", "Obsidian - black", "Aqua", "Silver"};
    return names;
}

CAppLookDlg::CAppLookDlg() {
    const CVeltraSettingsData& s = theSettings;
    m_values.bShowAtStartup = s.ShowAppLookAtStartup;
    m_values.bOneNoteTabs = s.OneNoteTabs;
    m_values.bDockTabColors = s.DockTabColors;
    m_values.bRoundedTabs = s.RoundedTabs;
    m_values.bCustomTooltips = s.CustomTooltips;
    m_values.nLook = s.AppLookIndex;
    m_values.nStyle = s.AppStyle;
    m_values.bActiveTabCloseButton = s.ActiveTabCloseButton;
}

void CAppLookDlg::OnApply() {
    ApplyLook();
    m_strCancelText = "Close";
}

void CAppLookDlg::ApplyLook() {
    {
        // The guard covers only the writes; its block ends before the frame is called.
        CSettingsWriteGuard guard;
        CVeltraSettingsData& s = theSettings;
        s.ShowAppLookAtStartup = m_values.bShowAtStartup;
        s.OneNoteTabs = m_values.bOneNoteTabs;
        s.DockTabColors = m_values.bDockTabColors;
        s.RoundedTabs = m_values.bRoundedTabs;
        s.CustomTooltips = m_values.bCustomTooltips;
        s.AppLookIndex = m_values.nLook;
        s.AppStyle = m_values.nStyle;
        s.ActiveTabCloseButton = m_values.bActiveTabCloseButton;
    }
    if (g_pAppLookTarget)
        g_pAppLookTarget->ApplyLook(m_values);
}

#include "app/wx/menu_bar.h"

#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/source_file_list.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"

#include "app/wx/program_commands.h"

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {
constexpr int kRecentFileCommand = ID_FILE_MRU_FIRST;
constexpr int kDummyCommand = 33425;

bool HelpPageExists(const std::string& strPage) {
    return FileExists(GetProgramFolder() + strPage);
}

bool IsCheckCommand(int nCommand) {
    return theApp && theApp->QueryCommand(nCommand).bCheckable;
}

// One item as wx gets it: the recent-file list written out, the label as wx reads it, the item's
// kind. A popup's items are what a rebuild compares, so that a popup that would come out the same
// is kept (rebuilding one costs GTK far more than making its model).
struct BuiltMenuItem {
    MenuItem::eKind kind = MenuItem::String;
    std::string strLabel;
    int nCommand = 0;
    bool bCheck = false;
    std::vector<BuiltMenuItem> children;
    bool operator==(const BuiltMenuItem&) const = default;
};
using BuiltMenu = std::vector<BuiltMenuItem>;

void AppendRecentFiles(BuiltMenu& menu, const std::string& strText) {
    std::vector<std::string> files = theApp ? theApp->GetRecentFiles() : std::vector<std::string>{};
    if (files.empty()) {
        menu.push_back({MenuItem::String, strText, kRecentFileCommand, false, {}});
        return;
    }
    for (size_t i = 0; i < files.size() && i <= size_t(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST); ++i) {
        // The framework's numbering, with "&" in a path doubled so it stays a character.
        wxString strPath = wxString::FromUTF8(files[i]);
        strPath.Replace("&", "&&");
        menu.push_back({MenuItem::String,
                        wxString::Format("&%d %s", int(i + 1), strPath).utf8_string(),
                        kRecentFileCommand + int(i),
                        false,
                        {}});
    }
}

// The keys the source view takes itself (editor/wx/text_view_mouse_keys.cpp), shown beside their menu items.
const struct {
    const char* pszKey;
    int nCommand;
} kSourceViewKeys[] = {
    {"Ctrl+X", 57635},  {"Ctrl+C", 57634}, {"Ctrl+V", 57637},   {"Ctrl+F", 57636},
    {"Ctrl+F2", 33200}, {"F2", 33224},     {"Shift+F2", 33225}, {"Ctrl+Shift+F2", 33226},
};

// The item's label for wx: a key written as a person would ("Ctrl + '+'") is no accelerator wx
// can read, so such items show their text only (the editor takes those keys itself). An item whose
// text names no key shows the key its command answers to, so that every key can be learnt from the
// menus.
std::string ItemLabel(const std::string& strText, int nCommand) {
    const size_t nTab = strText.find('\t');
    if (nTab != std::string::npos && strText.find(' ', nTab) != std::string::npos)
        return strText.substr(0, nTab);
    if (nTab == std::string::npos) {
        const std::string strKey = GetCommandKeyText(nCommand);
        if (!strKey.empty())
            return strText + "\t" + strKey;
    }
    return strText;
}

BuiltMenu ResolveModel(const MenuModel& model) {
    BuiltMenu menu;
    for (const MenuItem& item : model) {
        switch (item.kind) {
        case MenuItem::Separator:
            menu.push_back({MenuItem::Separator, {}, 0, false, {}});
            break;
        case MenuItem::Popup:
            menu.push_back({MenuItem::Popup, item.strText, 0, false, ResolveModel(item.children)});
            break;
        case MenuItem::String:
            if (item.nCommand == kRecentFileCommand)
                AppendRecentFiles(menu, item.strText);
            else
                menu.push_back({MenuItem::String,
                                ItemLabel(item.strText, item.nCommand),
                                item.nCommand,
                                IsCheckCommand(item.nCommand),
                                {}});
            break;
        }
    }
    return menu;
}

void AppendItems(wxMenu* pMenu, const BuiltMenu& menu) {
    for (const BuiltMenuItem& item : menu) {
        switch (item.kind) {
        case MenuItem::Separator:
            pMenu->AppendSeparator();
            break;
        case MenuItem::Popup: {
            auto* pSub = new wxMenu();
            AppendItems(pSub, item.children);
            pMenu->AppendSubMenu(pSub, wxString::FromUTF8(item.strLabel));
            break;
        }
        case MenuItem::String:
            pMenu->Append(ToItemId(item.nCommand), wxString::FromUTF8(item.strLabel), wxString(),
                          item.bCheck ? wxITEM_CHECK : wxITEM_NORMAL);
            break;
        }
    }
}

// What a popup of the menu bar was made from, kept with the popup itself.
class CBuiltMenuData : public wxClientData {
  public:
    explicit CBuiltMenuData(BuiltMenu menu) : m_menu(std::move(menu)) {}
    const BuiltMenu m_menu;
};

wxMenu* CreateMenu(BuiltMenu menu) {
    auto* pMenu = new wxMenu();
    AppendItems(pMenu, menu);
    pMenu->SetClientObject(new CBuiltMenuData(std::move(menu)));
    return pMenu;
}
} // namespace

wxMenu* CreateMenuFromModel(const MenuModel& model) {
    return CreateMenu(ResolveModel(model));
}

MenuModel ReadMenuModel(const wxMenu* pMenu) {
    MenuModel model;
    if (!pMenu)
        return model;
    for (const wxMenuItem* pItem : pMenu->GetMenuItems()) {
        MenuItem item;
        if (pItem->IsSeparator()) {
            item.kind = MenuItem::Separator;
        } else {
            item.strText = pItem->GetItemLabel().utf8_string();
            item.nCommand = FromItemId(pItem->GetId());
            if (pItem->IsSubMenu()) {
                item.kind = MenuItem::Popup;
                item.nCommand = 0;
                item.children = ReadMenuModel(pItem->GetSubMenu());
            }
        }
        model.push_back(std::move(item));
    }
    return model;
}

wxMenuBar* CreatePlaceholderMenuBar() {
    auto* pBar = new wxMenuBar();
    for (int i = 0; i < kMenuBarPopups; ++i) {
        auto* pMenu = new wxMenu();
        pMenu->Append(ToItemId(kDummyCommand), "Dummy");
        pBar->Append(pMenu, GetMenuBarTitle(i));
    }
    return pBar;
}

void RebuildMenuBarPopup(int nPosition, const MenuModel& model) {
    CMainFrame* pFrame = GetMainFrame();
    wxMenuBar* pBar = pFrame ? pFrame->GetMenuBar() : nullptr;
    if (!pBar || nPosition < 0 || size_t(nPosition) >= pBar->GetMenuCount())
        return;
    BuiltMenu menu = ResolveModel(model);
    if (auto* pBuilt = dynamic_cast<CBuiltMenuData*>(pBar->GetMenu(size_t(nPosition))->GetClientObject()))
        if (pBuilt->m_menu == menu)
            return; // the popup would come out as it is
    wxBusyCursor wait;
    wxMenu* pOld = pBar->Replace(size_t(nPosition), CreateMenu(std::move(menu)), GetMenuBarTitle(nPosition));
    delete pOld;
}

bool CompiledProgramHasLines() {
    return TheCompilation().sourceFiles.HasMainSourceFile() &&
           TheCompilation().sourceFiles.GetMainFileLineCount() > 0;
}

void RebuildViewMenu() {
    ViewMenuState state;
    state.bHasLines = CompiledProgramHasLines();
    state.bHeadersPrecompiled = theApp && theApp->m_bHeadersPrecompiled;
    state.bShowSystemIncludes = theSettings.ShowSystemIncludesInMenu != 0;
    RebuildMenuBarPopup(kMenuView,
                        BuildViewMenuModel(CollectViewMenuSourceFiles(), state, CurrentMenuFilter()));
}

// The keys of the document commands the views take (Save has no key in its menu text but is the
// system's Ctrl+S), and of the menu items that show one: as the frame's own accelerators they work
// whatever has the focus, a pane or no source at all. Undo and Redo stay with the focused window,
// so that a text field in a pane undoes its own typing.
const struct {
    const char* pszKey;
    int nCommand;
} kViewCommandKeys[] = {
    {"Ctrl+S", 57603},
    {"Ctrl+P", 57607},
    {"Ctrl+H", 57641},
    {"F3", 57640},
};

std::string GetCommandKeyText(int nCommand) {
    if (nCommand == 0)
        return {};
    for (const AppCommandRow& row : GetAppCommandRows())
        if (row.pszKey && *row.pszKey && row.nFirst == nCommand)
            return row.pszKey;
    for (const auto& row : kViewCommandKeys)
        if (row.nCommand == nCommand)
            return row.pszKey;
    for (const auto& row : kSourceViewKeys)
        if (row.nCommand == nCommand)
            return row.pszKey;
    return {};
}

std::vector<CommandKey> GetCommandKeys() {
    std::vector<CommandKey> keys;
    auto add = [&keys](const char* pszKey, int nCommand) {
        wxAcceleratorEntry entry;
        if (entry.FromString(wxString("\t") + pszKey))
            keys.push_back({entry.GetFlags(), entry.GetKeyCode(), nCommand});
    };
    for (const AppCommandRow& row : GetAppCommandRows())
        if (row.pszKey && *row.pszKey)
            add(row.pszKey, row.nFirst);
    for (const auto& row : kViewCommandKeys)
        add(row.pszKey, row.nCommand);
    return keys;
}

void InstallCommandAccelerators(wxWindow* pFrame) {
    std::vector<wxAcceleratorEntry> entries;
    for (const CommandKey& key : GetCommandKeys())
        entries.emplace_back(key.nFlags, key.nKeyCode, ToItemId(key.nCommand));
    if (pFrame && !entries.empty())
        pFrame->SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

MenuRebuildMemory& GetMenuRebuildMemory() {
    static MenuRebuildMemory memory;
    return memory;
}

void CVeltraApp::RefreshDynamicMenus(bool bForce) {
    CMainFrame* pFrame = GetMainFrame();
    if (!bForce && (!pFrame || (!pFrame->IsEnabled() && !pFrame->IsShown())))
        return;
    if (pFrame && GetMenuRebuildMemory().bFirstTime)
        InstallCommandAccelerators(pFrame);
    const bool bHasLines = CompiledProgramHasLines();
    const bool bRebuildAll =
        GetMenuRebuildMemory().Update(bForce, theSettings.UseAdvancedMenus, GetPlatformType(), bHasLines);
    RebuildViewMenu();
    if (!bRebuildAll)
        return;
    const MenuFilter filter = CurrentMenuFilter();
    for (int nPosition : {kMenuFile, kMenuEdit, kMenuRobot, kMenuWindow, kMenuHelp})
        RebuildMenuBarPopup(nPosition, BuildMenuBarPopupModel(nPosition, filter, &HelpPageExists));
}

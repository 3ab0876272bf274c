/*
 * Fills and shows the program's information windows, where a small kind number ties everything
 * together: it is the index into the title table, the slot of the open document, the offset from
 * the first command id and the case that writes the text. A menu command becomes a kind,
 * ShowInfoWindow finds or makes that kind's document, ProduceContent writes its text from the
 * compilation, debugger, link or settings data, and the views are then updated and the frame
 * activated. The message log is the exception, as its text comes from elsewhere and is only
 * trimmed, cleared or shown here. The registry report at the end writes either the registry tree
 * or the ini file, whichever store is in use.
 */
#include "app/wx/info_windows.h"

#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "app/wx/program_commands.h"
#include "app/wx/progress.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/codegen/assembly_listing.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "core/info_output.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/registry_text.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "debugger/breakpoints.h"
#include "debugger/memory_map.h"
#include "editor/templates/function_library.h"
#include "link/link_statistics.h"
#include "link/usb_tower_link.h"
#include "platform/ini_file.h"

#include <cstdio>
#include <wx/utils.h>

// The row's position is its kind, so the order must agree with the case numbers in ProduceContent,
// the kInfo constants and the command ids. "Message Log" is row 7, for example, and so answers
// command 33463 + 7 = 33470.
const InfoKindRow g_aInfoKinds[kInfoKinds] = {
    {"Disassembly", tplAssemblyListing},
    {"Listing", tplSourceListing},
    {"Syntax", tplTextInfo},
    {"Breakpoints", tplTextInfo},
    {"Memory Map", tplTextInfo},
    {"Symbol Table", tplTextInfo},
    {"Preprocessor Symbol Table", tplTextInfo},
    {"Message Log", tplTextInfo},
    {"Program Memory Map", tplTextInfo},
    {"Message Histogram", tplTextInfo},
    {"USB Tower Info", tplTextInfo},
    {"Windows Registry Info", tplTextInfo},
    {"Installation Integrity", tplTextInfo},
    {"System Defines", tplTextInfo},
    {"Templates Definitions", tplTextInfo},
    {"Compiled Source Files", tplTextInfo},
};

namespace {
bool IsInfoKind(int nKind) {
    return nKind >= 0 && nKind < kInfoKinds;
}

// The symbol table current for one producer, the previous one back afterwards.
class CCurrentTableScope {
  public:
    // A null table leaves the current one in place; the destructor puts the saved pointer back
    // either way.
    explicit CCurrentTableScope(CSymbolTable* pTable) : m_pSaved(TheCompilation().pCurrentSymbolTable) {
        if (pTable)
            TheCompilation().pCurrentSymbolTable = pTable;
    }
    ~CCurrentTableScope() { TheCompilation().pCurrentSymbolTable = m_pSaved; }

  private:
    CSymbolTable* m_pSaved;
};

// The modified flag is cleared after the deletion, so emptying a window does not leave its
// document marked as changed.
void EmptyDocument(CDocumentWithText* pDocument) {
    pDocument->DeleteContents();
    pDocument->SetModifiedFlag(false);
}

// What a missing source does depends on the kind. Kinds 0 and 1 return before touching the
// document when there is no program, so the old text stays; the kinds under default are emptied
// first and are left blank when their source is null.
void ProduceContent(int nKind, CDocumentWithText* pDocument) {
    switch (nKind) {
    case 0:
        if (!TheCompilation().pProgramNode)
            return;
        {
            // The inner block ends the progress scope as soon as the disassembly is written,
            // before the flag is reset.
            CProgressWindowScope progress;
            WriteDisassemblyDocument(pDocument);
        }
        pDocument->SetModifiedFlag(false);
        break;
    case 1:
        if (!TheCompilation().pProgramNode)
            return;
        EmptyDocument(pDocument);
        WriteCompileMessageListing(pDocument, true);
        break;
    case kInfoMessageLog:
        break; // only the message log writes it
    default:
        // A refill replaces what the window showed before.
        EmptyDocument(pDocument);
        switch (nKind) {
        case 2:
            if (TheCompilation().pProgramNode)
                TheCompilation().pProgramNode->DumpSyntaxTree(pDocument);
            break;
        case 5:
            if (TheCompilation().pGlobalSymbolTable) {
                // The table being listed is also made the current one while the listing is
                // written, and the earlier table returns at the end of this block.
                CCurrentTableScope scope(TheCompilation().pGlobalSymbolTable);
                WriteSymbolListing(TheCompilation().pGlobalSymbolTable, pDocument);
            }
            break;
        case 6:
            if (TheCompilation().pMacroSymbolTable) {
                CCurrentTableScope scope(TheCompilation().pMacroSymbolTable);
                WriteSymbolListing(TheCompilation().pMacroSymbolTable, pDocument);
            }
            break;
        case kInfoProgramMemoryMap:
            // The command stays enabled while this window is open, so it can arrive with no
            // communication window; the text is then left empty.
            if (GetActiveCommWindow())
                GetProgramMemoryMap().Dump(pDocument);
            break;
        case kInfoHistogram:
            LinkStatistics::Report(pDocument);
            break;
        case kInfoRegistry:
            ShowRegistryInfo(pDocument);
            break;
        case 4:
            if (TheCompilation().pProgramNode)
                TheCompilation().pProgramNode->DumpMemoryMap(pDocument);
            break;
        case 13:
            if (TheCompilation().pGlobalSymbolTable) {
                CCurrentTableScope scope(TheCompilation().pGlobalSymbolTable);
                CProgressWindowScope progress;
                TheCompilation().pGlobalSymbolTable->DrawSystemDefines(pDocument);
            }
            break;
        case 15:
            ListCompiledSourceFiles(pDocument);
            break;
        case 3:
            if (CBreakpointList* pList = GetMainBreakpointList())
                pList->WriteListing(pDocument);
            break;
        case 14: {
            CCurrentTableScope scope(TheCompilation().pGlobalSymbolTable);
            CProgressWindowScope progress;
            WriteTemplateDefinitions(TheCompilation().pGlobalSymbolTable, pDocument);
            break;
        }
        case 10:
            BuildUsbTowerReport(dynamic_cast<CDocumentTextFile*>(pDocument));
            break;
        default:
            break; // the installation kind has no producer
        }
        break;
    }
}

// Null passes through, so callers can hand over the result of a failed search without testing it
// first.
CDocumentWithText* TextOf(CShellDocument* pDocument) {
    return pDocument ? pDocument->GetTextDocument() : nullptr;
}
} // namespace

// The slot holds the text document, and the search turns it into the shell document that owns the
// views. An empty slot means the kind has no window yet.
CShellDocument* FindInfoDocument(int nKind) {
    if (!IsInfoKind(nKind) || !g_apInfoDocuments[nKind])
        return nullptr;
    return FindShellDocument(g_apInfoDocuments[nKind]);
}

// Makes a new document from the kind's template and records it in the kind's slot, without looking
// whether the slot is already taken; GetInfoDocument makes that check. A document whose text is
// not a CVeltraDocTextInfo is returned unrecorded and untitled, so FindInfoDocument will not find
// it through this call.
CShellDocument* CreateInfoDocument(int nKind) {
    if (!IsInfoKind(nKind) || !theApp || !theApp->m_pDocTemplates[g_aInfoKinds[nKind].nTemplate])
        return nullptr;
    CShellDocument* pDocument = theApp->m_pDocTemplates[g_aInfoKinds[nKind].nTemplate]->OpenNewDocument();
    auto* pInfo = pDocument ? dynamic_cast<CVeltraDocTextInfo*>(pDocument->GetTextDocument()) : nullptr;
    if (!pInfo)
        return pDocument;
    {
        // The slot is written under the same named lock that TrimMessageLog takes, and the lock is
        // released before the title is set.
        platform::CNamedLockGuard lock(g_debugTextLock);
        g_apInfoDocuments[nKind] = pInfo;
    }
    pInfo->nInfoKind = nKind;
    pDocument->SetUntitledTitle(g_aInfoKinds[nKind].pszTitle);
    return pDocument;
}

CShellDocument* GetInfoDocument(int nKind) {
    if (CShellDocument* pDocument = FindInfoDocument(nKind))
        return pDocument;
    return CreateInfoDocument(nKind);
}

// Finds or makes the document, refills it, then updates and activates its first view. Asking again
// for an open window therefore refreshes it instead of opening a second one.
void ShowInfoWindow(int nKind) {
    if (!IsInfoKind(nKind))
        return;
    wxBusyCursor wait;
    CShellDocument* pDocument = GetInfoDocument(nKind);
    CDocumentWithText* pText = TextOf(pDocument);
    if (!pText)
        return;
    wxView* pView = GetFirstView(pDocument);
    CVeltraView* pVeltraView = dynamic_cast<CVeltraView*>(pView);
    wxWindow* pWindow = pVeltraView ? pVeltraView->GetContentWindow() : nullptr;
    // The window is not repainted while its text is emptied and rewritten. Each Freeze needs its
    // Thaw, so no return may be added between the two.
    if (pWindow)
        pWindow->Freeze();
    ProduceContent(nKind, pText);
    // The markers are set after the refill because they belong to the new text; only the two
    // listings have them.
    if (nKind == 0 || nKind == 1)
        ShowListingBreakpointMarkers(*pText, nKind == 0 ? BKPT_DOC_ASSEMBLY : BKPT_DOC_LISTING);
    pText->UpdateViewsFromLine(-1, hintRescanAll, nullptr);
    if (pWindow)
        pWindow->Thaw();
    if (pView)
        ActivateViewFrame(pView);
}

void OnInfoWindowCommand(int nID) {
    // The sixteen kinds cover ids 33463 to 33478. The rest of the range up to kLastInfoCommand
    // does nothing here, and the update handler disables it.
    if (nID >= kFirstInfoCommand && nID < kFirstInfoCommand + kInfoKinds)
        ShowInfoWindow(nID - kFirstInfoCommand);
}

void OnUpdateInfoWindowCommand(CCmdUI& cmdUI) {
    const int nKind = cmdUI.nID - kFirstInfoCommand;
    if (!IsInfoKind(nKind)) {
        cmdUI.Enable(false);
        return;
    }
    const bool bOpen = FindInfoDocument(nKind) != nullptr;
    cmdUI.SetCheck(bOpen);
    // Kinds 0 to 6 need an active source document, unless their window is already open.
    if (nKind <= 6)
        cmdUI.Enable(bOpen || GetActiveSourceDocument(false) != nullptr);
    else if (nKind == kInfoProgramMemoryMap)
        // The robot windows all read the robot's program table, so an open one can list it.
        cmdUI.Enable(bOpen || (GetActiveCommWindow() && GetActiveSourceDocument(false) != nullptr));
    else
        cmdUI.Enable(true);
}

// Reads the slot directly and makes nothing, so the result is null until the log has been opened.
CDocumentWithText* GetMessageLogDocument() {
    return IsInfoKind(kInfoMessageLog) ? g_apInfoDocuments[kInfoMessageLog] : nullptr;
}

void ShowMessageLog() {
    ShowInfoWindow(kInfoMessageLog);
}

// The log is opened even if it was closed. ProduceContent leaves this kind alone, so showing it
// does not refill what was just cleared.
void ClearMessageLog() {
    if (CDocumentWithText* pLog = GetMessageLogDocument()) {
        ClearTextDocumentAndMessages(pLog);
        pLog->UpdateViewsFromLine(0, hintRescanAll, nullptr);
    }
    ShowInfoWindow(kInfoMessageLog);
}

void ClearMessageHistogram() {
    if (CDocumentWithText* pText = TextOf(FindInfoDocument(kInfoHistogram))) {
        EmptyDocument(pText);
        pText->UpdateViewsFromLine(0, hintRescanAll, nullptr);
    }
    // The counts must be reset before the window is shown, since showing it writes the report
    // again from them.
    LinkStatistics::Reset();
    ShowInfoWindow(kInfoHistogram);
}

// Only windows already open are refreshed. ShowInfoWindow also brings each one forward, so with
// both open the preprocessor table is activated last.
void RefreshSymbolTableWindows() {
    for (int nKind : {5, 6})
        if (CDocumentWithText* pText = TextOf(FindInfoDocument(nKind))) {
            EmptyDocument(pText);
            pText->UpdateViewsFromLine(0, hintRescanAll, nullptr);
            ShowInfoWindow(nKind);
        }
}

// One call removes at most one block: 30,001 lines become 27,001, while exactly 30,000 are left
// alone.
bool TrimMessageLog(CDocumentWithText& document) {
    if (document.GetLineCount() <= kMessageLogMaxLines)
        return false;
    platform::CNamedLockGuard lock(g_debugTextLock, 1);
    if (!lock.IsLocked())
        return false; // the next append tries again
    document.DeleteTextRaw(0, TextPosition(0, 0), TextPosition(0, kMessageLogTrimLines));
    document.UpdateViewsFromLine(-1, hintRescanAll, nullptr);
    return true;
}

void RefreshMessageLogView() {
    CDocumentWithText* pLog = GetMessageLogDocument();
    if (!pLog)
        return;
    // Trimming comes before the caret command, so that the caret goes to the end of the shortened
    // text.
    TrimMessageLog(*pLog);
    auto* pView = dynamic_cast<CVeltraView*>(GetFirstView(FindInfoDocument(kInfoMessageLog)));
    if (!pView)
        return;
    pView->ForwardCommand(ID_CARET_DOC_END);
    if (wxWindow* pWindow = pView->GetContentWindow())
        pWindow->Refresh();
}

// ---- Registry information ----

namespace {
// Value names are written in this colour too, by AddValueLine.
constexpr uint32_t kHeadingColour = 27;
constexpr uint32_t kKeyColour = 20;
constexpr uint32_t kValueColour = 15;

void AddColouredLine(CDocumentWithText* pDocument, const std::string& strText, uint32_t nColour) {
    AppendTextLinesUnlocked(pDocument, 0, strText, true, nColour, 0, 0, g_posNone);
}

// One value: its name padded to 30 columns after the indent, then its text in its own colour.
void AddValueLine(CDocumentWithText* pDocument, const std::string& strIndent, const std::string& strName,
                  const std::string& strValue) {
    // The padding does not shorten anything: with an indent of 4, a short name puts its value at
    // column 34, while a name of 30 characters or more pushes it further right. Text beyond 599
    // characters is cut by snprintf.
    char szName[600];
    std::snprintf(szName, sizeof szName, "%s%-30s", strIndent.c_str(), (strName + ":").c_str());
    AddColouredLine(pDocument, szName, kHeadingColour);
    // The name was just appended as the last line, so the value is added to that same line.
    const int nLine = pDocument->GetLineCount() - 1;
    pDocument->AppendToLine(nLine, strValue.c_str(), int(strValue.size()), kValueColour);
}

// Walks the tree depth first, writing a key's heading, then its subkeys two columns deeper, then
// its own values. A key with neither subkeys nor values gets no heading, but one holding only
// empty subkeys still does.
void DumpRegistryKey(CDocumentWithText* pDocument, const RegKeyHandle& key, const std::string& strName,
                     const std::string& strIndent) {
    if (!key.pStore->KeyExists(key.strPath))
        return; // a key that cannot be opened is left out
    std::vector<std::string> subKeys = key.pStore->SubKeys(key.strPath);
    std::vector<std::string> values = key.pStore->ValueNames(key.strPath);
    if (subKeys.empty() && values.empty())
        return;
    AddColouredLine(pDocument, strIndent + "[" + strName + "]", kKeyColour);
    const std::string strInner = strIndent + "  ";
    for (const std::string& strSub : subKeys)
        DumpRegistryKey(pDocument, {key.pStore, key.strPath + "\\" + strSub.substr(0, 500)}, strSub,
                        strInner);
    for (const std::string& strValue : values) {
        std::string strText;
        RegValueToText(key, strValue, strText);
        AddValueLine(pDocument, strInner, strValue, strText);
    }
}

// The ini file in the same form: the file as the key, its sections as subkeys.
void DumpIniFile(CDocumentWithText* pDocument, const std::string& strPath) {
    // The file is read into an object of its own, so the report shows what is on disk and not what
    // the running store holds.
    platform::CIniFile ini(strPath);
    ini.Load();
    AddColouredLine(pDocument, "[" + PathFileName(strPath) + "]", kKeyColour);
    for (const std::string& strSection : ini.Sections()) {
        AddColouredLine(pDocument, "  [" + strSection + "]", kKeyColour);
        for (const std::string& strKey : ini.Keys(strSection)) {
            std::string strValue;
            ini.GetValue(strSection, strKey, strValue);
            AddValueLine(pDocument, "    ", strKey, strValue);
        }
    }
}
} // namespace

void ShowRegistryInfo(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    // Flushing comes first because the ini report reads the file itself.
    FlushSettingsKey();
    AddColouredLine(pDocument, "Current Registry Contents", kHeadingColour);
    AddColouredLine(pDocument, "=========================", kHeadingColour);
    // This text is printed and, for an ini store, also supplies the path: "ini " is four
    // characters, and what follows them is the file to open.
    const std::string strStore = TheProfileStore().Describe();
    AddColouredLine(pDocument, strStore, kKeyColour);
    // The store in use is the one dumped: with "VELTRA.ini" beside the program that is the file.
    if (TheProfileStore().IsIniFile() && strStore.rfind("ini ", 0) == 0)
        DumpIniFile(pDocument, strStore.substr(4));
    else if (!TheProfileStore().IsIniFile())
        DumpRegistryKey(pDocument, {&platform::TheRegistryStore(), kProductRegistryKey}, "VELTRA RCX", "");
}

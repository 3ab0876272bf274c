// The information windows: one read-only text window per kind (listings, the syntax tree, symbol
// tables, the message log and histogram, registry contents, the compiled file list ...), made on
// first use, refilled on demand, and the message log kept below 30,000 lines.
#pragma once
#include <cstdint>
#include <string>

class CShellDocument;
class CDocumentWithText;
struct CCmdUI;

constexpr int kInfoKinds = 16;
constexpr int kFirstInfoCommand = 33463; // + kind
constexpr int kLastInfoCommand = 33482;
constexpr int kInfoMessageLog = 7;
constexpr int kInfoProgramMemoryMap = 8;
constexpr int kInfoHistogram = 9;
constexpr int kInfoRegistry = 11;

struct InfoKindRow {
    const char* pszTitle;
    int nTemplate; // EDocTemplateIndex
};
extern const InfoKindRow g_aInfoKinds[kInfoKinds];

// The open document of the kind, null when its window is not open (or the kind is above 15).
CShellDocument* FindInfoDocument(int nKind);
// The same, made on first use; null when the template made none.
CShellDocument* GetInfoDocument(int nKind);
CShellDocument* CreateInfoDocument(int nKind);
// Refills the kind's window and brings it to the front.
void ShowInfoWindow(int nKind);
// Commands 33463-33482 and their update handler (check mark while open, enabling by kind).
void OnInfoWindowCommand(int nID);
void OnUpdateInfoWindowCommand(CCmdUI& cmdUI);

CDocumentWithText* GetMessageLogDocument();
void ShowMessageLog();
void ClearMessageLog();
void ClearMessageHistogram();
void RefreshSymbolTableWindows();

// The message log's bound: above kMessageLogMaxLines lines the first kMessageLogTrimLines go.
constexpr int kMessageLogMaxLines = 30000;
constexpr int kMessageLogTrimLines = 3000;
// Answers whether lines were deleted; nothing when "debugText" is not had within 1 ms.
bool TrimMessageLog(CDocumentWithText& document);
// After a burst of appends: the log trimmed, its view at the last line and repainted.
void RefreshMessageLogView();

// The registry information text (kind 11): the store flushed, then its contents as a key tree.
void ShowRegistryInfo(CDocumentWithText* pDocument);

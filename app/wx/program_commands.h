// The application's command table as data (one row per command or command range: id, menu text,
// key, handler, update handler) and the program commands that live on the application: the
// compile sequence that every way of opening or compiling a program goes through, the choice of
// the program a command acts on, and the menu level.
#pragma once
#include "app/command_table.h"

#include <string>
#include <vector>

class CVeltraApp;
class CShellDocument;

struct AppCommandRow {
    int nFirst;
    int nLast;
    const char* pszText; // as the run-time menus show it
    const char* pszKey;  // "" without a key
    void (*pfnRun)(CVeltraApp& app, int nID);
    void (*pfnUpdate)(CVeltraApp& app, CCmdUI& cmdUI); // null: none
};
const std::vector<AppCommandRow>& GetAppCommandRows();
// Fills the application's routing table from the rows.
void AddAppCommandRows(CVeltraApp& app, CCommandTable& table);

// Compiles a program document and, with bDownload, downloads it: nothing without a program view,
// for a document that is no user program, or while the robot window refuses to close. A failed
// compile tells the user and never downloads. Answers whether code was generated.
bool CompileShellDocument(CVeltraApp& app, bool bDownload, CShellDocument* pDocument);
// CompileShellDocument with the download taken from "downloadCode".
bool CompileDocumentPerSettings(CVeltraApp& app, CShellDocument* pDocument);
// The document's compile, its error list already emptied by the caller: an untitled program is
// saved first (asking for a name); true only when code was generated.
bool RunCompileCommand(CVeltraApp& app, CShellDocument* pDocument);

// The program a command acts on: the active user program, the only one open, or the current
// program while a listing or information view is active; otherwise null (after listing the open
// programs when bAsk).
CShellDocument* GetActiveSourceDocument(bool bAsk);
// "There are multiple user programs open. ..." with the file names.
std::string FormatMultipleProgramsMessage(const std::vector<std::string>& names);

// Basic 0, Expert 1, Super User 2: a new level is stored, the menus follow and the settings are
// saved; the same level again changes nothing. Answers whether the level changed.
bool SetMenuLevel(CVeltraApp& app, int nLevel);

// The texts the compile commands show.
extern const char kNoProgramToCompile[];
extern const char kRcxInstructionSetRefused[];

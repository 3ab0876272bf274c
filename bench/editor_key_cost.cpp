// One whole-process measure of the editor's cost in the real view under the virtual X server:
//   veltra_editor_key_cost key N       one key typed at the end of an N-line program, counted
//                                      by callgrind between its start and stop requests
//                                      (valgrind --tool=callgrind --collect-atstart=no ...)
//   veltra_editor_key_cost firstkey N  the same for the first key, which makes the text modified
//   veltra_editor_key_cost end N       the first Ctrl+End in a freshly shown N-line program,
//                                      counted as the key is
//   veltra_editor_key_cost replace N   Replace All of N matches, one per line, then one Undo:
//                                      run it under /usr/bin/time for the whole process; it prints
//                                      the wall-clock time of each
// bench/editor_key_cost.sh runs them all and prints the figures.
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/source_file.h"
#include "core/colour_scanner.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "editor/find_replace_model.h"
#include "editor/wx/text_view.h"

#include <valgrind/callgrind.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class CBenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

void Pump(CEditTextView* pView, wxBitmap& screen) {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    if (!screen.IsOk())
        screen = wxBitmap(pView->GetClientSize().x, pView->GetClientSize().y, 24);
    wxMemoryDC dc(screen);
    pView->PaintInvalidRows(dc);
}

} // namespace

int main(int argc, char** argv) {
    InstallCompilerServices(); // first, as in every program that compiles
    if (argc < 3)
        return 2;
    const bool bReplace = std::strcmp(argv[1], "replace") == 0;
    const bool bEnd = std::strcmp(argv[1], "end") == 0;
    const bool bFirstKey = std::strcmp(argv[1], "firstkey") == 0;
    const int nLines = std::atoi(argv[2]);
    static int wxArgc = 1;
    static char arg0[] = "veltra_editor_key_cost";
    static char* wxArgv[] = {arg0, nullptr};
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2; // no display: run under xvfb-run
    theSettings.TabStops = 2;
    theSettings.SmartIndenting = 1;
    theSettings.FontSize = 10;
    RegisterColourScanner();
    // A program's document, as the IDE opens it: its modified flag tells the views.
    auto* pDocument = new CSourceFile;
    pDocument->DeleteContents();
    for (int n = 0; n < nLines; ++n) {
        const std::string s =
            "  motor[motorA] = " + std::to_string(n % 97) + "; // step " + std::to_string(n);
        pDocument->AddLine(g_posNone, 0, s.c_str(), int(s.size()));
    }
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra key cost", wxDefaultPosition, wxSize(900, 700));
    CEditTextView* pView = CreateSourceTextView(pFrame, pDocument);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pView, 1, wxEXPAND);
    pFrame->SetSizer(pSizer);
    pFrame->Show();
    pFrame->Layout();
    pView->SetFocus();
    wxBitmap screen;
    EditEngine& engine = *pView->Editor();
    const int nLast = pDocument->GetLineCount() - 1;
    if (bEnd) {
        Pump(pView, screen); // the first screen, as a program just opened shows it
        CALLGRIND_START_INSTRUMENTATION;
        engine.OnCommand(ID_CARET_DOC_END);
        Pump(pView, screen);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%d lines: the first Ctrl+End, caret on line %d\n", nLines, engine.GetCaret().nLine + 1);
        std::fflush(stdout);
        std::_Exit(0);
    }
    engine.GoToPosition(TextPosition{pDocument->GetLineLength(nLast), nLast});
    Pump(pView, screen);
    if (bFirstKey) {
        // The first key after opening or saving: the document becomes modified.
        CALLGRIND_START_INSTRUMENTATION;
        engine.OnChar('x');
        Pump(pView, screen);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%d lines: the first key\n", nLines);
    } else if (!bReplace) {
        engine.OnChar('x'); // the first key settles what stays settled (the undo list, the title)
        Pump(pView, screen);
        CALLGRIND_START_INSTRUMENTATION;
        engine.OnChar('y');
        Pump(pView, screen);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%d lines: one key\n", nLines);
    } else {
        engine.GoToPosition(TextPosition{0, 0});
        CReplaceModel dialog(&engine.GetEditTarget());
        dialog.OnInitDialog();
        dialog.SetFindText("motorA");
        dialog.SetReplaceText("motorB");
        const auto replaceStart = std::chrono::steady_clock::now();
        dialog.OnReplaceAll();
        Pump(pView, screen);
        const double dReplace =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - replaceStart).count();
        const bool bReplaced = pDocument->GetLineString(nLast).find("motorB") != std::string::npos;
        const auto undoStart = std::chrono::steady_clock::now();
        engine.Undo();
        Pump(pView, screen);
        const double dUndo =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - undoStart).count();
        const bool bRestored = pDocument->GetLineString(0).find("motorA") != std::string::npos &&
                               pDocument->GetLineString(nLast).find("motorA") != std::string::npos;
        std::printf("%d matches: replaced %s in %.3f s, one Undo restored %s in %.3f s\n", nLines,
                    bReplaced ? "all" : "NOT all", dReplace, bRestored ? "all" : "NOT all", dUndo);
        if (!bReplaced || !bRestored)
            return 1;
    }
    std::fflush(stdout);
    std::_Exit(0); // the toolkit's teardown is no part of the figure
}

// The source view on a 50,000-line program, through the real window under the virtual X server:
// one typed character, one Enter, a page down, a jump to the end of a document whose lexer
// states are all unknown (the one full scan), a jump to the end and back with known states, and
// a repaint of the whole window. Each figure is the time of one operation including its repaint.
#include "compiler/driver/compile_driver.h"
#include "core/colour_scanner.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "editor/wx/text_view.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>

namespace {

constexpr int kLines = 50000;

class CBenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

struct Editor {
    CVeltraDoc document;
    wxFrame* pFrame = nullptr;
    CEditTextView* pView = nullptr;

    Editor() {
        theSettings.TabStops = 2;
        theSettings.SmartIndenting = 1;
        theSettings.FontSize = 10;
        RegisterColourScanner();
        document.DeleteContents();
        for (int n = 0; document.GetLineCount() < kLines; ++n) {
            const std::string g = "g" + std::to_string(n % 40);
            const std::string lines[] = {
                "void step" + std::to_string(n) + "()",
                "{",
                "  int nLocal = " + g + " + " + std::to_string(n % 97) + "; // running total",
                "  if (nLocal > 100)",
                "  {",
                "    " + g + " = nLocal - 100; /* wrap */",
                "    motor[motorA] = \"fast\" == 0 ? 1 : 2;",
                "  }",
                "}",
                "",
            };
            for (const std::string& s : lines)
                document.AddLine(g_posNone, 0, s.c_str(), int(s.size()));
        }
        pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra editor bench", wxDefaultPosition, wxSize(900, 700));
        pView = CreateSourceTextView(pFrame, &document);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(pView, 1, wxEXPAND);
        pFrame->SetSizer(pSizer);
        pFrame->Show();
        pFrame->Layout();
        pView->SetFocus();
        Pump();
    }
    // Runs the pending events and repaints what the operation invalidated, into a bitmap of the
    // window's size: the desktop's frame clock would otherwise decide when painting happens.
    void Pump() {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        if (!screen.IsOk())
            screen = wxBitmap(pView->GetClientSize().x, pView->GetClientSize().y, 24);
        wxMemoryDC dc(screen);
        nRowsPainted += pView->PaintInvalidRows(dc);
    }
    wxBitmap screen;
    long nRowsPainted = 0;
    EditEngine& Engine() { return *pView->Editor(); }
};

Editor& TheEditor() {
    static Editor* s_pEditor = new Editor; // lives until the process ends, as GTK does
    return *s_pEditor;
}

// Reports the rows repainted per operation.
struct RowCounter {
    benchmark::State& state;
    Editor& e;
    long nStart = e.nRowsPainted;
    ~RowCounter() {
        if (state.iterations() > 0)
            state.counters["rows_per_op"] = double(e.nRowsPainted - nStart) / double(state.iterations());
    }
};

void BM_TypeCharacter(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    // Each keystroke goes to the next of 30 visible lines, so no line grows out of the window.
    const int nFirst = kLines / 2;
    e.Engine().GoToPosition(TextPosition{2, nFirst});
    e.Pump();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int nLine = nFirst + n % 30;
        e.Engine().GoToPosition(TextPosition{2 + n / 30, nLine});
        e.Pump();
        state.ResumeTiming();
        e.Engine().OnChar(n % 20 == 19 ? ' ' : 'x');
        e.Pump();
        ++n;
    }
    while (e.document.CanUndo())
        e.Engine().Undo();
    e.document.ClearUndoRecords();
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

void BM_EnterKey(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    for (auto _ : state) {
        state.PauseTiming();
        e.Engine().GoToPosition(TextPosition{20, kLines / 2 + 2});
        state.ResumeTiming();
        e.Engine().OnEnterKey(); // a multi-line change: the states below are reset
        e.Pump();
        state.PauseTiming();
        e.Engine().Undo();
        e.Pump();
        state.ResumeTiming();
    }
    e.document.ClearUndoRecords();
}
BENCHMARK(BM_EnterKey)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    e.Engine().GoToPosition(TextPosition{0, 0});
    for (auto _ : state) {
        if (e.Engine().GetCaret().nLine + 100 >= kLines)
            e.Engine().MoveDocStart(false);
        e.Engine().OnCommand(ID_CARET_PAGE_DOWN);
        e.Pump();
    }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

void BM_FirstJumpToEnd(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    for (auto _ : state) {
        state.PauseTiming();
        e.Engine().MoveDocStart(false);
        e.Pump();
        for (int n = 0; n < e.document.GetLineCount(); ++n)
            e.document.ResetLineLexState(n);
        state.ResumeTiming();
        e.Engine().OnCommand(ID_CARET_DOC_END); // scans every line once
        e.Pump();
    }
}
BENCHMARK(BM_FirstJumpToEnd)->Unit(benchmark::kMillisecond);

void BM_JumpToEndAndBack(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    for (auto _ : state) {
        e.Engine().OnCommand(ID_CARET_DOC_END);
        e.Pump();
        e.Engine().OnCommand(ID_CARET_DOC_START);
        e.Pump();
    }
}
BENCHMARK(BM_JumpToEndAndBack)->Unit(benchmark::kMicrosecond);

void BM_RepaintWindow(benchmark::State& state) {
    Editor& e = TheEditor();
    RowCounter rows{state, e};
    e.Engine().GoToPosition(TextPosition{0, kLines / 2});
    e.Pump();
    for (auto _ : state) {
        e.pView->InvalidateAll();
        e.Pump();
    }
}
BENCHMARK(BM_RepaintWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    InstallCompilerServices(); // first, as in every program that compiles
    static int wxArgc = 1;
    static char arg0[] = "veltra_editor_bench";
    static char* wxArgv[] = {arg0, nullptr};
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2; // no display: run under xvfb-run
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

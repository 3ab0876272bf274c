// The yardstick of the start-up benchmark: the least a wxWidgets GTK program does to show a frame
// and take a key, a frame with one focused panel (a GTK frame without a focused child never sees a
// key). It reports as the IDE does under VELTRA_STARTUP_REPORT (bench/startup.sh):
// "main frame shown after" at the first idle pass once the frame is shown, then a key typed through
// the X server (the pointer in the middle of the frame, at that moment) and "input answered after"
// when the key arrives.
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Taken when the program is loaded, or the moment the benchmark started it, as the IDE's own.
const auto g_processStart = [] {
    if (const char* pszLaunch = std::getenv("VELTRA_STARTUP_LAUNCH"))
        return std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(std::strtoll(pszLaunch, nullptr, 10)));
    return std::chrono::steady_clock::now();
}();

double MsecSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart)
        .count();
}

class CBareFrameApp : public wxApp {
  public:
    bool OnInit() override {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, wxSize(1024, 768));
        wxPanel* pPanel = new wxPanel(m_pFrame);
        m_pFrame->Show();
        pPanel->SetFocus();
        Bind(wxEVT_IDLE, &CBareFrameApp::OnIdle, this);
        return true;
    }

    int FilterEvent(wxEvent& event) override {
        if (m_bKeySent && !m_bAnswered && event.GetEventType() == wxEVT_KEY_DOWN) {
            m_bAnswered = true;
            std::printf("input answered after %.1f ms, %.1f ms processor\n", MsecSinceStart(),
                        1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
            std::fflush(stdout);
            m_pFrame->Close();
            return Event_Processed;
        }
        return Event_Skip;
    }

  private:
    void OnIdle(wxIdleEvent& event) {
        event.Skip();
        if (m_bKeySent || !m_pFrame->IsShown())
            return;
        std::printf("main frame shown after %.1f ms\n", MsecSinceStart());
        std::fflush(stdout);
        m_bKeySent = true;
        // Without a window manager the key goes to the window under the pointer, put in the middle
        // of the frame as the IDE puts it.
        const wxRect frame = m_pFrame->GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(frame.GetLeft() + frame.GetWidth() / 2, frame.GetTop() + frame.GetHeight() / 2);
        simulator.KeyDown(WXK_SHIFT);
        simulator.KeyUp(WXK_SHIFT);
    }

    wxFrame* m_pFrame = nullptr;
    bool m_bKeySent = false;
    bool m_bAnswered = false;
};
} // namespace

wxIMPLEMENT_APP(CBareFrameApp);

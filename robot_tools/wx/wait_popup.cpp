/*
 * Keeps the windows painting while a slow call runs on another thread. The popup paints itself in
 * its constructor; RunWithWaitPopup then checks the call's future every 20 ms and lets window
 * events run between checks. EnterBlockingCall comes before the worker starts and
 * LeaveBlockingCall after it has been joined. The NXT link reaches the same function through an
 * interface object that is installed and removed.
 */
#include "robot_tools/wx/wait_popup.h"

#include "link/nxt_link.h"
#include "platform/wx/frame_report.h"
#include "robot_tools/comm_window.h"
#include "robot_tools/wx/comm_window_view.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

CWaitPopupDlg::CWaitPopupDlg(const std::string& strCaption, const std::string& strText)
    : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(strCaption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSTAY_ON_TOP) {
    m_pText = new wxTextCtrl(this, IDC_WAIT_POPUP_TEXT, wxString::FromUTF8(strText), wxDefaultPosition,
                             wxSize(320, TextLinesHeight(*this, 3)),
                             wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pText, 1, wxEXPAND | wxALL, 10);
    SetSizerAndFit(pSizer);
    CentreOnScreen();
    Show();
    // The caller is about to block: paint now.
    Update();
    if (wxTheApp)
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

CWaitPopupDlg::~CWaitPopupDlg() = default;

std::string CWaitPopupDlg::GetText() const {
    return m_pText->GetValue().utf8_string();
}

bool RunWithWaitPopup(const std::string& strCaption, const std::string& strText,
                      const std::function<bool()>& fnCall) {
    auto* pPopup = new CWaitPopupDlg(strCaption, strText);
    EnterBlockingCall();
    // The packaged task catches an exception thrown by fnCall and stores it in the future. Thrown
    // straight out of a std::thread it would end the program.
    std::packaged_task<bool()> task(fnCall);
    std::future<bool> result = task.get_future();
    std::thread worker(std::move(task));
    // Only painting and other window events run meanwhile: no user input, no idle step.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (wxTheApp)
            wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
    worker.join();
    LeaveBlockingCall();
    DestroyWithoutFrameReport(*pPopup);
    // Read last, because get() rethrows a stored exception: by now the thread is joined, the
    // blocking state left and the popup gone.
    return result.get();
}

namespace {
class CWxNxtLinkWaitUi : public INxtLinkWaitUi {
  public:
    void BeginWaitCursor() override { wxBeginBusyCursor(); }
    void EndWaitCursor() override { wxEndBusyCursor(); }
    bool RunWithWaitPopup(const std::string& strCaption, const std::string& strText,
                          const std::function<bool()>& fnCall) override {
        return ::RunWithWaitPopup(strCaption, strText, fnCall);
    }
};
// Has static storage because SetNxtLinkWaitUi is handed its address, which must stay valid while
// it is installed.
CWxNxtLinkWaitUi g_wxNxtLinkWaitUi;
} // namespace

void InstallNxtLinkWaitPopups(bool bInstall) {
    SetNxtLinkWaitUi(bInstall ? &g_wxNxtLinkWaitUi : nullptr);
}

// The NXT brick windows' tests: NXT settings, simulated bricks on USB and Bluetooth, a clock that
// moves only when a window waits, and idle passes as the application runs them.
#pragma once
#include "comm_window_fixture.h"
#include "core/profile_store.h"
#include "robot_tools/nxt_link_selection.h"
#include "sim/nxt_brick.h"
#include "support/compile_helper.h"

#include <fstream>

// A clock the windows' waits advance: a wait of n ms moves it by n ms and nothing else does.
inline int64_t g_nTestClockMsec = 0;

template <class TWindow> class TClockedWindow : public TWindow {
  public:
    int64_t NowMsec() override { return g_nTestClockMsec; }
    void SleepMsec(int nMsec) override { g_nTestClockMsec += nMsec; }
};

class NxtWindowTest : public CommWindowTest {
  protected:
    void SetUp() override {
        CommWindowTest::SetUp();
        SetProfileStoreForTests(nullptr);
        theSettings.PlatformType = PLATFORM_NXT;
        theSettings.BluetoothPairingPasskey = "8063"; // the default, as the settings load gives it
        g_nTestClockMsec = 0;
        ResetNxtHistory();
        m_strFolder = MakeTempFolder();
    }
    void TearDown() override {
        CommWindowTest::TearDown();
        ResetNxtHistory();
        SetProfileStoreForTests(nullptr);
        RemoveFolder(m_strFolder);
    }
    static void ResetNxtHistory() {
        for (std::string& strEntry : g_nxtConnectionHistory.astrEntries)
            strEntry.clear();
    }
    template <class TWindow> TWindow* OpenWindow(void (*pfnOpen)(const std::function<TWindow*()>&)) {
        TWindow* pMade = nullptr;
        pfnOpen([&] { return pMade = new TClockedWindow<TWindow>; });
        return pMade && GetActiveCommWindowDlg() == pMade ? pMade : nullptr;
    }
    // Idle passes until the condition holds or the window went; false when it never held.
    bool RunUntil(const std::function<bool()>& fnDone, int nMaxPasses = 2000) {
        for (int n = 0; n < nMaxPasses; ++n) {
            if (fnDone())
                return true;
            CCommWindowDlg* pWindow = GetActiveCommWindowDlg();
            if (!pWindow)
                return false;
            RunCommWindowIdle(2);
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
        }
        return fnDone();
    }
    bool RunOperation(CNxtBrickDlg* pWindow) {
        return RunUntil([pWindow] { return pWindow->nOperation == NXT_OP_NONE; });
    }
    bool Searched(CNxtBrickDlg* pWindow) {
        return RunUntil([pWindow] { return pWindow->nLinkState == LINK_CONNECTED; });
    }
    std::string WriteFile(size_t nSize, uint8_t nByte = 0x5A) {
        // A folder of the test's own: tests side by side write firmware files of the same size.
        std::string strPath = m_strFolder + "/firmware_" + std::to_string(nSize) + ".rfw";
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        std::string strBytes(nSize, char(nByte));
        for (size_t i = 0; i < nSize; i += 4096)
            strBytes[i] = char(i / 4096); // not one repeated byte
        file.write(strBytes.data(), std::streamsize(nSize));
        return strPath;
    }
    void ChooseFile(const std::string& strPath) {
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        answer.strPath = strPath;
        hook.Push(answer);
    }
    // The message boxes shown (not the file choosers or dialogs), their wrapping undone.
    std::vector<std::string> Boxes() const override {
        std::vector<std::string> texts;
        for (const platform::ModalRequest& request : hook.Requests())
            if (request.eKind == platform::EModalKind::MessageBox)
                texts.push_back(request.strText);
        return Unwrapped(texts);
    }
    bool StatusHas(CCommWindowDlg* pWindow, const std::string& strText) const {
        for (const std::string& strLine : pWindow->GetStatusHistory())
            if (strLine == strText)
                return true;
        return false;
    }

    sim::CSimNxtWorld world;
    std::string m_strFolder;
};

// The brick search the NXT brick windows run as their connect step, one state per idle pass: a
// brick waiting in boot mode first (it ends the search: it needs firmware), then the bricks on
// USB; the link selection lists its connection history before and searches Bluetooth after, and
// preselects a brick at the end. The search fills the lists; the window it runs for shows the
// status texts and keeps its buttons and its selection in step.
#pragma once
#include "robot_tools/brick_list.h"
#include "robot_tools/comm_window.h"

#include <string>

namespace platform::nxt {
class CKestrafon;
}

// The search's states. They run in the window's link state, after LINK_START and before
// LINK_CONFIGURED and LINK_CONNECTED, so their numbers stay clear of those.
enum ENxtSearchState : int {
    NXT_SEARCH_HISTORY = 21,         // the history listed, the other lists blanked
    NXT_SEARCH_BOOT_MODE = 22,       // a brick waiting in boot mode
    NXT_SEARCH_USB = 23,             // the bricks on USB
    NXT_SEARCH_BLUETOOTH_START = 24, // the Bluetooth list says what comes
    NXT_SEARCH_BLUETOOTH_FIRST = 25, // the Bluetooth search and its first brick
    NXT_SEARCH_BLUETOOTH_NEXT = 26,  // one more brick the search found
    NXT_SEARCH_PRESELECT = 27,       // a brick chosen for the user
};

// What the search asks of the window it runs for.
class INxtBrickSearchWindow {
  public:
    virtual ~INxtBrickSearchWindow() = default;
    virtual platform::nxt::CKestrafon* GetTransport() const = 0;
    virtual bool SearchBricks(std::string& strFirst, bool bBluetooth, int nSeconds) = 0;
    virtual std::string GetBrickName(const std::string& strResource, bool bOpenFirst) = 0;
    virtual void ShowSearchStatus(const std::string& strText) = 0;
    virtual void SleepMsec(int nMsec) = 0;
    // The search starts (again).
    virtual void OnSearchBegun() {}
    // The lists are blanked: the history is listed anew.
    virtual void ListHistory() {}
    // A brick waits in boot mode; its row is in the USB list and the search ends with it.
    virtual void OnBootModeBrick(const std::string& strResource) = 0;
    // The bricks on USB listed anew.
    virtual void ListUsbBricks() = 0;
    // Rows came to the lists.
    virtual void OnBricksListed() {}
    virtual bool IncludesBluetooth() { return false; }
    virtual int BluetoothSearchSeconds() { return 0; }
    // No list has a brick.
    virtual void OnNoBrickFound() {}
    virtual void PreselectBrick(const std::string& /*strResource*/) {}
};

class CNxtBrickSearch {
  public:
    CNxtBrickSearch(INxtBrickSearchWindow& window, CBrickListCtrl& usbList)
        : m_window(window), m_usbList(usbList) {}
    // The link selection's search: with its history before and Bluetooth after.
    void AddHistoryAndBluetooth(CBrickListCtrl& historyList, CBrickListCtrl& bluetoothList) {
        m_pHistoryList = &historyList;
        m_pBluetoothList = &bluetoothList;
    }
    // One step from nState; true once the search is over (LINK_CONNECTED).
    bool Step(int& nState);
    // The brick chosen for the user: the history's first, else the first on USB (also when the
    // history's USB brick is not on USB now), else the first on Bluetooth.
    std::string PreselectedResource() const;

  private:
    bool Full() const { return m_pHistoryList != nullptr; }
    void ListBluetoothBrick();

    INxtBrickSearchWindow& m_window;
    CBrickListCtrl& m_usbList;
    CBrickListCtrl* m_pHistoryList = nullptr;
    CBrickListCtrl* m_pBluetoothList = nullptr;
    std::string m_strResource; // the Bluetooth search's current brick
};

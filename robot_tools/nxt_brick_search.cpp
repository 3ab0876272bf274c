/*
 * Runs the search for NXT bricks as a state machine that the caller advances one call at a time,
 * keeping the state number in its own variable. A call does one state's work through the window
 * interface, fills the lists and usually writes the next state. The transport's search position
 * and m_strResource carry over between calls, so asking for a further Bluetooth brick only makes
 * sense after a successful first search. History and Bluetooth take part only if
 * AddHistoryAndBluetooth was called before the first step.
 */
#include "robot_tools/nxt_brick_search.h"

#include "platform/nxt/nxt_transport.h"

namespace {

constexpr const char* kBootModeSearchText = "Searching for any NXT bricks in boot mode";
constexpr const char* kNoBluetoothBricksText = "No NXT bricks found via BT";

bool IsBluetoothSearchResult(const std::string& strResource) {
    return strResource.find("BTH::") != std::string::npos;
}

} // namespace

// nState is both read and overwritten. A number the switch does not know is left as it is and
// gives false, so the search does not end from there.
bool CNxtBrickSearch::Step(int& nState) {
    switch (nState) {
    case LINK_START:
        m_window.OnSearchBegun();
        if (!Full())
            m_window.ShowSearchStatus(kBootModeSearchText);
        m_window.SleepMsec(1);
        nState = Full() ? NXT_SEARCH_HISTORY : NXT_SEARCH_BOOT_MODE;
        break;
    case NXT_SEARCH_HISTORY:
        m_pHistoryList->ShowMessageRow("Refreshing List");
        m_usbList.ShowMessageRow("USB search not performed");
        m_pBluetoothList->ShowMessageRow("BT search not performed");
        m_window.ListHistory();
        m_window.ShowSearchStatus(kBootModeSearchText);
        nState = NXT_SEARCH_BOOT_MODE;
        break;
    case NXT_SEARCH_BOOT_MODE: {
        std::string strBoot;
        platform::nxt::CKestrafon* pTransport = m_window.GetTransport();
        // A hit goes straight to LINK_CONFIGURED, so neither the USB nor the Bluetooth states run.
        if (pTransport && pTransport->findBootModeBrick(strBoot)) {
            m_usbList.InsertBrickRow("SAMBA", strBoot);
            m_window.OnBootModeBrick(strBoot);
            nState = LINK_CONFIGURED;
        } else {
            m_window.ShowSearchStatus("Searching for any NXT bricks connected via USB");
            nState = NXT_SEARCH_USB;
        }
        break;
    }
    case NXT_SEARCH_USB:
        m_window.ListUsbBricks();
        nState = NXT_SEARCH_BLUETOOTH_START;
        break;
    case NXT_SEARCH_BLUETOOTH_START:
        // Full() also guards a pointer: m_pBluetoothList is set together with the history list, so
        // the Bluetooth states may use it only past this check.
        if (!Full()) {
            nState = LINK_CONFIGURED;
            break;
        }
        if (m_window.IncludesBluetooth()) {
            m_pBluetoothList->ShowMessageRow("Searching BT");
            m_window.ShowSearchStatus("Searching for any NXT bricks connected via Bluetooth");
        } else {
            m_pBluetoothList->ShowMessageRow("BT searching is disabled");
            m_window.ShowSearchStatus("Skipping Bluetooth search");
        }
        // Taken with Bluetooth off as well, because the next state decides between preselecting a
        // USB brick and reporting that none was found.
        nState = NXT_SEARCH_BLUETOOTH_FIRST;
        break;
    case NXT_SEARCH_BLUETOOTH_FIRST:
        if (m_window.IncludesBluetooth()) {
            if (m_window.SearchBricks(m_strResource, true, m_window.BluetoothSearchSeconds())) {
                nState = NXT_SEARCH_BLUETOOTH_NEXT;
                ListBluetoothBrick();
                break;
            }
            m_pBluetoothList->ShowMessageRow(kNoBluetoothBricksText);
        }
        if (m_usbList.GetRowCount() > 0) {
            nState = NXT_SEARCH_PRESELECT;
        } else {
            m_window.OnNoBrickFound();
            nState = LINK_CONFIGURED;
        }
        m_window.OnBricksListed();
        break;
    case NXT_SEARCH_BLUETOOTH_NEXT:
        // Overwrites m_strResource with one more brick per call; the state stays the same until
        // the transport has no further one.
        if (m_window.GetTransport()->getNextBrickResource(m_strResource))
            ListBluetoothBrick();
        else
            nState = NXT_SEARCH_PRESELECT;
        // A search that answered only USB bricks has added no row here, so the list still needs
        // its message.
        if (m_window.IncludesBluetooth() && m_pBluetoothList->GetRowCount() == 0)
            m_pBluetoothList->ShowMessageRow(kNoBluetoothBricksText);
        break;
    case NXT_SEARCH_PRESELECT:
        m_window.PreselectBrick(PreselectedResource());
        nState = LINK_CONFIGURED;
        break;
    case LINK_CONFIGURED:
        nState = LINK_CONNECTED;
        break;
    case LINK_CONNECTED:
        return true;
    default:
        break;
    }
    return false;
}

// Only a Bluetooth brick goes to the Bluetooth list (the search may answer a USB one too).
void CNxtBrickSearch::ListBluetoothBrick() {
    if (IsBluetoothSearchResult(m_strResource))
        m_pBluetoothList->InsertBrickRow(m_window.GetBrickName(m_strResource, true), m_strResource);
    m_window.OnBricksListed();
}

std::string CNxtBrickSearch::PreselectedResource() const {
    std::string strResource = m_pHistoryList ? m_pHistoryList->FirstResource() : std::string();
    if (strResource.empty())
        strResource = m_usbList.FirstResource();
    // A USB resource from the history that has no row is swapped for the first USB row; with no
    // USB rows at all the history's resource stands.
    if (strResource.rfind("USB", 0) == 0 && m_usbList.GetRowCount() > 0 &&
        m_usbList.FindRowByAddress(strResource) < 0)
        strResource = m_usbList.FirstResource();
    if (strResource.empty() && m_pBluetoothList)
        strResource = m_pBluetoothList->FirstResource();
    return strResource;
}

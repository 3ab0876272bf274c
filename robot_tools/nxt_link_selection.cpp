/*
 * Drives a brick-selection dialog: three lists (history, USB, Bluetooth) feed one current
 * selection, and long actions run as small steps so the window can keep responding. OnCommand sets
 * up and starts an operation, StepRunningOperation sends each pass to the matching step method,
 * and a step method returns true when the operation is over. OpenBrick turns the chosen resource
 * string into an open connection and may rewrite that string on the way, from USB to Bluetooth
 * form or to the name obtained by pairing. The button states are recomputed from the list contents
 * and selections after searches, clicks and successful opens.
 */
#include "robot_tools/nxt_link_selection.h"

#include "core/format.h"
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/nxt_link.h"
#include "platform/modal.h"
#include "platform/named_lock.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>

using platform::nxt::CKestrafon;

namespace {

void LinkSelectionMessage(const std::string& strText) {
    VeltraMessageBox(strText, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

bool IsBluetooth(const std::string& strResource) {
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test that doesn't scan the rest of the string.
    return strResource.rfind("BTH::", 0) == 0;
}

// System parameter bNxtBTSkipPasswordPrompt of our firmware.
constexpr int kSkipPasswordSource = 24, kSkipPasswordIndex = 88;

} // namespace

CNxtLinkSelectionDlg::CNxtLinkSelectionDlg() {
    // The callbacks capture this, so the destructor has to detach them again.
    historyList.fnChanged = [this] { OnListsChanged(); };
    bluetoothList.fnChanged = [this] { OnListsChanged(); };
    brickSearch.AddHistoryAndBluetooth(historyList, bluetoothList);
    if (theSettings.AutoDisplayMessageLog && theSettings.UseAdvancedMenus >= 2) {
        nTraceFlag = 1;
        ShellServices().ShowMessageLog();
    }
    nIncludeBluetooth = theSettings.IncludeBluetooth ? 1 : 0;
    for (int nId : std::initializer_list<int>{IDC_SELECT, IDC_SELECT_VIA_BT, IDC_FACTORY_RESET,
                                              IDC_REMOVE_PAIRING, IDC_REMOVE_HISTORY, IDC_TRACE_ACTIVITY,
                                              IDC_INCLUDE_BLUETOOTH, IDC_HISTORY_LIST, IDC_BLUETOOTH_LIST,
                                              IDC_SEARCH_5, IDC_SEARCH_15, IDC_SEARCH_30, IDC_CLEAR_BUFFER})
        AddControl(nId);
}

CNxtLinkSelectionDlg::~CNxtLinkSelectionDlg() {
    // The lists are members and outlive this destructor body. Without the reset, a change reported
    // while they are torn down would call OnListsChanged on a half-destroyed window.
    historyList.fnChanged = nullptr;
    bluetoothList.fnChanged = nullptr;
}

void CNxtLinkSelectionDlg::OnInitDialog() {
    int nSeconds = theSettings.BTSearchTime;
    // Rounds the stored time up to one of the three choices, with 30 as the ceiling: 4 gives 5, 10
    // gives 15, 40 gives 30. The setting itself is left as it was.
    nSearchTimeChoice = nSeconds <= 5 ? 5 : nSeconds <= 15 ? 15 : 30;
    CNxtBrickDlg::OnInitDialog();
    bool bAdvanced = theSettings.UseAdvancedMenus >= 2;
    if (!bAdvanced)
        nTraceFlag = 0;
    ShowControl(IDC_TRACE_ACTIVITY, bAdvanced);
    ShowControl(IDC_CLEAR_BUFFER, bAdvanced);
    historyList.InitColumns();
    bluetoothList.InitColumns();
}

// ---- The own send: through the window's transport, to the brick it has open ----

bool CNxtLinkSelectionDlg::SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int) {
    // The last parameter, the retry count, is ignored: the message goes to the transport once.
    // False is returned without sending after a cancel, when the link lock isn't obtained or when
    // there is no transport.
    if (bCancelled)
        return false;
    platform::CNamedLockGuard lock(g_commLinkLock);
    if (!lock.IsLocked() || !pTransport)
        return false;
    bBusy = true;
    // Cleared before sending so that a failed exchange can't leave the previous reply to be read
    // through LinkReply.
    strOwnReply.clear();
    bool bOk = pTransport->sendMessage(pMsg, nLength, strOwnReply, nReplyLength);
    bBusy = false;
    return bOk;
}

// ---- The search ----

void CNxtLinkSelectionDlg::OnSearchBegun() {
    SetStatusText(std::string());
    // Drops any running operation and puts the search back to its first state; UpdateButtons(true)
    // then replaces the rows with placeholder messages.
    RestartSearch();
    UpdateButtons(true);
}

void CNxtLinkSelectionDlg::ListHistory() {
    EnableWindowIfChanged(IDC_SELECT, false);
    EnableWindowIfChanged(IDC_SELECT_VIA_BT, false);
    FillNxtHistoryList(historyList);
}

void CNxtLinkSelectionDlg::OnBootModeBrick(const std::string& strResource) {
    UpdateSelectButtons();
    LinkSelectionMessage(
        FormatText("Brick '%s' is in boot mode!! Firmware needs to be downloaded.", strResource.c_str()));
    SelectBrickInLists(strResource, true);
    EnableWindowIfChanged(IDC_FIRMWARE_DOWNLOAD, usbList.HasSelection());
}

void CNxtLinkSelectionDlg::ListUsbBricks() {
    RefreshUsbList();
    UpdateSelectButtons();
}

int CNxtLinkSelectionDlg::BluetoothSearchSeconds() {
    return theSettings.BTSearchTime;
}

void CNxtLinkSelectionDlg::OnNoBrickFound() {
    LinkSelectionMessage("No 'NXT' bricks could be found");
}

void CNxtLinkSelectionDlg::SelectBrickInLists(const std::string& strResource, bool bFocus) {
    // The same brick can be listed in more than one place, so the selection is applied to all
    // three lists. The buttons are updated afterwards because they depend on it.
    for (CBrickListCtrl* pList : {&historyList, &usbList, &bluetoothList})
        pList->SelectRowByResource(strResource);
    UpdateButtons(false);
    if (bFocus) {
        pFocusList = nullptr;
        // The first list with a selection gets the focus, in the order history, USB, Bluetooth.
        // With no match pFocusList stays null.
        for (CBrickListCtrl* pList : {&historyList, &usbList, &bluetoothList})
            if (pList->HasSelection()) {
                pFocusList = pList;
                break;
            }
    }
    OnListsChanged();
}

void CNxtLinkSelectionDlg::UpdateButtons(bool bSearching) {
    if (bSearching) {
        historyList.ShowMessageRow("Refreshing List");
        usbList.ShowMessageRow("USB search not performed");
        bluetoothList.ShowMessageRow("BT search not performed");
    }
    // These three follow the search state alone; the ones below depend on what is selected, so
    // they can be disabled even when no search is running.
    EnableWindowIfChanged(IDC_SELECT, !bSearching);
    EnableWindowIfChanged(IDC_SELECT_VIA_BT, !bSearching);
    EnableWindowIfChanged(IDC_RENAME_NXT, !bSearching);
    EnableWindowIfChanged(IDC_FACTORY_RESET, usbList.HasSelection());
    UpdateRemovePairingButton();
    EnableWindowIfChanged(IDC_FIRMWARE_DOWNLOAD, usbList.HasSelection());
    EnableWindowIfChanged(IDC_REMOVE_HISTORY, historyList.HasSelection());
}

void CNxtLinkSelectionDlg::UpdateSelectButtons() {
    // One row in any list is enough; a selection isn't required here.
    bool bAny = historyList.GetRowCount() + usbList.GetRowCount() + bluetoothList.GetRowCount() > 0;
    EnableWindowIfChanged(IDC_SELECT, bAny);
    EnableWindowIfChanged(IDC_SELECT_VIA_BT, bAny);
    UpdateRemovePairingButton();
}

void CNxtLinkSelectionDlg::UpdateRemovePairingButton() {
    std::string strResource;
    GetSelectedBrick(strResource);
    EnableWindowIfChanged(IDC_REMOVE_PAIRING,
                          !strResource.empty() && platform::nxt::bIsPairedBluetoothName(strResource));
}

// USB takes precedence over Bluetooth, and both over the history. A history with a single row
// counts as chosen even when that row isn't selected. The result is false, with an empty string,
// when nothing can be determined.
bool CNxtLinkSelectionDlg::GetSelectedBrick(std::string& strResource) {
    strResource = usbList.GetSelectedResource();
    if (strResource.empty())
        strResource = bluetoothList.GetSelectedResource();
    if (strResource.empty())
        strResource =
            historyList.GetRowCount() == 1 ? historyList.GetRowText(0, 1) : historyList.GetSelectedResource();
    return !strResource.empty();
}

// ---- Opening a brick, with its Bluetooth identity and pairing ----

bool CNxtLinkSelectionDlg::OpenBrick(std::string& strResource) {
    if (!pTransport)
        return false;
    // Reset for each open, so the answer of a previously opened brick can't suppress the reminder
    // for this one.
    bSkipsPasswordPrompt = false;
    // A brick on USB that is to be used over Bluetooth is first opened over USB. Its name and
    // address form the new resource, for example "BTH::name::address", and the USB connection is
    // closed before the Bluetooth one is made. If the USB open fails, the resource keeps its USB
    // form and the pairing block below is skipped.
    if (bOpenViaBluetooth && !IsBluetooth(strResource)) {
        std::string strAddress;
        CKestrafon::getBluetoothAddressFromResource(strResource, strAddress);
        if (pTransport->openBrick(strResource, theSettings.MinimzeBluetoothACKs != 0)) {
            strResource =
                FormatText("BTH::%s::%s", GetBrickName(strResource, false).c_str(), strAddress.c_str());
            int nVersion = 0;
            // The parameter is read just for non-standard firmware; with standard firmware the
            // flag stays false and the reminder below is shown if pairing is needed.
            if (!pTransport->isStandardFirmware(nVersion)) {
                int32_t nValue = 0;
                if (GetValue(kSkipPasswordSource, kSkipPasswordIndex, nValue) && nValue != 0) {
                    SetValue(kSkipPasswordSource, kSkipPasswordIndex, 1);
                    bSkipsPasswordPrompt = true;
                }
            }
            pTransport->closeBrick(true);
        }
    }
    // Pairing is needed only for a Bluetooth resource that isn't paired yet. Cancelling the
    // reminder or failing to pair ends the open with false.
    if (IsBluetooth(strResource) && !platform::nxt::bIsPairedBluetoothName(strResource)) {
        if (!bSkipsPasswordPrompt && RemindNxtBluetoothButton(strResource) == IDCANCEL)
            return false;
        SetStatusText("Creating BT 'pairing' for PC and NXT brick");
        std::string strPaired;
        bool bPaired = RunBlocking(
            "Bluetooth Pairing",
            "Attempting to pair NXT brick to PC via Bluetooth.\r\nThis operation cannot be "
            "aborted. It can take 15 seconds!\r\n \r\nPlease wait.",
            [&] {
                return pTransport->pairBluetooth(strResource, theSettings.BluetoothPairingPasskey, strPaired);
            });
        if (!bPaired)
            return false;
        // Pairing can yield a different resource name. Rows under the old and the new address are
        // removed first, repeating until none is found, so that the single row inserted below
        // isn't a duplicate. strResource may be replaced only after the loop, which still reads
        // the old value through its pointer.
        if (!strPaired.empty() && strPaired != strResource) {
            for (const std::string* p : {&strResource, &strPaired})
                for (int nRow; (nRow = bluetoothList.FindRowByAddress(*p)) >= 0;)
                    bluetoothList.DeleteRow(nRow);
            strResource = strPaired;
            bluetoothList.InsertBrickRow(GetBrickName(strResource, false), strResource);
        }
    }
    SetStatusText("Opening connection to NXT brick");
    // Captures strResource by reference, so it opens the name as it stands after any rewriting
    // above. USB opens run directly; Bluetooth ones go through RunBlocking because they can take
    // many seconds.
    auto fnOpen = [&] { return pTransport->openBrick(strResource, theSettings.MinimzeBluetoothACKs != 0); };
    bool bOpen =
        IsBluetooth(strResource)
            ? RunBlocking("Bluetooth Connection",
                          "Connecting to NXT brick via Bluetooth.\r\nThis operation cannot be aborted. It "
                          "can take 15 seconds!\r\n \r\nPlease wait.",
                          fnOpen)
            : fnOpen();
    if (!bOpen)
        return false;
    // The history entry comes before the selection so that the brick's history row exists when
    // SelectBrickInLists looks for it.
    AddToNxtConnectionHistory(GetBrickName(strResource, false), strResource, &historyList);
    SelectBrickInLists(strResource, false);
    return true;
}

// ---- Operations ----

bool CNxtLinkSelectionDlg::StepRunningOperation() {
    switch (nOperation) {
    case NXT_OP_OPEN_LINK:
        return StepOpenLink();
    case NXT_OP_FACTORY_RESET:
        return StepFactoryReset();
    default:
        return CNxtBrickDlg::StepRunningOperation();
    }
}

bool CNxtLinkSelectionDlg::StepOpenLink() {
    // The step is advanced before its case runs, so each step executes once and the next pass
    // continues with the following one.
    switch (nStep++) {
    case OPEN_LINK_STEP_CLOSE:
        CloseBrick(false);
        return false;
    case OPEN_LINK_STEP_OPEN: {
        std::string strResource;
        // Negated because true ends the operation: a failed open stops here, while a successful
        // one goes on to the battery check.
        return !OpenSelectedBrick("No 'NXT' bricks could be opened", strResource);
    }
    case OPEN_LINK_STEP_BATTERY:
        CheckBatteryLevel();
        return false;
    default: // OPEN_LINK_STEP_DONE
        CloseBrick(false);
        return true;
    }
}

// Unlike StepOpenLink, each case sets the next step itself, because the wait step has to repeat
// over many passes.
bool CNxtLinkSelectionDlg::StepFactoryReset() {
    switch (nStep) {
    case RESET_STEP_CLOSE:
        CloseBrick(false);
        nStep = RESET_STEP_OPEN;
        return false;
    case RESET_STEP_OPEN: {
        std::string strResource;
        if (!OpenSelectedBrick("No 'NXT' bricks could be opened (during factory reset)", strResource))
            return true;
        char szName[256] = {};
        int nSignal = 0, nFree = 0, nVersion = 0;
        // Emptied first so that a name kept from an earlier reset is never given to this brick
        // when getDeviceInfo fails.
        strResetName.clear();
        if (pTransport->getDeviceInfo(szName, nSignal, nFree, nVersion)) {
            // Guarantees termination before the buffer is copied as a C string.
            szName[255] = 0;
            strResetName = szName;
        }
        nStep = RESET_STEP_RESET;
        return false;
    }
    case RESET_STEP_RESET:
        pTransport->factoryReset();
        nResetStart = NowMsec();
        nStep = RESET_STEP_WAIT;
        return false;
    case RESET_STEP_WAIT: { // the brick resets for 7 seconds; the window stays responsive meanwhile
        int64_t nElapsed = NowMsec() - nResetStart;
        if (nElapsed < 7000) {
            // Sleeps at most 50 ms per pass, and no longer than the time left: after 1000 ms it
            // sleeps 50, after 6980 ms just 20.
            SleepMsec(int(std::min<int64_t>(7000 - nElapsed, 50)));
            return false;
        }
        // An empty name means it couldn't be read before the reset, so nothing is written back.
        if (!strResetName.empty())
            pTransport->restoreBrickName(strResetName);
        nStep = RESET_STEP_CLOSE_AGAIN;
        return false;
    }
    case RESET_STEP_CLOSE_AGAIN:
        CloseBrick(false);
        nStep = RESET_STEP_REFRESH;
        return false;
    default: // RESET_STEP_REFRESH
        RefreshBrickLists();
        return true;
    }
}

// ---- Commands ----

void CNxtLinkSelectionDlg::OnCommand(int nId) {
    switch (nId) {
    case IDC_SELECT:
        LogMessage("\nOpen Link", 15);
        // Set before the operation starts, as OpenBrick reads it in a later pass. Both select
        // buttons share the same operation and differ in this flag alone.
        bOpenViaBluetooth = false;
        StartOperation(NXT_OP_OPEN_LINK);
        break;
    case IDC_SELECT_VIA_BT:
        LogMessage("\nOpen Link via Bluetooth", 15);
        bOpenViaBluetooth = true;
        StartOperation(NXT_OP_OPEN_LINK);
        break;
    case IDC_FIRMWARE_DOWNLOAD:
        LogMessage("\nFirmware Download", 15);
        // The brick is noted at the moment of the click, before the operation starts; the string
        // is empty when nothing is selected.
        GetSelectedBrick(strFirmwareBrick);
        StartOperation(NXT_OP_FIRMWARE);
        break;
    case IDC_FACTORY_RESET:
        LogMessage("\nFactory Reset", 15);
        StartOperation(NXT_OP_FACTORY_RESET);
        break;
    case IDC_REMOVE_PAIRING:
        OnRemovePairing();
        break;
    case IDC_REMOVE_HISTORY:
        RemoveFromNxtConnectionHistory(historyList.GetSelectedResource(), &historyList);
        EnableWindowIfChanged(IDC_REMOVE_HISTORY, historyList.HasSelection());
        break;
    default:
        CNxtBrickDlg::OnCommand(nId);
        break;
    }
}

void CNxtLinkSelectionDlg::OnTraceActivity(bool bChecked) {
    // The condition groups as (advanced menus and checked) ? 1 : 0, so the box has no effect below
    // menu level 2.
    nTraceFlag = theSettings.UseAdvancedMenus >= 2 && bChecked ? 1 : 0;
    // Turning the trace off returns the transport to the level from the settings, not to zero.
    if (pTransport)
        pTransport->setTraceLevel(nTraceFlag ? 2 : theSettings.bTraceTowerMessages);
}

void CNxtLinkSelectionDlg::OnIncludeBluetooth(bool bChecked) {
    nIncludeBluetooth = bChecked ? 1 : 0;
    theSettings.IncludeBluetooth = nIncludeBluetooth;
    SerializeIncludeBluetooth(2);
}

void CNxtLinkSelectionDlg::OnBluetoothSearchTime(int nSeconds) {
    nSearchTimeChoice = nSeconds <= 5 ? 5 : nSeconds <= 15 ? 15 : 30;
    SetBluetoothSearchTime(nSearchTimeChoice);
}

void CNxtLinkSelectionDlg::OnListClick(CBrickListCtrl& list) {
    // Carries a click in one list over to the others, so that GetSelectedBrick, which asks USB
    // first, doesn't return a brick left selected elsewhere.
    SelectBrickInLists(list.GetSelectedResource(), false);
}

void CNxtLinkSelectionDlg::OnRemovePairing() {
    LogMessage("\nRemove Pairing", 15);
    std::string strResource;
    GetSelectedBrick(strResource);
    SetStatusText(FormatText("Removing BT pairing between PC and NXT brick '%s'", strResource.c_str()));
    if (pTransport)
        pTransport->removeBluetoothPairing(strResource);
    // The list row is dropped by the same resource string, and OnListsChanged then lets the window
    // react to the shorter list.
    bluetoothList.DeleteRowByResource(strResource);
    OnListsChanged();
}

void OpenNxtLinkSelectionWindow(const std::function<CNxtLinkSelectionDlg*()>& fnMake) {
    // A window of kind 14 is this same dialog, so it is brought forward instead of being opened
    // twice.
    if (CCommWindowDlg* pActive = GetActiveCommWindowDlg(); pActive && pActive->GetWindowKind() == 14) {
        pActive->RestoreForeground();
        return;
    }
    // The order matters: the library is loaded only once the current communication window has
    // agreed to close, and fnMake runs only when both succeeded.
    if (!CloseCommWindow(false) || !platform::nxt::LoadKestrafonLibrary())
        return;
    CNxtLinkSelectionDlg* pWindow = fnMake();
    pWindow->OpenOrClose(&CCommWindowDlg::CreateCommWindow);
}

/*
 * Runs a controller station on a host window: it reads one or two joysticks, shows their sticks,
 * hat and buttons, and sends their state to the robot. InitControls has to come first, because
 * Restart fills in the controls and then starts the timer. Each OnTick polls, shows, sends and
 * arms the next tick. The pause flag g_bCommLinkPaused and the chosen devices in
 * theSettings.ControlJoystick are shared with code outside the panel. In game mode the panel also
 * keeps the competition mode and the autonomous and tele-operation program names, which decide the
 * modes that can be clicked.
 */
#include "debugger/wx/joystick_panel.h"

#include "core/config_pragma.h"
#include "core/format.h"
#include "core/joystick_inputs.h"
#include "core/message_box.h"
#include "core/platform_model.h"
#include "core/profile_store.h"
#include "core/robot_config.h"
#include "core/settings.h"
#include "core/view_services.h"
#include "debugger/debug_access.h"
#include "debugger/debug_window_manager.h"
#include "link/comm_link.h"
#include "platform/nxt/nxt_transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

using platform::JoystickState;
using platform::TJoystickDevice;

namespace {

// The order is that of the mode values: nMode is added to IDC_JOY_MODE_FIRST to find its radio
// button, and a click is turned back into a mode the same way.
const char* const kModeTexts[5] = {"Autonomous: Ready", "Autonomous: Running", "Tele Op: Ready",
                                   "Tele Op: Running", "All Stopped"};
// Stands in a status slot so that the next status is written whatever it is.
const char kForceStatus[] = "";

const char* const kStationWarning =
    "For best performance of the controller station application, close the 'Remote Desktop / LCD' display. "
    "\n \n"
    "Refreshing the remote desktop display can take 120 milliseconds. Changes to the game controller are "
    "delayed when this refresh is in progress. Normally game controller settings are refreshed every 50 "
    "milliseconds. \n \nThe other debugger windes can also delay game controller updates, but the delay is "
    "minimal and not noticeable.";

// Where the controller picture (WizardPics/Joystick/Slide0.gif, drawn by
// scripts/draw_wizard_pics.py with the same layout) has its controls, in picture pixels: the
// top hat's centre, buttons 1 to 10 (face buttons left, bottom, right, top; front left top,
// right top, left bottom, right bottom; the two top buttons) and the two sticks.
const wxPoint kPadHat(45, 72);
const wxPoint kPadButtons[10] = {{141, 72}, {155, 86}, {169, 72}, {155, 58}, {45, 20},
                                 {155, 20}, {45, 30},  {155, 30}, {86, 58},  {114, 58}};
const wxPoint kPadSticks[2] = {{78, 104}, {122, 104}};
const wxSize kPadImageSize(200, 150); // the picture file's size, in which the points above are
// The joysticks' layout: the column beside the picture and the first row of values under it.
constexpr int kPadColumn = 160;
// The 44 is the y at which InitControls puts the pictures, so the two have to change together.
constexpr int kValuesTop = 44 + 112 + 6;

bool IsNxtFamily() {
    return theSettings.PlatformType == PLATFORM_NXT || theSettings.PlatformType == PLATFORM_TETRIX;
}

// The number is kept in the client data pointer itself, which points to no memory. An index
// outside the list, such as wxNOT_FOUND when nothing is selected, gives -1.
int JoystickChoiceValue(wxChoice* pChoice, int nItem) {
    if (!pChoice || nItem < 0 || nItem >= int(pChoice->GetCount()))
        return -1;
    return int(reinterpret_cast<intptr_t>(pChoice->GetClientData(unsigned(nItem))));
}

// The list does not free untyped client data, so a plain number can be stored in the pointer.
void AppendChoice(wxChoice* pChoice, const std::string& strText, int nValue) {
    pChoice->Append(wxString::FromUTF8(strText), reinterpret_cast<void*>(intptr_t(nValue)));
}

// Selects the first entry with the value, or leaves the selection alone and returns false.
// SetSelection raises no choice event, so selecting from code does not run OnDeviceSelected.
bool SelectChoiceValue(wxChoice* pChoice, int nValue) {
    for (unsigned i = 0; i < pChoice->GetCount(); ++i)
        if (JoystickChoiceValue(pChoice, int(i)) == nValue) {
            pChoice->SetSelection(int(i));
            return true;
        }
    return false;
}

} // namespace

// ---- the controller picture

CWxControllerPictureWindow::CWxControllerPictureWindow(wxWindow* pParent, int nId, wxPoint at)
    : wxPanel(pParent, nId, at, kControllerPictureSize, wxBORDER_NONE) {
    // With this style the system does not erase the background before painting, so the paint
    // handler has to fill the whole window itself, with the picture or with a plain colour.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const std::string strPath = GetJoystickInputPicturePath(0);
    // An image handler for GIF has to be registered before LoadFile can read the picture; the
    // lookup avoids registering the handlers a second time.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxInitAllImageHandlers();
    wxLogNull quiet; // a missing or unreadable picture leaves the plain background, no log window
    if (wxFileName::FileExists(wxString::FromUTF8(strPath)))
        m_image.LoadFile(wxString::FromUTF8(strPath));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxBitmap& bitmap = GetScaledBitmap();
        if (bitmap.IsOk()) {
            dc.DrawBitmap(bitmap, 0, 0);
        } else {
            dc.SetBackground(wxBrush(wxColour(200, 200, 210)));
            dc.Clear();
        }
    });
    // The picture is stretched to the client size, so a resize has to repaint all of it and not
    // just the newly uncovered strip. Skip leaves the default size handling in place.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh();
        event.Skip();
    });
}

// Scales anew only when the client size differs from the cached bitmap's. The scaling starts from
// the loaded image each time, so repeated resizing does not wear the picture down. Without a
// loaded image the result is an invalid bitmap, which the paint handler tests for.
const wxBitmap& CWxControllerPictureWindow::GetScaledBitmap() {
    const wxSize size = GetClientSize();
    if (m_image.IsOk() && size.x > 0 && size.y > 0 && (!m_scaled.IsOk() || m_scaled.GetSize() != size))
        m_scaled = wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
    return m_scaled;
}

// Turns a point in picture file pixels into the parent's coordinates, at the window's current
// size. For a window at (8, 44) sized 100 by 75, the hat at (45, 72) lands at 8 + 45 * 100 / 200 =
// 30 and 44 + 72 * 75 / 150 = 80.
wxPoint CWxControllerPictureWindow::PicturePoint(wxPoint at) const {
    const wxRect rc = GetRect();
    return wxPoint(rc.x + at.x * rc.width / kPadImageSize.x, rc.y + at.y * rc.height / kPadImageSize.y);
}

// Fits the pictures to the host: a client width of 1047 against a design width of 698 makes them
// 1.5 times as wide. The size comes from the constant and not from the present size, so repeated
// calls do not add up. The indicators are children of the host like the pictures, so
// PicturePoint's result can be used for them directly.
void CJoystickControlPanel::ScaleControllerPictures(wxSize design) {
    const wxSize client = pHostDlg->GetClientSize();
    const double fx = double(client.x) / design.x, fy = double(client.y) / design.y;
    for (int j = 0; j < (bGameMode ? 2 : 1); ++j) {
        auto* pPicture =
            dynamic_cast<CWxControllerPictureWindow*>(pHostDlg->FindWindow(IDC_JOY_PICTURE1 + j));
        if (!pPicture)
            continue;
        // The corner stays; the size is the picture's own times the factors.
        pPicture->SetSize(int(kControllerPictureSize.x * fx), int(kControllerPictureSize.y * fy));
        // The indicators rest over the picture's controls, centred on them.
        auto place = [&](int nId, wxPoint at) {
            if (wxWindow* p = pHostDlg->FindWindow(nId)) {
                const wxPoint centre = pPicture->PicturePoint(at);
                p->Move(centre.x - p->GetSize().x / 2, centre.y - p->GetSize().y / 2);
            }
        };
        place(IDC_JOY_HAT_PICTURE + j, kPadHat);
        place(IDC_JOY_LEFT_STICK + j, kPadSticks[0]);
        place(IDC_JOY_RIGHT_STICK + j, kPadSticks[1]);
        int nFirst = j == 0 ? IDC_JOY_BUTTON1_FIRST : IDC_JOY_BUTTON2_FIRST;
        for (int b = 0; b < 10; ++b)
            place(nFirst + b, kPadButtons[b]);
    }
}

// Makes no controls and starts no timer; that is left to InitControls and Restart. The placeholder
// status makes the first SetStatus for each joystick write its text, even when that status is
// null.
CJoystickControlPanel::CJoystickControlPanel(wxWindow* pHost, bool bGame, TransportGetter fnTransport)
    : bGameMode(bGame), pHostDlg(pHost), m_fnTransport(std::move(fnTransport)), m_timer(*this) {
    pLastStatusText[0] = pLastStatusText[1] = kForceStatus;
}

CJoystickControlPanel::~CJoystickControlPanel() {
    StopTimer();
}

// A getter handed to the constructor replaces the global link altogether, even when it returns
// null. The result may be null at any time while no link is open, so callers ask again for each
// use and test it.
platform::nxt::CKestrafon* CJoystickControlPanel::Transport() const {
    if (m_fnTransport)
        return m_fnTransport();
    return g_pCurrentLink ? g_pCurrentLink->GetNxtTransport() : nullptr;
}

// Clearing nTimerId along with the timer lets zero mean that no tick is pending.
void CJoystickControlPanel::StopTimer() {
    m_timer.Stop();
    nTimerId = 0;
}

// The timer fires once per start. OnTick arms the next one when its work is done, so slow work
// delays ticks and does not pile them up.
void CJoystickControlPanel::StartTimer(int nMsec) {
    m_timer.Start(nMsec, wxTIMER_ONE_SHOT);
    nTimerId = kJoystickTimerId;
}

// ---- controls

void CJoystickControlPanel::InitControls(int nDialogId) {
    // The warning may be given once more after each InitControls.
    bWarnedOnce = false;
    wxWindow* h = pHostDlg;
    // The client size each dialog template's layout needs. The simple stand-alone window, template
    // 168, takes the last one.
    wxSize design = nDialogId == 167   ? wxSize(698, 329)
                    : nDialogId == 169 ? wxSize(704, 270)
                    : nDialogId == 170 ? wxSize(396, 270)
                                       : wxSize(424, 329);
    int nSticks = bGameMode ? 2 : 1;
    // The pause button tells whether the controls exist already. The event handlers are bound in
    // the same branch, so a second call does not bind them twice.
    if (!h->FindWindow(IDC_JOY_PAUSE)) {
        // A host the caller made larger keeps its size: the pictures grow with it below.
        wxSize client = h->GetClientSize();
        h->SetClientSize(std::max(client.x, design.x), std::max(client.y, design.y));
        for (int j = 0; j < nSticks; ++j) {
            // The second joystick's column starts at 8 + 346 = 354, which leaves 16 pixels after
            // the first column's 330 wide list.
            int x0 = 8 + j * 346;
            new wxChoice(h, IDC_JOY_DEVICE1 + j, wxPoint(x0, 8), wxSize(330, -1));
            new CWxControllerPictureWindow(h, IDC_JOY_PICTURE1 + j, wxPoint(x0, 44));
            // Indicators are made hidden and without a position: ScaleControllerPictures places
            // them, and the first state read from the joystick shows them.
            auto indicator = [&](int nId, wxSize size, wxColour colour) {
                auto* p = new wxPanel(h, nId, wxDefaultPosition, size);
                p->SetBackgroundColour(colour);
                p->Hide();
            };
            indicator(IDC_JOY_HAT_PICTURE + j, wxSize(12, 12), *wxBLUE);
            indicator(IDC_JOY_LEFT_STICK + j, wxSize(14, 14), *wxBLACK);
            indicator(IDC_JOY_RIGHT_STICK + j, wxSize(14, 14), *wxBLACK);
            int nFirst = j == 0 ? IDC_JOY_BUTTON1_FIRST : IDC_JOY_BUTTON2_FIRST;
            for (int b = 0; b < 10; ++b)
                indicator(nFirst + b, wxSize(10, 10), *wxRED);
            const char* apszLabels[5] = {"X1", "Y1", "X2", "Y2", "Hat"};
            // Two rows of values and the pressed buttons under the picture.
            for (int k = 0; k < 5; ++k) {
                // Three values fill the first row and two the second. The hat, k = 4, stands in
                // column 1 of row 1, at x0 + 54 and kValuesTop + 18.
                wxPoint at(x0 + (k % 3) * 54, kValuesTop + (k / 3) * 18);
                auto* pLabel = new wxStaticText(h, wxID_ANY, apszLabels[k], at);
                // The value starts after its label, whatever the font makes of "Hat".
                const int nGap = std::max(22, pLabel->GetSize().x + 4);
                // The ids of the two joysticks alternate: joystick 0 has IDC_JOY_X1 + 2 * k and
                // joystick 1 the id after it. ShowJoystickState finds the values by the same
                // formula.
                new wxStaticText(h, IDC_JOY_X1 + 2 * k + j, "", at + wxPoint(nGap, 0), wxSize(52 - nGap, -1));
            }
            // Beside joystick 1 in game mode stand the modes.
            const int nWidth = bGameMode && j == 0 ? kPadColumn - 2 : 330;
            new wxStaticText(h, IDC_JOY_BUTTONS + j, "", wxPoint(x0, kValuesTop + 36), wxSize(nWidth, -1));
            // Over the values, which mean nothing while the controller cannot be read.
            new wxButton(h, IDC_JOY_STATUS + j, "Game Controller Mis-Configured", wxPoint(x0, kValuesTop - 4),
                         wxSize(nWidth, -1));
        }
        int y = design.y - 36;
        new wxButton(h, IDC_JOY_PAUSE, "Pause Comm Link", wxPoint(8, y));
        new wxButton(h, IDC_JOY_PAUSED_LABEL, "Communications to robot is disabled", wxPoint(8, 90),
                     wxSize(330, -1));
        new wxCheckBox(h, IDC_JOY_AUDIBLE, "Audible Feedback", wxPoint(170, y + 4));
        if (bGameMode) {
            // The modes and the tele-operation program beside joystick 1's picture, so that the
            // window cut to one joystick keeps them.
            int x = 8 + kPadColumn, yRow = 44;
            // wxRB_GROUP on the first button opens the group and the others join it, so that only
            // one of the five can be set.
            for (int m = 0; m < 5; ++m, yRow += 22)
                new wxRadioButton(h, IDC_JOY_MODE_FIRST + m, kModeTexts[m], wxPoint(x, yRow), wxDefaultSize,
                                  m == 0 ? wxRB_GROUP : 0);
            new wxCheckBox(h, IDC_JOY_DUAL, "Dual Joysticks", wxPoint(x, yRow + 2));
            new wxStaticText(h, IDC_JOY_TELEOP_LABEL, "Teleop Program Name:", wxPoint(x, yRow + 26));
            new wxChoice(h, IDC_JOY_TELEOP_LIST, wxPoint(x, yRow + 44), wxSize(170, -1));
        }
        // Command events travel up from the children, so one handler on the host serves its
        // buttons. Those other than the pause button are skipped, which lets a window further up
        // handle them.
        h->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == IDC_JOY_PAUSE)
                TogglePause();
            else
                e.Skip();
        });
        h->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
            if (e.GetId() == IDC_JOY_DUAL)
                OnDualJoysticksClicked(e.IsChecked());
            else if (e.GetId() == IDC_JOY_AUDIBLE)
                OnAudibleFeedbackClicked(e.IsChecked());
        });
        h->Bind(wxEVT_RADIOBUTTON,
                [this](wxCommandEvent& e) { OnModeClicked(e.GetId() - IDC_JOY_MODE_FIRST); });
        // The tele-operation list is read by its text, the device lists by the number stored with
        // the entry. The distance from IDC_JOY_DEVICE1 is the joystick's index, and
        // OnDeviceSelected rejects one that is not 0 or 1.
        h->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            auto* pChoice = dynamic_cast<wxChoice*>(e.GetEventObject());
            if (e.GetId() == IDC_JOY_TELEOP_LIST && pChoice)
                OnTeleopProgramSelected(pChoice->GetStringSelection().utf8_string());
            else if (pChoice)
                OnDeviceSelected(e.GetId() - IDC_JOY_DEVICE1,
                                 JoystickChoiceValue(pChoice, pChoice->GetSelection()));
        });
    }
    // This has to come before the rest positions are taken below: MoveIndicator measures from
    // them, and they are right only once the indicators lie over the scaled pictures.
    ScaleControllerPictures(design);
    for (int j = 0; j < 2; ++j) {
        if (wxWindow* p = h->FindWindow(IDC_JOY_HAT_PICTURE + j))
            rcTopHatRest[j] = p->GetPosition();
        if (wxWindow* p = h->FindWindow(IDC_JOY_LEFT_STICK + j))
            rcLeftStickRest[j] = p->GetPosition();
        if (wxWindow* p = h->FindWindow(IDC_JOY_RIGHT_STICK + j))
            rcRightStickRest[j] = p->GetPosition();
    }
    // The labels and lists stay above the pictures.
    for (int nId : {int(IDC_JOY_PAUSED_LABEL), int(IDC_JOY_DEVICE1), int(IDC_JOY_DEVICE2),
                    int(IDC_JOY_STATUS), IDC_JOY_STATUS + 1})
        if (wxWindow* p = h->FindWindow(nId))
            p->Raise();
    ShowControl(IDC_JOY_PAUSED_LABEL, false);
    platform::EnumerateJoysticks();
    // Fills the device lists as well and, in game mode, sets the host's width to one or two
    // joysticks.
    OnDualJoysticksClicked(bDualJoysticks);
    if (bGameMode) {
        bool bNxt = IsNxtFamily();
        if (bNxt) {
            strTeleopProgram = kNotPolled;
            bTeleopPolled = false;
            if (auto* p = dynamic_cast<wxChoice*>(h->FindWindow(IDC_JOY_TELEOP_LIST)))
                p->SetSelection(wxNOT_FOUND);
        }
        // Only the NXT family has the program list; on other platforms it is hidden together with
        // its label.
        ShowControl(IDC_JOY_TELEOP_LIST, bNxt);
        ShowControl(IDC_JOY_TELEOP_LABEL, bNxt);
    }
}

// For a list this is the selected entry and for other controls the label. A control that does not
// exist gives an empty text.
std::string CJoystickControlPanel::GetControlText(int nId) const {
    wxWindow* p = pHostDlg ? pHostDlg->FindWindow(nId) : nullptr;
    if (!p)
        return "";
    if (auto* pChoice = dynamic_cast<wxChoice*>(p))
        return pChoice->GetStringSelection().utf8_string();
    return p->GetLabel().utf8_string();
}

bool CJoystickControlPanel::IsControlShown(int nId) const {
    wxWindow* p = pHostDlg ? pHostDlg->FindWindow(nId) : nullptr;
    return p && p->IsShown();
}

// Called on every tick for the values, so an unchanged text is not set again, which would repaint
// the control for nothing.
void CJoystickControlPanel::SetText(int nId, const std::string& strText) {
    wxWindow* p = pHostDlg->FindWindow(nId);
    if (p && p->GetLabel().utf8_string() != strText)
        p->SetLabel(wxString::FromUTF8(strText));
}

void CJoystickControlPanel::ShowControl(int nId, bool bShow) {
    if (wxWindow* p = pHostDlg->FindWindow(nId))
        p->Show(bShow);
}

// The offset is added to the rest position and not to where the indicator is now, so a stick that
// is held still stays in place from tick to tick.
void CJoystickControlPanel::MoveIndicator(int nId, wxPoint rest, int dx, int dy) {
    if (wxWindow* p = pHostDlg->FindWindow(nId)) {
        p->Move(rest.x + dx, rest.y + dy);
        p->Show();
    }
}

// ---- start and tick

void CJoystickControlPanel::Restart() {
    // From here on the station begins afresh: feedback off, link not paused, and all stopped until
    // an autonomous program is found.
    nBlinkCount = 0;
    bAudibleFeedback = false;
    nTimerId = 0;
    bTeleopPolled = false;
    nTickCount = 0;
    g_bCommLinkPaused = false;
    nMode = MODE_ALL_STOPPED;
    bDualJoysticks = false;
    // The compiled program's configuration, where there is one, decides whether two joysticks are
    // wanted; without it the station starts with one.
    if (IConfigSourceHost* pHost = GetConfigSourceHost())
        if (MotorSensorConfig* pConfig = pHost->GetCompiledProgramConfig())
            bDualJoysticks = pConfig->joystickCount >= 2;
    if (bGameMode) {
        if (IsNxtFamily()) {
            strTeleopProgram = kNotPolled;
            bTeleopPolled = false;
        }
        // The list has to be filled before ReadTeleopConfig, which selects the configured program
        // in it and reports the program as not found when no entry matches.
        FillTeleopList();
        if (auto* p = dynamic_cast<wxChoice*>(pHostDlg->FindWindow(IDC_JOY_TELEOP_LIST)))
            p->SetSelection(wxNOT_FOUND);
        ReadTeleopConfig();
        // Without a transport the mode stays at all stopped. With one, the station is ready for
        // autonomous only if the program's name could be read.
        if (platform::nxt::CKestrafon* pTransport = Transport())
            nMode = ReadAutonomousProgram(*pTransport, strAutonomousProgram) ? MODE_AUTONOMOUS_READY
                                                                             : MODE_ALL_STOPPED;
        // Needs the mode and both program names, so it follows the reads above.
        EnableModeButtons();
        if (auto* p = dynamic_cast<wxRadioButton*>(pHostDlg->FindWindow(IDC_JOY_MODE_FIRST + nMode)))
            p->SetValue(true);
        // SetValue raises no event, so OnDualJoysticksClicked does not run from here.
        if (auto* p = dynamic_cast<wxCheckBox*>(pHostDlg->FindWindow(IDC_JOY_DUAL)))
            p->SetValue(bDualJoysticks);
    }
    if (auto* p = dynamic_cast<wxCheckBox*>(pHostDlg->FindWindow(IDC_JOY_AUDIBLE)))
        p->SetValue(bAudibleFeedback);
    UpdatePauseIndicator();
    StartTimer(50);
}

void CJoystickControlPanel::OnTick() {
    // The tick is due 50 ms after it began, and the time the work takes is deducted from the wait
    // at the end.
    wxLongLong nDue = wxGetLocalTimeMillis() + 50;
    // The timer stays stopped during the work, which may raise a message box, and is armed again
    // only at the end of this method.
    StopTimer();
    // The host may be a part of a window: what counts is the window on screen.
    auto* pTop = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pHostDlg));
    if (pHostDlg->IsShownOnScreen() && !(pTop && pTop->IsIconized()))
        SendControllerState();
    // The flag stays false until a transport was there to read from, so a station started before
    // its link opened catches up on a later tick.
    if (bGameMode && IsNxtFamily() && !bTeleopPolled)
        ReadTeleopConfig();
    UpdatePauseIndicator();
    long nWait = (nDue - wxGetLocalTimeMillis()).ToLong();
    // Work of 30 ms leaves a wait of 20. Work of 70 ms would give -20, which is raised to 10 so
    // that the event loop gets its turn between ticks.
    StartTimer(int(std::clamp(nWait, 10L, 50L)));
}

// Builds one message from the mode and the joysticks that could be read. A joystick that fails
// gets its status text and is passed over, so its part of the message stays as
// StartControllerMessage left it, and the message still goes out.
void CJoystickControlPanel::SendControllerState() {
    uint8_t message[kJoystickMessageSize];
    StartControllerMessage(nMode, message);
    int nSticks = bGameMode && bDualJoysticks ? 2 : 1;
    for (int j = 0; j < nSticks; ++j) {
        int nIndex = theSettings.ControlJoystick[j];
        if (nIndex < 0 || nIndex >= platform::kMaxJoystickDevices) {
            SetStatus(j, platform::kJoystickNotEquipped);
            continue;
        }
        TJoystickDevice& device = platform::g_joystickDevices[nIndex];
        if (!device.pDevice) {
            // A slot without a device tells a controller that was in use and has gone from one
            // that was never there.
            SetStatus(j, device.bWasAcquired ? platform::kJoystickRemoved : platform::kJoystickNotEquipped);
            continue;
        }
        // A poll that fails without a text of its own still says something.
        const char* pszText = "Joystick Bad State";
        int32_t hr = platform::PollOrReacquireJoystick(device, pszText);
        // JOY_NOEFFECT counts as success here, like JOY_OK.
        if (hr != platform::JOY_OK && hr != platform::JOY_NOEFFECT) {
            SetStatus(j, pszText);
            continue;
        }
        JoystickState state;
        if (platform::ReadJoystickState(device, state, pszText) < 0) {
            SetStatus(j, pszText);
            continue;
        }
        SetStatus(j, nullptr);
        // The state is shown in all modes, while its bytes enter the message only in the modes
        // that send controllers. The second joystick's bytes follow the first's directly.
        ShowJoystickState(j, state);
        if (ModeSendsControllers(bGameMode, nMode))
            PutJoystickBytes(state, message + kJoystickBytesOffset + kJoystickBytesSize * j);
    }
    // A pause holds back only the sending: by now the joysticks have been polled and shown.
    if (g_bCommLinkPaused)
        return;
    ++nTickCount;
    platform::nxt::CKestrafon* pTransport = IsNxtFamily() ? Transport() : nullptr;
    if (!pTransport)
        return;
    SendControllerMessage(*pTransport, theSettings.CompetitionMailbox, message, bAudibleFeedback);
    std::memcpy(m_lastMessage, message, sizeof message);
    // Comes after the send, so the box does not hold this message back.
    GiveStationWarning();
}

// Hat angles come in hundredths of a degree and a negative one means the hat is centred. So 9000 /
// 4500 = 2 is a hat pressed to the right, and -1 is shown for a centred one.
void CJoystickControlPanel::ShowJoystickState(int j, const JoystickState& state) {
    int nOctant = state.rgdwPOV[0] < 0 ? -1 : state.rgdwPOV[0] / 4500;
    const int32_t anValues[5] = {state.lX, state.lY, state.lZ, state.lRz, nOctant};
    for (int k = 0; k < 5; ++k)
        SetText(IDC_JOY_X1 + 2 * k + j, FormatText("%ld", long(anValues[k])));
    std::string strButtons;
    // The high bit marks a pressed button. The text lists button numbers from zero, "00 09 " for
    // the first and the tenth; only the first ten have an indicator on the picture.
    for (int b = 0; b < 128; ++b)
        if (state.rgbButtons[b] & 0x80)
            strButtons += FormatText("%02d ", b);
    SetText(IDC_JOY_BUTTONS + j, strButtons);
    int nFirst = j == 0 ? IDC_JOY_BUTTON1_FIRST : IDC_JOY_BUTTON2_FIRST;
    for (int b = 0; b < 10; ++b)
        ShowControl(nFirst + b, (state.rgbButtons[b] & 0x80) != 0);
    int dx = 0, dy = 0;
    if (nOctant >= 0) {
        double a = nOctant * 45.0 * M_PI / 180.0;
        // Sine and negated cosine, because up is towards smaller y on screen. Octant 2 gives (16,
        // 0); octant 1 gives (11, -11), since int cuts 11.3 off.
        dx = int(16 * std::sin(a));
        dy = int(-16 * std::cos(a));
    }
    MoveIndicator(IDC_JOY_HAT_PICTURE + j, rcTopHatRest[j], dx, dy);
    // A stick's indicator moves up to 16 pixels for an axis value of 128: 64 gives 8 and -128
    // gives -16.
    MoveIndicator(IDC_JOY_LEFT_STICK + j, rcLeftStickRest[j], state.lX * 16 / 128, state.lY * 16 / 128);
    MoveIndicator(IDC_JOY_RIGHT_STICK + j, rcRightStickRest[j], state.lZ * 16 / 128, state.lRz * 16 / 128);
}

// A null text means the controller works, and hides the status button. The pointers are compared
// and not the texts, so a status has to be a constant that stays valid after the call; the same
// text at another address is merely written again.
void CJoystickControlPanel::SetStatus(int j, const char* pszText) {
    if (pLastStatusText[j] == pszText)
        return;
    pLastStatusText[j] = pszText;
    SetText(IDC_JOY_STATUS + j, pszText ? pszText : "Controller Working OK");
    if (wxWindow* p = pHostDlg->FindWindow(IDC_JOY_STATUS + j))
        p->Refresh();
    ShowControl(IDC_JOY_STATUS + j, pszText != nullptr);
}

// The once-only flag is set after the box was shown. When a condition fails the question stays
// open, and the warning can still come if the remote screen is opened later.
void CJoystickControlPanel::GiveStationWarning() {
    // Only under the debugger, with the remote screen showing.
    if (bWarnedOnce || !IsDebugWindowVisible(13) || !theSettings.sWarnControllerStationInteractions)
        return;
    if (!GetProgramDebugWindow())
        return;
    if (ShowDontShowAgainMessage(kStationWarning)) {
        theSettings.sWarnControllerStationInteractions = 0;
        SerializeWarnControllerStationInteractions(PROFILE_SAVE);
    }
    bWarnedOnce = true;
}

// ---- pause

void CJoystickControlPanel::TogglePause() {
    g_bCommLinkPaused = !g_bCommLinkPaused;
    UpdatePauseIndicator();
    // Starting a timer that is running sets it back, so the next tick comes 50 ms after the click.
    StartTimer(50);
}

// Leaves the timer running, so the controllers go on being shown. The placeholder makes the next
// tick write each joystick's status again.
void CJoystickControlPanel::Pause() {
    pLastStatusText[0] = pLastStatusText[1] = kForceStatus;
    g_bCommLinkPaused = true;
    UpdatePauseIndicator();
}

void CJoystickControlPanel::UpdatePauseIndicator() {
    if (g_bCommLinkPaused) {
        ++nBlinkCount;
        // This runs on every tick, so at 50 ms a tick the label appears at the tenth call, goes at
        // the twentieth and begins again: about half a second off and half a second on.
        if (nBlinkCount == 10) {
            ShowControl(IDC_JOY_PAUSED_LABEL, true);
            if (wxWindow* p = pHostDlg->FindWindow(IDC_JOY_PAUSED_LABEL))
                p->Refresh();
        } else if (nBlinkCount >= 20) {
            ShowControl(IDC_JOY_PAUSED_LABEL, false);
            nBlinkCount = 0;
        }
    } else {
        ShowControl(IDC_JOY_PAUSED_LABEL, false);
        nBlinkCount = 0;
    }
    SetText(IDC_JOY_PAUSE, g_bCommLinkPaused ? "Resume Comm Link" : "Pause Comm Link");
}

// ---- modes and the tele-operation program

void CJoystickControlPanel::OnModeClicked(int nNewMode) {
    if (!bGameMode || nNewMode < 0 || nNewMode > 4)
        return;
    // The mode is kept even without a transport and goes into the messages of the following ticks.
    // It is set before the buttons are updated because their state depends on it.
    nMode = nNewMode;
    EnableModeButtons();
    if (platform::nxt::CKestrafon* pTransport = Transport())
        ApplyControllerMode(*pTransport, nMode, strAutonomousProgram, strTeleopProgram);
}

// A ready mode needs its program's name. A running mode also needs the same program to be ready or
// running already, so Autonomous: Running can be clicked only after Autonomous: Ready. All Stopped
// can be clicked at any time.
void CJoystickControlPanel::EnableModeButtons() {
    bool abEnabled[5] = {
        !strAutonomousProgram.empty(),
        !strAutonomousProgram.empty() && (nMode == MODE_AUTONOMOUS_READY || nMode == MODE_AUTONOMOUS_RUNNING),
        !strTeleopProgram.empty(),
        !strTeleopProgram.empty() && (nMode == MODE_TELEOP_READY || nMode == MODE_TELEOP_RUNNING), true};
    for (int m = 0; m < 5; ++m)
        if (wxWindow* p = pHostDlg->FindWindow(IDC_JOY_MODE_FIRST + m))
            p->Enable(abEnabled[m]);
}

void CJoystickControlPanel::FillTeleopList() {
    auto* pList = dynamic_cast<wxChoice*>(pHostDlg->FindWindow(IDC_JOY_TELEOP_LIST));
    if (!pList)
        return;
    pList->Clear();
    platform::nxt::CKestrafon* pTransport = Transport();
    if (!pTransport)
        return;
    std::vector<std::string> names;
    // If the programs cannot be listed the list stays empty, without even the entry for no
    // program.
    if (ListTeleopPrograms(*pTransport, names)) {
        for (size_t i = 0; i < names.size(); ++i)
            AppendChoice(pList, names[i], int(i) + 1);
        AppendChoice(pList, kNoTeleopPgm, 0);
        pList->SetStringSelection(wxString::FromUTF8(strTeleopProgram));
    }
}

void CJoystickControlPanel::ReadTeleopConfig() {
    if (!bGameMode || !IsNxtFamily())
        return;
    platform::nxt::CKestrafon* pTransport = Transport();
    if (!pTransport)
        return;
    // Set only now that a transport exists; until then OnTick calls again.
    bTeleopPolled = true;
    strTeleopProgram = ReadTeleopConfigFile(*pTransport, theSettings.TeleopConfigFile);
    SelectTeleopEntry();
}

void CJoystickControlPanel::SelectTeleopEntry() {
    auto* pList = dynamic_cast<wxChoice*>(pHostDlg->FindWindow(IDC_JOY_TELEOP_LIST));
    // A name that is in the list is selected and nothing else happens. Otherwise the user is told,
    // and the missing-file text takes the name's place both in the panel and in the list.
    if (pList && pList->SetStringSelection(wxString::FromUTF8(strTeleopProgram)))
        return;
    VeltraMessageBox(FormatText("Tele operation program '%s' was not found on the NXT briok. It needs to be "
                                "downloaded!!!",
                                strTeleopProgram.c_str()),
                     MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    strTeleopProgram = kFileMissing;
    if (pList) {
        AppendChoice(pList, kFileMissing, 66);
        pList->SetStringSelection(kFileMissing);
    }
}

void CJoystickControlPanel::WriteTeleopConfig() {
    platform::nxt::CKestrafon* pTransport = Transport();
    if (!bGameMode || !IsNxtFamily() || !pTransport)
        return;
    WriteTeleopConfigFile(*pTransport, theSettings.TeleopConfigFile, strTeleopProgram);
}

// Choosing the current program again writes nothing. A new name is written to the configuration
// file and read back, so the panel ends with what the file holds. Without a transport both steps
// return early and only the name kept here changes.
void CJoystickControlPanel::OnTeleopProgramSelected(const std::string& strName) {
    if (!bGameMode || strName == strTeleopProgram)
        return;
    strTeleopProgram = strName;
    WriteTeleopConfig();
    ReadTeleopConfig();
    EnableModeButtons();
}

// ---- device lists

void CJoystickControlPanel::FillDeviceCombo(int j) {
    auto* pList = dynamic_cast<wxChoice*>(pHostDlg->FindWindow(IDC_JOY_DEVICE1 + j));
    if (!pList)
        return;
    pList->Clear();
    // Entries carry the index plus one, as their text shows: the device at index 0 reads "1:" and
    // has the value 1. Empty slots are left out, so an entry's place in the list is not its device
    // index.
    for (int i = 0; i < platform::g_nJoystickDevices; ++i)
        if (platform::g_joystickDevices[i].pDevice)
            AppendChoice(pList, FormatText("%d: %s", i + 1, platform::g_joystickDevices[i].strName.c_str()),
                         i + 1);
    AppendChoice(pList, "", 0);
    // OnDeviceSelected takes 33 as the command to enumerate again, so a device's value must not
    // reach it.
    AppendChoice(pList, "Refresh List", 33);
}

namespace {

// The settings keep indexes; the name beside each finds a re-plugged controller again when
// the enumeration put it at another index.
std::string ControllerNameKey(int j) {
    return FormatText("ControlJoystickName[%d]", j);
}

void FindRememberedControllers() {
    bool bChanged = false;
    for (int j = 0; j < 2; ++j) {
        std::string strName = GetProfileString("FTCOptions", ControllerNameKey(j), "");
        int nIndex = theSettings.ControlJoystick[j];
        // Nothing to look for when no name was kept or the stored index still holds a controller
        // of that name. The second test also keeps the user's choice between two controllers with
        // the same name.
        if (strName.empty() || (nIndex >= 0 && nIndex < platform::g_nJoystickDevices &&
                                platform::g_joystickDevices[nIndex].pDevice &&
                                platform::g_joystickDevices[nIndex].strName == strName))
            continue;
        // The first device with the name is taken. When none has it the stored index stays, and
        // the controller can be found at a later refresh.
        for (int i = 0; i < platform::g_nJoystickDevices; ++i)
            if (platform::g_joystickDevices[i].pDevice && platform::g_joystickDevices[i].strName == strName) {
                theSettings.ControlJoystick[j] = i;
                bChanged = true;
                break;
            }
    }
    if (bChanged)
        SerializeControlJoysticks(PROFILE_SAVE);
}

} // namespace

// The order matters: the devices are enumerated first, then the stored indexes are corrected to
// match, and only then are the devices acquired and the lists selected by index.
void CJoystickControlPanel::RefreshDeviceLists() {
    platform::EnumerateJoysticks();
    FindRememberedControllers();
    int nSticks = bGameMode && bDualJoysticks ? 2 : 1;
    for (int j = 0; j < nSticks; ++j) {
        int nIndex = theSettings.ControlJoystick[j];
        if (nIndex >= 0 && nIndex < platform::kMaxJoystickDevices) {
            const char* pszText = nullptr;
            // The result is not looked at here: the next tick polls the device and reports its
            // status.
            platform::AcquireJoystick(platform::g_joystickDevices[nIndex], pszText);
        }
    }
    for (int j = 0; j < (bGameMode ? 2 : 1); ++j) {
        FillDeviceCombo(j);
        auto* pList = dynamic_cast<wxChoice*>(pHostDlg->FindWindow(IDC_JOY_DEVICE1 + j));
        int nIndex = theSettings.ControlJoystick[j];
        // A stored index that has no entry falls back to the blank one with the value 0; an index
        // of -1 gets there directly, as -1 + 1 = 0.
        if (pList && !SelectChoiceValue(pList, nIndex + 1))
            SelectChoiceValue(pList, 0);
        bool bDevice = nIndex >= 0 && nIndex < platform::kMaxJoystickDevices &&
                       platform::g_joystickDevices[nIndex].pDevice;
        SetStatus(j, bDevice ? nullptr : platform::kJoystickNotEquipped);
    }
}

// Value 0 (the blank entry) and -1 (no selection) change nothing.
void CJoystickControlPanel::OnDeviceSelected(int j, int nValue) {
    if (j < 0 || j > 1 || nValue == 0 || nValue < 0)
        return;
    if (nValue == 33) {
        RefreshDeviceLists();
        return;
    }
    if (theSettings.ControlJoystick[j] != nValue - 1) {
        theSettings.ControlJoystick[j] = nValue - 1;
        SerializeControlJoysticks(PROFILE_SAVE);
    }
    // The name is written on each choice, even of the same index, because another controller may
    // sit there now. FindRememberedControllers looks for it at the next refresh.
    if (nValue - 1 < platform::g_nJoystickDevices)
        WriteProfileString("FTCOptions", ControllerNameKey(j),
                           platform::g_joystickDevices[nValue - 1].strName);
}

void CJoystickControlPanel::OnDualJoysticksClicked(bool bDual) {
    // Outside game mode there is one joystick whatever the argument says.
    bDualJoysticks = bGameMode && bDual;
    RefreshDeviceLists();
    // The indicators start hidden; the next tick shows those of the buttons that are pressed.
    for (int b = 0; b < 10; ++b) {
        ShowControl(IDC_JOY_BUTTON1_FIRST + b, false);
        ShowControl(IDC_JOY_BUTTON2_FIRST + b, false);
    }
    if (!bGameMode)
        return;
    wxWindow* pPicture = pHostDlg->FindWindow(IDC_JOY_PICTURE2);
    if (!pPicture)
        return;
    wxRect rc = pPicture->GetRect();
    // With two joysticks the host ends at the second picture's right edge; GetRight is the last
    // pixel inside, so one is added to get a width. With one it is cut just before that picture:
    // with its left edge at 354 the host becomes 353 wide.
    int nRight = bDualJoysticks ? rc.GetRight() + 1 : rc.GetLeft() - 1;
    // The window's right edge at that client position: its frame comes on top. Given as the
    // client size, which holds also before a hidden window knows its frame.
    pHostDlg->SetClientSize(nRight, pHostDlg->GetClientSize().y);
    // Lets the window around the host fit itself to the new width.
    if (fnHostResized)
        fnHostResized();
}

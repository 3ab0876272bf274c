// A user's first session, as the installation has it: start, open a sample program, F7, the
// Preferences, the help book (F1), Print Preview, close. The toolkit complains of nothing on the
// way: each of its warnings names a window laid out or used wrongly. Each window is pictured.
#include "app/command_ids.h"
#include "app/wx/doc_templates.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/veltra_app.h"
#include "editor/text_view_model.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "ui/support/app_driver.h"
#include "ui/support/wx_process.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/prntbase.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

void InstallSessionDataFiles(CAppDriver& app) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* pszName : {"Includes", "Veltra Documentation", "WizardPics", "Sample Programs",
                                "Veltra.hhp", "Veltra.hhc", "Veltra.hhk", "Veltra EULA.htm"})
        fs::copy(bin / pszName, fs::path(app.ProgramFolder()) / pszName,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The first sample program of the installation.
std::string FirstSessionSample(CAppDriver& app) {
    namespace fs = std::filesystem;
    std::set<std::string> samples;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(app.ProgramFolder()) / "Sample Programs"))
        if (entry.is_regular_file() && entry.path().extension() == ".c")
            samples.insert(entry.path().string());
    return samples.empty() ? std::string() : *samples.begin();
}

// The top-level windows shown now that were not there before.
std::set<wxWindow*> SessionNewWindows(const std::set<wxWindow*>& before) {
    std::set<wxWindow*> opened;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (!before.count(pWindow) && pWindow->IsShown() && !pWindow->IsBeingDeleted())
            opened.insert(pWindow);
    return opened;
}

std::set<wxWindow*> SessionShown() {
    return SessionNewWindows({});
}

// A window lies on the screen and, unless it is the main frame, centred on the main frame within
// a few pixels or kept inside the screen where centring would put it off.
void ExpectSessionWindowCentred(wxWindow* pWindow, const std::string& strName) {
    CMainFrame* pFrame = GetMainFrame();
    ASSERT_TRUE(pFrame);
    const wxRect frame = pFrame->GetScreenRect();
    const wxRect rect = pWindow->GetScreenRect();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(rect))
        << strName << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    wxPoint centre(frame.x + (frame.width - rect.width) / 2, frame.y + (frame.height - rect.height) / 2);
    centre.x = std::clamp(centre.x, screen.x, std::max(screen.x, screen.GetRight() + 1 - rect.width));
    centre.y = std::clamp(centre.y, screen.y, std::max(screen.y, screen.GetBottom() + 1 - rect.height));
    EXPECT_NEAR(centre.x, rect.x, 40) << strName << " is not centred on the main window";
    EXPECT_NEAR(centre.y, rect.y, 40) << strName << " is not centred on the main window";
}

// A window just shown is framed and placed by the window manager when it gets to it, late on a
// loaded machine: its place is read once the X server shows it and it has held still a while.
void WaitUntilPlaced(CAppDriver& app, wxWindow* pWindow) {
    veltra_test::CXUser user;
    const std::string strTitle = pWindow->GetLabel().utf8_string();
    const auto start = std::chrono::steady_clock::now();
    auto inTime = [&] { return std::chrono::steady_clock::now() - start < std::chrono::seconds(60); };
    while (user.IsOk() && !user.IsShown(strTitle) && inTime()) {
        app.Pump();
        wxMilliSleep(10);
    }
    wxRect last = pWindow->GetScreenRect();
    for (int nSame = 0; nSame < 10 && inTime();) {
        app.Pump();
        wxMilliSleep(10);
        const wxRect now = pWindow->GetScreenRect();
        nSame = now == last ? nSame + 1 : 0;
        last = now;
    }
}

TEST(FirstSession, StartSampleCompilePreferencesHelpPrintPreviewAndCloseWithoutAToolkitComplaint) {
    CAppDriver app;
    InstallSessionDataFiles(app);
    app.SetSetting("Settings", "PlatformType", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    app.Pump();
    veltra_test::ToolkitComplaints().clear(); // the start has a test of its own (startup_output)

    const std::string strSample = FirstSessionSample(app);
    ASSERT_FALSE(strSample.empty());
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strSample));
    app.Pump();
    app.Modal().Clear();
    EXPECT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Screenshot("first_session_1_compiled");

    bool bSeen = false;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest&) {
        wxDialog* pDialog = nullptr;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* p = dynamic_cast<wxDialog*>(pWindow); p && !p->IsBeingDeleted())
                pDialog = p; // the newest one
        if (pDialog && !bSeen) {
            bSeen = true;
            pDialog->Show();
            WaitUntilPlaced(app, pDialog);
            ExpectSessionWindowCentred(pDialog, "Preferences");
            app.Screenshot("first_session_2_preferences", pDialog);
            pDialog->Hide();
        }
        return IDCANCEL;
    });
    EXPECT_TRUE(app.Command(33315));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_TRUE(bSeen) << "Preferences opened no dialog";

    std::set<wxWindow*> before = SessionShown();
    EXPECT_TRUE(app.Command(ID_HELP_INDEX));
    for (wxWindow* pWindow : SessionNewWindows(before))
        app.Screenshot("first_session_3_help", pWindow);

    before = SessionShown();
    EXPECT_TRUE(app.Command(ID_FILE_PRINT_PREVIEW));
    bool bPreview = false;
    for (wxWindow* pWindow : SessionNewWindows(before))
        if (dynamic_cast<wxPreviewFrame*>(pWindow)) {
            bPreview = true;
            WaitUntilPlaced(app, pWindow);
            ExpectSessionWindowCentred(pWindow, "Print Preview");
            app.Screenshot("first_session_4_print_preview", pWindow);
        }
    EXPECT_TRUE(bPreview) << "Print Preview opened no window";

    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::MessageBox)
            std::printf("box: %s\n", request.strText.c_str());
    EXPECT_TRUE(app.Close());
    for (const std::string& strComplaint : veltra_test::ToolkitComplaints())
        ADD_FAILURE() << strComplaint;
}

} // namespace

namespace {

// Save As of a new program starts in the home folder, not in the folder the IDE was started from;
// once a program is saved, the next Save As starts where it went.
TEST(FirstSession, SaveAsOfANewProgramStartsInTheHomeFolderThenWhereTheLastOneWent) {
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    const char* pszHome = std::getenv("HOME");
    ASSERT_TRUE(pszHome);
    auto saveAsFolder = [&]() {
        app.Modal().Clear();
        app.Modal().Push(platform::ModalAnswer{}); // cancelled
        EXPECT_TRUE(app.Command(ID_FILE_SAVE_AS));
        for (const platform::ModalRequest& request : app.Modal().Requests())
            if (request.eKind == platform::EModalKind::FileSave)
                return request.strFolder;
        return std::string("(no Save As)");
    };
    EXPECT_TRUE(app.Command(ID_FILE_NEW));
    EXPECT_EQ(std::string(pszHome) + "/", saveAsFolder());

    const std::string strSaved = app.WriteFile("first.c", "task main()\n{\n}\n");
    platform::ModalAnswer saved;
    saved.nResult = IDOK;
    saved.strPath = strSaved;
    app.Modal().Clear();
    app.Modal().Push(saved);
    EXPECT_TRUE(app.Command(ID_FILE_SAVE_AS));
    EXPECT_TRUE(app.Command(ID_FILE_NEW));
    EXPECT_EQ(strSaved.substr(0, strSaved.rfind('/') + 1), saveAsFolder());
    for (CShellDocument* pDocument : GetAllShellDocuments())
        pDocument->Modify(false);
    EXPECT_TRUE(app.Close());
}

} // namespace

namespace {

// Records each box with the windows on screen beside the main window while it is up.
class CBoxWitness : public platform::IModalHook {
  public:
    CBoxWitness() : m_pPrevious(platform::SetModalHook(this)) {}
    ~CBoxWitness() override { platform::SetModalHook(m_pPrevious); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        std::string strBeside;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (pWindow->IsShown() && pWindow != GetMainFrame() && !pWindow->IsBeingDeleted())
                strBeside += "[" + pWindow->GetLabel().utf8_string() + "]";
        boxes.push_back(request.strText + " beside " + strBeside);
        besides.push_back(strBeside);
        return platform::DefaultAnswer(request);
    }
    std::vector<std::string> boxes, besides;

  private:
    platform::IModalHook* m_pPrevious;
};

// F5 on the NXT with no brick on a first run: the one failure box, alone on the screen; no word
// of loading firmware to a brick that never answered.
TEST(FirstSession, F5OnTheNxtWithNoBrickShowsTheOneFailureBoxAlone) {
    sim::CSimNxtWorld world; // no brick on either bus
    CAppDriver app;
    app.SetSetting("Settings", "PlatformType", 1);
    app.SetSetting("Communications", "CheckAnyUSBConnection", 1);
    ASSERT_TRUE(app.InstallBuiltSystemInclude());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr,
              theApp->OpenDocumentFile(app.WriteFile("drive.c", "task main()\n{\n  wait1Msec(10);\n}\n")));
    app.Pump();
    {
        CBoxWitness witness;
        EXPECT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
        for (int n = 0; n < 400 && GetActiveCommWindowDlg(); ++n) {
            app.Pump();
            wxMilliSleep(5);
        }
        ASSERT_EQ(1u, witness.boxes.size()) << ::testing::PrintToString(witness.boxes);
        EXPECT_EQ(0u, witness.boxes[0].find("Failed to open Communication link to NXT brick."))
            << witness.boxes[0];
        EXPECT_EQ("", witness.besides[0]) << "the box shares the screen with " << witness.besides[0];
    }
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_TRUE(app.Close());
}

} // namespace

namespace {

// Where a window of a first hour opens, each time it opens: its screen rectangle while it is up.
struct Opening {
    std::string strName;
    std::vector<wxRect> places;
};

std::string DescribeRect(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// The windows a first hour opens (Preferences, Find, About, the help book, Print Preview), each
// opened twice: each time centred on the window it belongs to, and the second time where and as
// large as the first, not at a corner or at another size.
TEST(FirstSession, EachDialogOpensCentredOnItsParentAndAtTheSamePlaceTheSecondTime) {
    CAppDriver app;
    InstallSessionDataFiles(app);
    app.SetSetting("Settings", "PlatformType", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    const std::string strSample = FirstSessionSample(app);
    ASSERT_FALSE(strSample.empty());
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strSample));
    app.Pump();

    std::vector<Opening> openings;
    // A modal dialog, shown while its box is asked and read there, then cancelled.
    auto openModal = [&](const std::string& strName, int nCommand, int nTime) {
        Opening* pOpening = nullptr;
        for (Opening& opening : openings)
            if (opening.strName == strName)
                pOpening = &opening;
        if (!pOpening)
            pOpening = &openings.emplace_back(Opening{strName, {}});
        bool bSeen = false;
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        auto newDialog = [&before]() -> wxDialog* {
            wxDialog* pDialog = nullptr;
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* p = dynamic_cast<wxDialog*>(pWindow); p && !p->IsBeingDeleted() && !before.count(p))
                    pDialog = p;
            return pDialog;
        };
        const std::string strShot = "place_" + strName + "_" + std::to_string(nTime);
        auto read = [&](wxDialog* pDialog) {
            bSeen = true;
            pOpening->places.push_back(pDialog->GetScreenRect());
            ExpectSessionWindowCentred(pDialog, strName);
        };
        app.Modal().Clear();
        app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) -> int {
            if (wxDialog* pDialog = newDialog()) { // made before it is asked for
                pDialog->Show();
                WaitUntilPlaced(app, pDialog);
                read(pDialog);
                app.Screenshot(strShot, pDialog);
                pDialog->Hide();
                return IDCANCEL;
            }
            if (!request.fnRun)
                return IDCANCEL;
            // Made as it runs (the About box): read once its modal loop runs, then ended as a
            // Cancel ends it. Its picture is the About test's (the loop does not paint here).
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (wxDialog* pDialog = newDialog()) {
                    read(pDialog);
                    pDialog->EndModal(wxID_CANCEL);
                }
            });
            timer.StartOnce(500);
            return request.fnRun();
        });
        EXPECT_TRUE(app.Command(nCommand)) << strName;
        app.Modal().SetDialogHandler(nullptr);
        EXPECT_TRUE(bSeen) << strName << " opened no dialog";
    };
    // A window of its own (the help book, Print Preview), read once shown, then closed as the
    // user closes it.
    auto openWindow = [&](const std::string& strName, int nCommand, int nTime) {
        Opening* pOpening = nullptr;
        for (Opening& opening : openings)
            if (opening.strName == strName)
                pOpening = &opening;
        if (!pOpening)
            pOpening = &openings.emplace_back(Opening{strName, {}});
        const std::set<wxWindow*> before = SessionShown();
        EXPECT_TRUE(app.Command(nCommand)) << strName;
        const std::set<wxWindow*> opened = SessionNewWindows(before);
        ASSERT_EQ(1u, opened.size()) << strName;
        wxWindow* pWindow = *opened.begin();
        WaitUntilPlaced(app, pWindow);
        pOpening->places.push_back(pWindow->GetScreenRect());
        ExpectSessionWindowCentred(pWindow, strName);
        app.Screenshot("place_" + strName + "_" + std::to_string(nTime), pWindow);
        pWindow->Close();
        app.Pump();
    };
    for (int nTime = 1; nTime <= 2; ++nTime) {
        openModal("Preferences", 33315, nTime);
        openModal("Find", ID_EDIT_FIND, nTime);
        openModal("About", ID_APP_ABOUT, nTime);
        openWindow("Help", ID_HELP_INDEX, nTime);
        openWindow("Print Preview", ID_FILE_PRINT_PREVIEW, nTime);
    }
    for (const Opening& opening : openings) {
        ASSERT_EQ(2u, opening.places.size()) << opening.strName;
        EXPECT_EQ(opening.places[0], opening.places[1])
            << opening.strName << " opened at " << DescribeRect(opening.places[0]) << ", then at "
            << DescribeRect(opening.places[1]);
    }
    EXPECT_TRUE(app.Close());
}

} // namespace

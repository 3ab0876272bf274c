// Proves the window toolchain under the virtual X server: an application, a frame shown and
// closed, and a message box answered through the modal hook without a window.
#include "core/message_box.h"
#include "platform/wx/rich_edit.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/wx_test_session.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

TEST(UiSmoke, FrameOpensAndClosesUnderXvfb) {
    WxSession session;
    ASSERT_TRUE(session.bOk) << "no display: run under xvfb-run";
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra smoke test");
    auto* pText =
        new wxTextCtrl(pFrame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2);
    pFrame->Show();
    SetRichEditTextAtStart(pText, "first line\nsecond");
    SetRichEditDefaultFont(pText, "", 0x0000FF, 12);
    EXPECT_EQ(0, pText->GetInsertionPoint());
    EXPECT_EQ("first line\nsecond", pText->GetValue().utf8_string());
    EXPECT_TRUE(pFrame->IsShown());

    // A scripted answerer stands in for the window hook even while the window hook is installed.
    platform::InstallWxModalHook();
    {
        platform::CScriptedModalHook script;
        script.PushResult(IDYES);
        EXPECT_EQ(IDYES, VeltraMessageBox("Close the frame?", MB_YESNO));
    }
    platform::SetModalHook(nullptr);

    pFrame->Close(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle(); // deletes the closed frame
}

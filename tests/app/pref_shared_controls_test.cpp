// The shared controls' rules that need no window (which link targets open) and the Application
// Look dialog's values: the controls a look enables and the apply that stores them.
#include "app/dialogs/app_look.h"
#include "app/dialogs/wx/static_link.h"
#include "core/settings_test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks which strings count as openable links, and how a look dialog turns its values into
// enabled controls, stored settings and a call to its target. The link cases use a real file in
// the fixture's folder, because a path counts only when the file exists. The dialog test loads the
// settings before it builds the dialog, applies once to a recording target and then puts the
// earlier target back.
class PrefSharedControlsTest : public SettingsFixture {};

TEST_F(PrefSharedControlsTest, OnlyWebAddressesAndFilesAreLinks) {
    std::string strFile = m_folder.File("page.htm");
    WriteSettingsFile(strFile, "<html></html>");
    struct Row {
        std::string strTarget;
        ELinkTarget eKind;
    } const rows[] = {
        {"http://example.org/", ELinkTarget::Web},
        {"HTTPS://example.org/a?b=c", ELinkTarget::Web},
        {"https://", ELinkTarget::None},
        {strFile, ELinkTarget::File},
        {"file://" + strFile, ELinkTarget::File},
        {m_folder.File("missing.htm"), ELinkTarget::None},
        {"page.htm", ELinkTarget::None},
        {"mailto:someone@example.org", ELinkTarget::None},
        {"javascript:alert(1)", ELinkTarget::None},
        {"rm -rf /", ELinkTarget::None},
        {"", ELinkTarget::None},
        {"http://example.org/\nsecond", ELinkTarget::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.eKind, ClassifyLinkTarget(row.strTarget)) << row.strTarget;
}

class CRecordingLookTarget : public IAppLookTarget {
  public:
    void ApplyLook(const CAppLookValues& values) override { applied.push_back(values); }
    std::vector<CAppLookValues> applied;
};

TEST_F(PrefSharedControlsTest, AppLookEnablesByLookAndStoresOnApply) {
    CRecordingLookTarget target;
    // The target is a pointer to a local object, so the earlier one is kept and restored on the
    // last line; left in place, it would dangle once this test returns.
    IAppLookTarget* pOld = SetAppLookTarget(&target);
    SerializeAllSettings(theSettings, PROFILE_LOAD);
    CAppLookDlg dlg;
    EXPECT_EQ(3, dlg.m_values.nLook);
    EXPECT_TRUE(dlg.IsRoundedTabsEnabled());
    EXPECT_FALSE(dlg.IsStyleListEnabled());
    // Setting the fields is enough to flip the enable rules, while theSettings.AppStyle stays 0
    // until OnApply.
    dlg.m_values.nLook = 5;
    dlg.m_values.nStyle = 2;
    EXPECT_FALSE(dlg.IsRoundedTabsEnabled());
    EXPECT_TRUE(dlg.IsStyleListEnabled());
    EXPECT_EQ(0, theSettings.AppStyle);
    dlg.OnApply();
    EXPECT_EQ("Close", dlg.CancelText());
    EXPECT_EQ(5, theSettings.AppLookIndex);
    EXPECT_EQ(2, theSettings.AppStyle);
    ASSERT_EQ(1u, target.applied.size());
    EXPECT_EQ(5, target.applied[0].nLook);
    EXPECT_EQ(6u, CAppLookDlg::LookNames().size());
    EXPECT_EQ("Microsoft Office 2007", CAppLookDlg::LookNames()[5]);
    EXPECT_EQ("Aqua", CAppLookDlg::StyleNames()[2]);
    EXPECT_EQ(1, AuiTabArtForLook(0));
    EXPECT_EQ(0, AuiTabArtForLook(3));
    SetAppLookTarget(pOld);
}

} // namespace

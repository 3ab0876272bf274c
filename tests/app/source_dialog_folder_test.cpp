// Where Open and Compile and Save As start: the folder of this run's last program, else the
// configured source folder, else the home folder; never the folder the IDE was started from.
#include "app/source_dialog_folder.h"
#include "core/file_locations.h"
#include "core/settings_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class SourceDialogFolderTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        UseIni("");
        ResetSourceDialogFolderForTests();
        m_root = std::filesystem::temp_directory_path() / ("veltra-folders-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "programs");
        std::filesystem::create_directories(m_root / "saved");
        const char* pszHome = std::getenv("HOME");
        m_strHome = pszHome ? pszHome : "";
        ::setenv("HOME", (m_root / "home").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("HOME", m_strHome.c_str(), 1);
        ResetSourceDialogFolderForTests();
        std::filesystem::remove_all(m_root);
        SettingsFixture::TearDown();
    }
    std::string Folder(const char* pszName) const { return (m_root / pszName).string() + "/"; }

    std::filesystem::path m_root;
    std::string m_strHome;
};

TEST_F(SourceDialogFolderTest, LastProgramThenConfiguredFolderThenHome) {
    EXPECT_EQ(Folder("home"), SourceDialogFolder()); // nothing configured, nothing saved yet
    SaveFileLocation(Folder("programs"), FLOC_SourceFileDirectory);
    EXPECT_EQ(Folder("programs"), SourceDialogFolder());
    RememberSourceDialogFolder(Folder("saved") + "Drive.c");
    EXPECT_EQ(Folder("saved"), SourceDialogFolder());
    // A folder that has gone since is passed over.
    std::filesystem::remove_all(m_root / "saved");
    EXPECT_EQ(Folder("programs"), SourceDialogFolder());
    SaveFileLocation(Folder("no-such-folder"), FLOC_SourceFileDirectory);
    EXPECT_EQ(Folder("home"), SourceDialogFolder());
}

} // namespace

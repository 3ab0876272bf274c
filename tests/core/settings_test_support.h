// Shared pieces of the settings tests: a temporary folder that serves as the program folder and
// the user's configuration, and a fixture that starts every test from constructed settings with
// a store of the test's own (an ini file, the registry store in the folder, or memory).
#pragma once
#include "core/debugger_services.h"
#include "core/paths.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class CSettingsTempFolder {
  public:
    CSettingsTempFolder() {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / "veltra-settings-XXXXXX").string();
        char* psz = ::mkdtemp(strTemplate.data());
        m_strPath = psz ? psz : "";
    }
    ~CSettingsTempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_strPath, ec);
    }
    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }

  private:
    std::string m_strPath;
};

inline void WriteSettingsFile(const std::string& strPath, const std::string& bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadSettingsFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        ResetProgramFolderForTests(m_folder.Path() + "/");
        platform::ResetRegistryStore(m_folder.File("registry"));
        ResetSettingsForTests();
        ResetShellServicesForTests();
        ResetDebuggerServicesForTests();
        SetProfileStoreForTests(nullptr);
    }
    void TearDown() override {
        SetProfileStoreForTests(nullptr);
        ResetSettingsForTests();
        ResetShellServicesForTests();
        ResetDebuggerServicesForTests();
        ResetProgramFolderForTests("");
    }
    std::string IniPath() const { return m_folder.File("VELTRA.ini"); }
    // An ini store over VELTRA.ini in the folder, holding strText.
    void UseIni(const std::string& strText) {
        WriteSettingsFile(IniPath(), strText);
        SetProfileStoreForTests(MakeIniProfileStore(IniPath()));
    }
    void UseRegistry() { SetProfileStoreForTests(MakeRegistryProfileStore()); }
    // Start-up: version check, load, session warnings reset.
    void StartUp() {
        SerializeAllSettings(theSettings, PROFILE_LOAD);
        ResetSessionWarnings();
    }
    std::string IniText() const { return ReadSettingsFile(IniPath()); }
    // What the ini file holds for a key, read back by a fresh reader; "<absent>" when missing.
    std::string IniValue(const std::string& strSection, const std::string& strKey) const {
        platform::CIniFile ini(IniPath());
        ini.Load();
        std::string s;
        return ini.GetValue(strSection, strKey, s) ? s : "<absent>";
    }
    static std::string RegKey(const std::string& strSection) {
        return std::string(kProductRegistryKey) + "\\" + strSection;
    }

    CSettingsTempFolder m_folder;
};

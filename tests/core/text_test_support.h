// Shared pieces of the text-model tests: a temporary folder, file bytes, a view that records
// what it was told, and a fixture that puts the program-wide state back to a known start.
#pragma once
#include "core/info_output.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Makes a folder with a unique name and removes it with its contents at the end of the scope.
// Declare it before objects that still use its files, since locals are destroyed in reverse order.
class CTempFolder {
  public:
    CTempFolder() {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "veltra-text-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer and not a constant.
        char* psz = ::mkdtemp(strTemplate.data());
        // A string must not be built from a null pointer, so a failed call gives an empty path.
        m_strPath = psz ? psz : "";
    }
    ~CTempFolder() {
        // The calls below report errors here instead of throwing, since an exception that leaves a
        // destructor ends the program.
        std::error_code ec;
        // Read-only files must not keep the folder alive.
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_strPath, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_strPath, ec);
    }
    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }
    // Gives bare names in no fixed order, so sort them before comparing more than one.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(m_strPath))
            names.push_back(entry.path().filename().string());
        return names;
    }

  private:
    std::string m_strPath;
};

inline void WriteBytes(const std::string& strPath, const std::string& bytes) {
    // Binary mode keeps "\r\n" and other bytes exactly as given.
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> DocumentLines(const CDocumentWithText& document) {
    std::vector<std::string> lines;
    for (int n = 0; n < document.GetLineCount(); ++n)
        lines.push_back(document.GetLineString(n));
    return lines;
}

// Replaces the whole text without adding undo records, so a test can count records from 0
// afterwards. The lines get no position and no reference.
inline void SetDocumentLines(CDocumentWithText& document, const std::vector<std::string>& lines) {
    document.DeleteContents();
    for (const std::string& strLine : lines)
        document.AddLine(g_posNone, 0, strLine.c_str(), int(strLine.size()));
}

struct ViewUpdate {
    uint32_t nFlags;
    int nLine;
    bool bHint;
};

class CRecordingView : public IDocumentView {
  public:
    void OnDocumentChanged(CTextChangeHint* pHint, uint32_t nFlags, int nLine) override {
        // Keeps only whether there was a hint, so no record points to a hint that may be gone.
        updates.push_back(ViewUpdate{nFlags, nLine, pHint != nullptr});
    }
    std::vector<ViewUpdate> updates;
};

// Shell services that hold a message-log document and record what was posted.
class CFakeShell : public IShellServices {
  public:
    void PostMainFrameMessage(uint32_t nMessage) override {
        std::lock_guard<std::mutex> guard(mutex);
        posted.push_back(nMessage);
    }
    CDocumentWithText* GetMessageLogDocument() override { return pMessageLog; }
    void AddToRecentFileList(const std::string& strPath) override { recentFiles.push_back(strPath); }
    void ActivateDocumentFrame(CDocumentWithText* pDocument) override { activated.push_back(pDocument); }
    // Counts under the same mutex that guards posting, for use while another thread may still
    // post. The other lists have no such guard.
    size_t PostedCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return posted.size();
    }

    std::mutex mutex;
    std::vector<uint32_t> posted;
    // Not owned, and null until a test sets it.
    CDocumentWithText* pMessageLog = nullptr;
    std::vector<std::string> recentFiles;
    std::vector<CDocumentWithText*> activated;
};

class TextModelTest : public ::testing::Test {
  protected:
    // A derived fixture with its own SetUp must call this one, or its tests start with whatever
    // state the last test left.
    void SetUp() override {
        ResetSettingsForTests();
        theSettings.MoveFilesToRecycleBin = 0; // never touch the user's trash
        // Tests that do not set a width count on 2, such as those that expect one indentation
        // level as two blanks.
        g_nTabWidth = 2;
        ResetInfoOutputForTests();
        SetShellServices(nullptr);
        SetTextFileIoFaults(TextFileIoFaults{});
        platform::SetFileWriteFaults({});
    }
    void TearDown() override {
        // A shell declared in the test body is already destroyed here, so the program-wide pointer
        // must not keep pointing to it.
        SetShellServices(nullptr);
        SetTextFileIoFaults(TextFileIoFaults{});
        platform::SetFileWriteFaults({});
        ResetInfoOutputForTests();
        g_nTabWidth = 2;
    }
};

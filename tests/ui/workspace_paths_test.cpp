// The paths the IDE keeps of a document outlive the folder it ran in: a program named on the
// command line by a path relative to the folder of that run is stored by its full path in the
// workspace, the recent files and the last project, and a later run started in another folder,
// beside a program of the same name, reopens the one of the first run. A Save As to a relative
// name stores the full path of the file written.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/program_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/veltra_app.h"
#include "core/veltra_doc.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs in a folder and goes back to the one before at its end.
class CInFolder {
  public:
    explicit CInFolder(const std::string& strFolder) : m_was(std::filesystem::current_path()) {
        std::filesystem::current_path(strFolder);
    }
    ~CInFolder() { std::filesystem::current_path(m_was); }

  private:
    std::filesystem::path m_was;
};

const char* const kStoredPaths[][2] = {{"Workspace", "Document0"},
                                       {"Workspace", "ActiveDocument"},
                                       {"Recent File List", "File1"},
                                       {"Compiler", "LastProject"}};

std::string TextOfTheActiveDocument() {
    std::string strText;
    if (CShellDocument* pDocument = GetActiveSourceDocument(false))
        for (int n = 0; n < pDocument->GetTextDocument()->GetLineCount(); ++n)
            strText += pDocument->GetTextDocument()->GetLineString(n) + "\n";
    return strText;
}

} // namespace

// `cd a; veltra <named>`, close; `cd b; veltra`: for each way of naming a/prog.c from a, the
// second run shows a's program, not b's, and every stored path is a's full path.
TEST(WorkspacePaths, AProgramNamedRelativeToOneFolderReopensFromAnother) {
    for (const char* pszNamed : {"prog.c", "./prog.c", "sub/../prog.c", "../a/prog.c", "link/prog.c"}) {
        SCOPED_TRACE(pszNamed);
        CAppDriver first;
        first.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
        const std::string strWork = std::filesystem::path(first.WriteFile("x", "")).parent_path().string();
        for (const char* pszFolder : {"/a", "/a/sub", "/b"})
            std::filesystem::create_directories(strWork + pszFolder);
        // a/link is a folder's link: the file is named through it, and the path keeps its name.
        std::filesystem::create_directory_symlink(strWork + "/a", strWork + "/a/link");
        first.WriteFile("a/prog.c", "int nInA;\r\ntask main()\r\n{\r\n  nInA = 1;\r\n}\r\n");
        first.WriteFile("b/prog.c", "int nInB;\r\ntask main()\r\n{\r\n  nInB = 2;\r\n}\r\n");
        const std::string strFull =
            std::string(pszNamed) == "link/prog.c" ? strWork + "/a/link/prog.c" : strWork + "/a/prog.c";
        {
            CInFolder inA(strWork + "/a");
            ASSERT_TRUE(first.Start({pszNamed})) << "no display: run under xvfb-run";
            EXPECT_EQ(std::vector<std::string>{"prog.c"}, first.TabTitles());
            EXPECT_EQ(strFull, first.TabToolTip(0));
            ASSERT_TRUE(first.Close());
        }
        for (const auto& key : kStoredPaths)
            EXPECT_EQ(strFull, first.StoredSetting(key[0], key[1])) << key[0] << "/" << key[1];

        CAppDriver second;
        second.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
        for (const auto& key : kStoredPaths)
            second.SetSetting(key[0], key[1], first.StoredSetting(key[0], key[1]));
        second.SetSetting("Workspace", "DocumentCount", first.StoredSetting("Workspace", "DocumentCount"));
        CInFolder inB(strWork + "/b");
        ASSERT_TRUE(second.Start());
        EXPECT_EQ(std::vector<std::string>{"prog.c"}, second.TabTitles());
        EXPECT_EQ(strFull, second.TabToolTip(0));
        EXPECT_NE(std::string::npos, TextOfTheActiveDocument().find("nInA")) << TextOfTheActiveDocument();
        // The recent file names a's program too: the open one, no second tab.
        EXPECT_TRUE(second.Command(ID_FILE_MRU_FIRST));
        EXPECT_EQ(std::vector<std::string>{"prog.c"}, second.TabTitles());
        // Save As to a name relative to b: the file is written in b and its full path is stored.
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        answer.strPath = "saved.c";
        second.Modal().Push(answer);
        EXPECT_TRUE(second.Command(ID_FILE_SAVE_AS));
        EXPECT_TRUE(std::filesystem::exists(strWork + "/b/saved.c"));
        EXPECT_EQ(strWork + "/b/saved.c", second.TabToolTip(0));
        ASSERT_TRUE(second.Close());
        EXPECT_EQ(strWork + "/b/saved.c", second.StoredSetting("Workspace", "Document0"));
        EXPECT_EQ(strWork + "/b/saved.c", second.StoredSetting("Recent File List", "File1"));
        EXPECT_EQ(strFull, second.StoredSetting("Recent File List", "File2"));
        EXPECT_NE(std::string::npos, second.ReadFile(strWork + "/b/prog.c").find("nInB"))
            << "b's program kept";
    }
}

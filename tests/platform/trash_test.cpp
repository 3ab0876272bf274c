#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The desktop's file library is loaded on the first move: the file goes to the user's trash
// folder, not merely away.
TEST(TrashTest, AMovedFileLandsInTheTrash) {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "veltra-trash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
    const std::filesystem::path folder = strTemplate;
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    const std::string strOld = pszOld ? pszOld : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::filesystem::path file = folder / "old.c";
    std::ofstream(file) << "task main() {}\n";

    EXPECT_TRUE(platform::MoveFileToTrash(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "Trash" / "files" / "old.c"));

    if (pszOld)
        ::setenv("XDG_DATA_HOME", strOld.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

/*
 * Checks the registry store from outside: values set through one store must come back from a
 * second one opened on the same file, and damage or failed writes must be reported without losing
 * data. Tests that touch the disk work in a temporary folder of their own, while the key tree
 * tests need no file. A set call outside a batch writes the file at once, so the tests look at the
 * disk or at GetSaveError right after it. The last test hands the store to the shared fault loop
 * through a small adapter.
 */
#include "platform/files.h"
#include "platform/registry_store.h"
#include "store_fault_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Declare it before any store in a test: locals are destroyed in reverse order, so the folder goes
// only after the stores using it.
struct TempDir {
    std::string strPath;
    TempDir() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char templ[] = "/tmp/veltra-reg-XXXXXX";
        strPath = mkdtemp(templ);
    }
    ~TempDir() { std::filesystem::remove_all(strPath); }
};

const char kKey[] = "Software\\Quorvane\\VELTRA RCX\\Settings";

TEST(RegistryStore, ValuesSurviveAReload) {
    TempDir dir;
    // The "sub" folder does not exist yet, so the first write has to create it.
    std::string strFile = dir.strPath + "/sub/registry";
    {
        platform::CRegistryStore store(strFile);
        // A missing file is no error: Load succeeds and the store starts empty.
        ASSERT_TRUE(store.Load());
        store.SetDword(kKey, "PollingDelay", 75);
        store.SetString(kKey, "LastProject", "/home/a \"b\"\\c\n\xE9");
        // The explicit length 3 keeps the zero byte, which would otherwise end the string at once.
        store.SetBinary("Software\\Quorvane\\VELTRA RCX\\WindowPlacements", "Main",
                        std::string("\0\1\xFF", 3));
        store.SetString(kKey, "", "empty name");
    }
    platform::CRegistryStore again(strFile);
    ASSERT_TRUE(again.Load());
    uint32_t n = 0;
    EXPECT_TRUE(again.GetDword(kKey, "PollingDelay", n));
    EXPECT_EQ(75u, n);
    std::string s;
    EXPECT_TRUE(again.GetString(kKey, "LastProject", s));
    EXPECT_EQ("/home/a \"b\"\\c\n\xE9", s);
    EXPECT_TRUE(again.GetString(kKey, "", s));
    EXPECT_EQ("empty name", s);
    EXPECT_TRUE(again.GetBinary("Software\\Quorvane\\VELTRA RCX\\WindowPlacements", "Main", s));
    EXPECT_EQ(std::string("\0\1\xFF", 3), s);
    EXPECT_FALSE(again.GetString(kKey, "PollingDelay", s)) << "a number is not read as text";
    EXPECT_EQ((std::vector<std::string>{"Settings", "WindowPlacements"}),
              again.SubKeys("Software\\Quorvane\\VELTRA RCX"));
}

TEST(RegistryStore, DeleteKeyTreeRemovesOnlyThatTree) {
    platform::CRegistryStore store;
    store.SetDword("A\\B\\C", "x", 1);
    // "A\BB" begins with the text "A\B", so a delete that compared bare prefixes would take it
    // too.
    store.SetDword("A\\BB", "y", 2);
    EXPECT_TRUE(store.DeleteKeyTree("A\\B"));
    EXPECT_FALSE(store.KeyExists("A\\B\\C"));
    EXPECT_TRUE(store.KeyExists("A\\BB"));
    EXPECT_FALSE(store.DeleteKeyTree("A\\B"));
}

// A hand-made file may give only its deepest keys: the keys above them are there too.
TEST(RegistryStore, AFileWithoutParentKeyLinesReadsAsTheTreeItImplies) {
    platform::CRegistryStore store;
    std::string strError;
    // The file text doubles each backslash and the C++ literal doubles it again, so four here
    // stand for one in the key.
    ASSERT_TRUE(store.Parse(
        "VeltraRegistry 1\nkey \"A\\\\B\\\\C\"\nvalue \"x\" dword 1\nkey \"A\\\\D\"\nend\n", strError))
        << strError;
    EXPECT_TRUE(store.KeyExists("A"));
    EXPECT_TRUE(store.KeyExists("A\\B"));
    EXPECT_EQ((std::vector<std::string>{"B", "D"}), store.SubKeys("A"));
    EXPECT_TRUE(store.DeleteKeyTree("A"));
    EXPECT_FALSE(store.KeyExists("A\\B\\C"));
    EXPECT_FALSE(store.KeyExists("A\\D"));
}

TEST(RegistryStore, CorruptOrTruncatedFileIsReportedSetAsideAndEmpty) {
    TempDir dir;
    std::string strFile = dir.strPath + "/registry";
    platform::CRegistryStore good(strFile);
    good.SetDword(kKey, "a", 1);
    good.SetDword(kKey, "b", 2);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(strFile, text));
    // Every truncation and a few garblings must load as a clean, reported, empty store.
    std::vector<std::string> bad;
    // Cuts run from 1 byte kept up to two bytes short of the whole: a 100-byte text gives lengths
    // 1 to 98.
    for (size_t n = 1; n < text.size() - 1; ++n)
        bad.push_back(text.substr(0, n));
    bad.push_back("garbage\n");
    std::string flipped = text;
    // Skips the five letters and the space, so "dword 1" becomes "dword Z", a number that cannot
    // be parsed.
    flipped[flipped.find("dword") + 6] = 'Z';
    bad.push_back(flipped);
    for (const std::string& b : bad) {
        ASSERT_TRUE(platform::WriteFileAtomically(strFile, b));
        platform::CRegistryStore store(strFile);
        EXPECT_FALSE(store.Load()) << "accepted: " << b;
        EXPECT_NE(std::string::npos, store.GetLoadError().find("damaged"));
        EXPECT_TRUE(store.SubKeys("").empty());
        std::string kept;
        EXPECT_TRUE(platform::ReadWholeFile(strFile + ".corrupt", kept));
        // Compared with this round's text, so a copy left by an earlier round would fail.
        EXPECT_EQ(b, kept) << "the damaged file is kept for the user";
    }
}

TEST(RegistryStore, BatchWritesOnceAtTheEnd) {
    TempDir dir;
    std::string strFile = dir.strPath + "/registry";
    platform::CRegistryStore store(strFile);
    store.BeginBatch();
    store.SetDword(kKey, "a", 1);
    EXPECT_FALSE(std::filesystem::exists(strFile));
    store.EndBatch();
    EXPECT_TRUE(std::filesystem::exists(strFile));
}

TEST(RegistryStore, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string strFile = dir.strPath + "/registry";
    std::filesystem::create_directory(strFile); // nothing can be renamed over a folder, not even by root
    platform::CRegistryStore store(strFile);
    store.SetDword(kKey, "a", 2);
    EXPECT_FALSE(store.GetSaveError().empty());
    int nEntries = 0;
    // The blocking folder is itself an entry, so only other names are counted.
    for (auto& e : std::filesystem::directory_iterator(dir.strPath))
        nEntries += e.path() != strFile;
    EXPECT_EQ(0, nEntries);
    uint32_t n = 0;
    EXPECT_TRUE(store.GetDword(kKey, "a", n)) << "the value is still held in memory";
}

TEST(RegistryStore, AFileThatCannotBeReadIsNeverReplaced) {
    TempDir dir;
    std::string strFile = dir.strPath + "/registry";
    std::filesystem::create_directory(strFile); // there, but nothing to read
    platform::CRegistryStore store(strFile);
    EXPECT_FALSE(store.Load());
    EXPECT_FALSE(store.GetLoadError().empty());
    store.SetDword(kKey, "a", 1);
    // The text tells a refusal to save after the failed load from an ordinary rename error.
    EXPECT_NE(std::string::npos, store.GetSaveError().find("could not be read")) << store.GetSaveError();
    EXPECT_TRUE(std::filesystem::is_directory(strFile));
}

TEST(RegistryStore, UserStoreLivesUnderTheConfigFolder) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.strPath.c_str(), 1);
    // EXPECT, not ASSERT, so a mismatch still reaches the unsetenv below and later tests do not
    // inherit the variable.
    EXPECT_EQ(dir.strPath + "/veltra", platform::UserConfigFolder());
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace

// ---- faults while writing ------------------------------------------------------------------------

namespace {

class CRegistryUnderTest : public IStoreUnderTest {
  public:
    explicit CRegistryUnderTest(const std::string& strPath) : store(strPath) { store.Load(); }
    void Change(int nStep) override {
        if (nStep < 0) {
            store.SetDword(kKey, "first", 1);
            return;
        }
        if (nStep % 2 == 0) {
            // The batch makes both values one write. Written separately, a fault on the second
            // would leave a file with only the first, a state the loop never recorded.
            store.BeginBatch();
            store.SetString(kKey, "text" + std::to_string(nStep), std::string(300, char('a' + nStep)));
            store.SetBinary(kKey, "bytes", std::string(size_t(nStep + 1), '\x01'));
            store.EndBatch();
        } else {
            store.SetDword(kKey, "first", uint32_t(nStep));
        }
    }
    // Must match the file byte for byte, since the loop compares the two directly.
    std::string Held() const override { return store.Serialize(); }
    bool Flush() override { return store.Save(); }

  private:
    platform::CRegistryStore store;
};

} // namespace

TEST(RegistryStore, EveryFailedWriteLeavesAWholeFile) {
    TempDir dir;
    // The loop deletes and recreates its folder for each run and expects one entry in it, hence a
    // subfolder. Five steps run 0 to 4: even ones batch a text and a growing binary, odd ones
    // overwrite "first".
    RunStoreFaultLoop(
        dir.strPath + "/store", "registry",
        [](const std::string& strPath) { return std::make_unique<CRegistryUnderTest>(strPath); }, 5);
}

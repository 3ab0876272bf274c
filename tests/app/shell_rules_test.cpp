// The application object's plain parts: the idle pass, command routing, posted messages with
// coalescing, and the frame's and documents' rules, driven without a display.
#include "app/app_services.h"
#include "app/command_table.h"
#include "app/text_documents.h"
#include "app/wx/progress.h"
#include "compiler/frontend/source_file.h"
#include "core/link_services.h"
#include "core/view_services.h"

#include "platform/modal.h"
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Counts its steps and answers as bAskMore says, so a test sees both whether RunIdlePass called it
// and what became of its answer.
class CStepWindow : public CCommWindowStatus {
  public:
    bool OnIdleStep(int nIdleCount) override {
        ++nSteps;
        nLastCount = nIdleCount;
        return bAskMore;
    }
    int nSteps = 0;
    // Starts at a value that is no idle count, so a window that was not stepped can be told apart.
    int nLastCount = -1;
    bool bAskMore = false;
};

} // namespace

TEST(IdlePass, CountsBelowTwoAskAgainWithoutTheLink) {
    CStepWindow window;
    window.bAskMore = true;
    EXPECT_TRUE(RunIdlePass(0, false, &window));
    EXPECT_TRUE(RunIdlePass(1, false, &window));
    // The window would have asked for more as well, so the result alone proves nothing; the step
    // count shows that it was not called.
    EXPECT_EQ(0, window.nSteps);
}

TEST(IdlePass, FromCountTwoTheRobotWindowStepsUnderTheLinkLock) {
    EXPECT_FALSE(RunIdlePass(2, false, nullptr)); // no robot window: the base result
    // The second argument is the base result, which comes back unchanged when there is no window
    // to step.
    EXPECT_TRUE(RunIdlePass(2, true, nullptr));
    CStepWindow window;
    EXPECT_FALSE(RunIdlePass(2, false, &window));
    EXPECT_EQ(1, window.nSteps);
    window.bAskMore = true;
    // The base result is false here, so the true comes from the window, which also receives the
    // idle count as it was passed.
    EXPECT_TRUE(RunIdlePass(5, false, &window));
    EXPECT_EQ(5, window.nLastCount);
}

TEST(IdlePass, LinkLockHeldElsewhereSkipsTheStepForThisPass) {
    CStepWindow window;
    window.bAskMore = true;
    // The mutex, the condition and the two flags order the threads: the worker reports that it
    // holds the link lock, then keeps it until the test lets go.
    std::mutex mutex;
    std::condition_variable cv;
    bool bHeld = false, bRelease = false;
    std::thread worker([&] {
        // Taken before bHeld is set, so the flag means that the link lock is held. The wait below
        // gives up the local mutex but not this lock.
        platform::CNamedLockGuard lock(g_commLinkLock);
        std::unique_lock<std::mutex> hold(mutex);
        bHeld = true;
        cv.notify_all();
        cv.wait(hold, [&] { return bRelease; });
    });
    {
        std::unique_lock<std::mutex> hold(mutex);
        // Without this wait the pass could run before the worker has the lock, and would step the
        // window.
        cv.wait(hold, [&] { return bHeld; });
    }
    // The window would ask for more, so the false is the base result of a skipped step. A pass
    // that waited for the lock would hang here, because the release comes after it.
    EXPECT_FALSE(RunIdlePass(2, false, &window)); // never waits for the worker's exchange
    EXPECT_EQ(0, window.nSteps);
    {
        // Set under the mutex, so the worker cannot miss the change between testing the flag and
        // going to sleep.
        std::lock_guard<std::mutex> hold(mutex);
        bRelease = true;
    }
    cv.notify_all();
    // The link lock is released as the worker's function ends. Only after the join is it certain
    // to be free for the next pass.
    worker.join();
    EXPECT_TRUE(RunIdlePass(2, false, &window));
    EXPECT_EQ(1, window.nSteps);
}

namespace {
// A view that knows the single command 7. Returning false for other ids lets the search go on to
// the frame.
class CTarget : public ICommandTarget {
  public:
    bool OnCommand(int nID) override {
        if (nID != 7)
            return false;
        strLog += "view";
        return true;
    }
    bool OnUpdateCommand(CCmdUI& cmdUI) override {
        if (cmdUI.nID != 7)
            return false;
        // Disabling the command still counts as an answer: the true returned here ends the search,
        // so the frame cannot enable it again.
        cmdUI.Enable(false);
        return true;
    }
    std::string strLog;
};
} // namespace

TEST(CommandRouting, ApplicationTableFirstThenViewThenFrame) {
    CCommandTable app, frame;
    std::string strLog;
    CTarget view;
    app.Add(5, [&](int) { strLog += "app5"; });
    frame.Add(5, [&](int) { strLog += "frame5"; });
    frame.Add(7, [&](int) { strLog += "frame7"; });
    // One handler serves the range and receives the id that was sent: 12 logs "range12", while 21
    // lies outside and finds no handler.
    frame.Add(10, 20, [&](int nID) { strLog += "range" + std::to_string(nID); });
    app.Add(5, [&](int) { strLog += "second"; }); // the first entry of an id is the one that runs

    struct Row {
        int nID;
        bool bRan;
        std::string strLog;
    };
    // Id 5 is in both tables and the application's entry wins; 7 is known to the view and the
    // frame and the view wins; 12 reaches the frame because nobody before it takes it.
    for (const Row& row :
         {Row{5, true, "app5"}, Row{7, true, "view"}, Row{12, true, "range12"}, Row{21, false, ""}}) {
        strLog.clear();
        view.strLog.clear();
        EXPECT_EQ(row.bRan, RouteCommand(row.nID, app, &view, frame)) << row.nID;
        // Joining both logs makes a second handler visible: had the frame run after the view for
        // 7, the text would be longer than "view".
        EXPECT_EQ(row.strLog, strLog + view.strLog) << row.nID;
    }
    strLog.clear();
    EXPECT_TRUE(RouteCommand(7, app, nullptr, frame)); // no view: the frame's entry
    EXPECT_EQ("frame7", strLog);
}

TEST(CommandRouting, UpdateAsksInTheSameOrderAndDisablesWhatNobodyHandles) {
    CCommandTable app, frame;
    CTarget view;
    app.Add(
        1, [](int) {}, [](CCmdUI& cmdUI) { cmdUI.SetCheck(true); });
    frame.Add(7, [](int) {});
    frame.Add(9, [](int) {});
    // Starts from a new CCmdUI for each id, so the answer for one command cannot colour the next.
    auto Ask = [&](int nID) {
        CCmdUI cmdUI;
        cmdUI.nID = nID;
        RouteUpdate(cmdUI, app, &view, frame);
        return cmdUI;
    };
    EXPECT_TRUE(Ask(1).bChecked);
    EXPECT_FALSE(Ask(7).bEnabled); // the view's answer comes before the frame's handler
    EXPECT_TRUE(Ask(9).bEnabled);  // a handler without an update entry: enabled
    // Neither the tables nor the view know 42, so it ends up disabled.
    EXPECT_FALSE(Ask(42).bEnabled);
}

namespace {
// A queue standing in for the user-interface thread's event queue.
struct CFakeQueue {
    void Post(std::function<void()> fn) {
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back(std::move(fn));
    }
    // Runs what is queued, including calls added while it runs, and returns how many ran.
    int Drain() {
        int n = 0;
        for (;;) {
            std::function<void()> fn;
            {
                // Held just while one call is taken out. The call itself runs unlocked because it
                // may post again, and locking this mutex twice on one thread would not work.
                std::lock_guard<std::mutex> hold(mutex);
                if (calls.empty())
                    return n;
                fn = std::move(calls.front());
                calls.pop_front();
            }
            fn();
            ++n;
        }
    }
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};
} // namespace

TEST(PostedMessages, ABurstFromManyThreadsIsDeliveredOnce) {
    CFakeQueue queue;
    CPostedMessages posted([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    // Plain integers are enough: the worker threads only post, and the handlers run inside Drain
    // on the test's own thread.
    int nRefreshes = 0, nDone = 0;
    posted.SetHandler(0x412, [&] { ++nRefreshes; });
    posted.SetHandler(0x407, [&] { ++nDone; });
    std::vector<std::thread> threads;
    // 4 * 500 = 2000 posts of one message while nothing is delivered. The first puts a call into
    // the queue and the others find it pending.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                posted.Post(0x412);
        });
    for (auto& thread : threads)
        thread.join();
    posted.Post(0x407);
    EXPECT_TRUE(posted.IsPending(0x412));
    // One call for the 2000 refreshes and one for 0x407: messages are merged by id, not with each
    // other.
    EXPECT_EQ(2, queue.Drain());
    EXPECT_EQ(1, nRefreshes);
    EXPECT_EQ(1, nDone);
    EXPECT_FALSE(posted.IsPending(0x412));
    EXPECT_FALSE(posted.Post(0x999)); // no handler: dropped
}

TEST(PostedMessages, APostWhileTheHandlerRunsIsNotLost) {
    CFakeQueue queue;
    CPostedMessages posted([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    int nRuns = 0;
    posted.SetHandler(0x412, [&] {
        // The pending mark must be gone before the handler starts, or this post would be taken for
        // part of the delivery already running and its text would not be shown. Posting on the
        // first run alone lets the queue run empty after two calls.
        if (++nRuns == 1)
            posted.Post(0x412); // text appended while the first refresh runs
    });
    posted.Post(0x412);
    EXPECT_EQ(2, queue.Drain());
    EXPECT_EQ(2, nRuns);
}

TEST(FrameRules, EditorFontSizeSteps) {
    struct Row {
        int nSize;
        bool bUp;
        int nExpected;
    };
    // Size 4 is the floor: 5 goes down to 4, and 4 stays. Between 12 and 14 the step is two
    // points, and 13 going up joins the sizes at 14.
    for (const Row& row :
         {Row{4, false, 4}, Row{5, false, 4}, Row{12, false, 11}, Row{13, false, 10}, Row{14, false, 12},
          Row{15, false, 12}, Row{11, true, 12}, Row{12, true, 14}, Row{13, true, 14}, Row{4, true, 5}}) {
        EXPECT_EQ(row.nExpected, NextEditorFontSize(row.nSize, row.bUp))
            << row.nSize << (row.bUp ? " +" : " -");
    }
}

TEST(FrameRules, SplashTimeIsCappedAtTenSeconds) {
    // Seconds become milliseconds after the cap: 30 is cut to 10 and gives 10000, 5 gives 5000,
    // and 0 means no time at all.
    for (auto [nSeconds, nMsec] :
         {std::pair{5, 5000}, std::pair{30, 10000}, std::pair{10, 10000}, std::pair{0, 0}})
        EXPECT_EQ(nMsec, SplashDisplayMsec(nSeconds)) << nSeconds;
}

TEST(DocumentRules, TitlesAndProposedNames) {
    // The file name from the path wins over the title passed in. The title is used while the path
    // is empty, and the star marks a modified document in both cases.
    EXPECT_EQ("prog.c", MakeSourceTitle("/home/u/prog.c", "ignored", false));
    EXPECT_EQ("prog.c*", MakeSourceTitle("/home/u/prog.c", "ignored", true));
    EXPECT_EQ("SourceCode1*", MakeSourceTitle("", "SourceCode1", true));
    struct Row {
        const char* pszTitle;
        const char* pszExtension;
        const char* pszExpected;
    };
    // The name is cut at the first star, colon, slash or backslash, then the extension is added.
    // "a/b\c" therefore gives "a.c", from the part before the first separator.
    for (const Row& row : {Row{"SourceCode1*", ".c", "SourceCode1.c"}, Row{"robot:part", ".c", "robot.c"},
                           Row{"a/b\\c", ".c", "a.c"}, Row{"plain", "", "plain"}}) {
        EXPECT_EQ(row.pszExpected, MakeDefaultSaveName(row.pszTitle, row.pszExtension)) << row.pszTitle;
    }
}

TEST(DocumentRules, SamePathAcrossSlashesAndCase) {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char szFolder[] = "/tmp/veltra-app-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(szFolder));
    std::string strFolder = szFolder;
    // The temporary stream closes the file at the end of the statement, so it exists for the
    // comparisons that follow.
    std::ofstream(strFolder + "/Robot.c") << "x";
    struct Row {
        std::string a, b;
        bool bSame;
    };
    // A difference in case is forgiven while just one of the two names exists as a file. Two empty
    // paths count as the same, an empty and a named one do not.
    std::vector<Row> rows = {
        {strFolder + "/Robot.c", strFolder + "/Robot.c", true},
        {strFolder + "/Robot.c", strFolder + "\\Robot.c", true},
        {strFolder + "/Robot.c", strFolder + "/ROBOT.C", true}, // only one of them is a file
        {strFolder + "/Robot.c", strFolder + "/Other.c", false},
        {"", "", true},
        {strFolder + "/Robot.c", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.bSame, IsSameDocumentPath(row.a, row.b)) << row.a << " | " << row.b;
    // With both files present the same difference in case separates two documents, and treating
    // them as one would mix them up. This needs a file system that tells case apart.
    std::ofstream(strFolder + "/robot.c") << "y"; // now two files differ only in case
    EXPECT_FALSE(IsSameDocumentPath(strFolder + "/Robot.c", strFolder + "/robot.c"));
    std::system(("rm -rf '" + strFolder + "'").c_str());
}

// A document's path is its full path from the moment it is named, whatever folder the program ran
// in: each way of naming one file from the current folder (plain, "./", "..", doubled and Windows
// separators, a symbolic link to a folder or to the file itself, ".." after a link, a folder that
// is not there) gives the path of the file the system opens, with the names the user gave kept.
TEST(DocumentRules, APathIsKeptFullAsTheFileTheSystemOpens) {
    char szFolder[] = "/tmp/veltra-app-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(szFolder));
    const std::string f = szFolder;
    // Parents come before their children, since mkdir makes a single level.
    for (const char* pszFolder : {"/a", "/a/sub", "/b", "/b/deep"})
        ::mkdir((f + pszFolder).c_str(), 0755);
    std::ofstream(f + "/a/prog.c") << "a";
    std::ofstream(f + "/b/prog.c") << "b";
    // The link stands in /a but leads to /b/deep, so ".." after it is /b. Folding the text alone
    // would give /a, and as both folders hold a prog.c, the mistake would open another existing
    // file.
    ASSERT_EQ(0, ::symlink((f + "/b/deep").c_str(), (f + "/a/lnk").c_str()));
    ASSERT_EQ(0, ::symlink("prog.c", (f + "/a/alias.c").c_str()));
    char szWas[4096];
    // The current folder belongs to the whole process. It is kept here and restored before the
    // temporary folder is removed, so later tests do not run in a deleted one.
    ASSERT_NE(nullptr, ::getcwd(szWas, sizeof szWas));
    ASSERT_EQ(0, ::chdir((f + "/a").c_str()));
    struct Row {
        std::string strGiven, strFull;
    };
    // In "gone/../prog.c" the folder does not exist, so there is no link to follow and ".." simply
    // cancels the name before it. An empty path stays empty and does not turn into the current
    // folder.
    const std::vector<Row> rows = {
        {"prog.c", f + "/a/prog.c"},          {"./prog.c", f + "/a/prog.c"},
        {"sub/../prog.c", f + "/a/prog.c"},   {"sub//.//../prog.c", f + "/a/prog.c"},
        {"sub\\..\\prog.c", f + "/a/prog.c"}, {"../b/prog.c", f + "/b/prog.c"},
        {"lnk/../prog.c", f + "/b/prog.c"}, // ".." of a link is the parent of what it points to
        {"lnk/x.c", f + "/a/lnk/x.c"},      // the link's name kept
        {"alias.c", f + "/a/alias.c"},      // the name of the file the user opened
        {"gone/../prog.c", f + "/a/prog.c"},  {f + "/b//./prog.c", f + "/b/prog.c"},
        {f + "/a/prog.c", f + "/a/prog.c"},   {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.strFull, NormalizeDocumentPath(row.strGiven)) << row.strGiven;
    // The comparison completes relative paths too, so a plain name matches its full path in the
    // current folder.
    EXPECT_TRUE(IsSameDocumentPath("prog.c", f + "/a/prog.c"));
    EXPECT_FALSE(IsSameDocumentPath("prog.c", f + "/b/prog.c"));
    ASSERT_EQ(0, ::chdir(szWas));
    std::system(("rm -rf '" + f + "'").c_str());
}

// The file is written without its trailing empty lines (one line always stays); the document keeps
// the lines the user sees and its undo history, so a save is no step of Undo.
TEST(SourceFileInTheShell, TrailingEmptyLinesStayOutOfTheFileAndOutOfTheHistory) {
    char szFolder[] = "/tmp/veltra-app-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(szFolder));
    const std::string strPath = std::string(szFolder) + "/trim.c";
    struct Row {
        std::vector<std::string> lines;
        std::string strFile;
    };
    // In the last row just the final line is cut. The line " " is not empty and stops the cutting,
    // yet it is written without its blank, which leaves a bare line end in the file.
    for (const Row& row : {Row{{"a", "", ""}, "a\r\n"}, Row{{"a", "b"}, "a\r\nb\r\n"}, Row{{""}, "\r\n"},
                           Row{{"", ""}, "\r\n"}, Row{{"a", " ", ""}, "a\r\n\r\n"}}) {
        CSourceFile file;
        for (size_t i = 0; i < row.lines.size(); ++i)
            file.AddLine(g_posNone, 0, row.lines[i].c_str());
        ASSERT_TRUE(file.OnSaveDocument(strPath));
        std::ifstream in(strPath, std::ios::binary);
        EXPECT_EQ(row.strFile, std::string(std::istreambuf_iterator<char>(in), {})) << row.lines.size();
        // The count is that of the lines added, so the cutting touched what was written and not
        // the document.
        EXPECT_EQ(int(row.lines.size()), file.GetLineCount()) << row.lines.size();
        EXPECT_EQ(0, file.GetUndoRecordCount()) << row.lines.size();
    }
    std::system(("rm -rf '" + std::string(szFolder) + "'").c_str());
}

// After a save of a text ending in empty lines, Undo and Redo are those of the user's own
// actions: the first Undo takes back the last typing, and a Redo kept from before the save stays.
TEST(SourceFileInTheShell, UndoAndRedoAfterASaveAreTheUsersOwn) {
    char szFolder[] = "/tmp/veltra-app-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(szFolder));
    const std::string strPath = std::string(szFolder) + "/trim.c";
    std::ofstream(strPath) << "a\r\n";
    CSourceFile file;
    ASSERT_TRUE(file.OnOpenDocument(strPath));
    auto Lines = [&]() {
        std::vector<std::string> lines;
        for (int n = 0; n < file.GetLineCount(); ++n)
            lines.push_back(file.GetLineString(n));
        return lines;
    };
    TextPosition end, start;
    file.InsertText(TextPosition{1, 0}, end, "b", undoTyping);
    file.InsertText(TextPosition{2, 0}, end, "\r\n\r\n", undoTyping);
    // Takes back the line breaks but not the "b", so the save that follows has both something to
    // undo and something to redo.
    ASSERT_TRUE(file.Undo(start, end));
    ASSERT_TRUE(file.CanRedo());
    ASSERT_TRUE(file.OnSaveDocument(strPath));
    // The file's closing line break gives the document an empty last line, which must still be
    // there after the save.
    EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines());
    EXPECT_FALSE(file.IsModified());
    EXPECT_TRUE(file.CanRedo()) << "the save keeps the Redo";
    ASSERT_TRUE(file.Redo(end));
    EXPECT_EQ((std::vector<std::string>{"ab", "", "", ""}), Lines());
    // The Redo moves the text away from what was saved, so the document counts as modified again.
    EXPECT_TRUE(file.IsModified());
    ASSERT_TRUE(file.OnSaveDocument(strPath));
    std::ifstream in(strPath, std::ios::binary);
    // Three empty lines end the document at this point, and none of them is in the file.
    EXPECT_EQ("ab\r\n", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ("Typing", file.GetUndoName());
    ASSERT_TRUE(file.Undo(start, end));
    EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines()) << "the first Undo takes back the line breaks";
    // Modified is judged against the document as it was saved with its empty lines, although both
    // states would give the same file.
    EXPECT_TRUE(file.IsModified());
    std::system(("rm -rf '" + std::string(szFolder) + "'").c_str());
}

// A program changed on disk while its window holds no edits is reloaded as one undoable step.
TEST(SourceFileInTheShell, AReloadFromTheDiskCanBeUndone) {
    char szFolder[] = "/tmp/veltra-app-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(szFolder));
    const std::string strPath = std::string(szFolder) + "/reload.c";
    std::ofstream(strPath) << "a\r\n";
    CSourceFile file;
    ASSERT_TRUE(file.OnOpenDocument(strPath));
    TextPosition end, start;
    file.InsertText(TextPosition{1, 0}, end, "b", undoTyping);
    ASSERT_TRUE(file.OnSaveDocument(strPath));
    std::ofstream(strPath, std::ios::trunc) << "new 1\r\nnew 2\r\n";
    // The first entry is the access time, set to now; the second sets the modification time ten
    // seconds past the one the document remembers. Without it a rewrite within the same second
    // might not look newer.
    const struct timespec times[2] = {{0, UTIME_NOW}, {file.nFileTime + 10, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, strPath.c_str(), times, 0));
    // The counter is global and other tests may have raised it, so the difference is what counts.
    const int nReloads = g_nSourceReloads;
    // This question does the reload itself: it finds the newer file, takes in its text and answers
    // that the program has changed.
    EXPECT_FALSE(file.IsUnchangedSinceCompile());
    EXPECT_EQ(nReloads + 1, g_nSourceReloads);
    auto Lines = [&]() {
        std::vector<std::string> lines;
        for (int n = 0; n < file.GetLineCount(); ++n)
            lines.push_back(file.GetLineString(n));
        return lines;
    };
    EXPECT_EQ((std::vector<std::string>{"new 1", "new 2", ""}), Lines());
    EXPECT_FALSE(file.IsModified()) << "the window shows the file";
    ASSERT_TRUE(file.CanUndo());
    ASSERT_TRUE(file.Undo(start, end));
    EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines())
        << "one Undo brings back the text before the reload";
    // The file now holds the new text, so going back to the old one is an edit against the disk.
    EXPECT_TRUE(file.IsModified());
    // Reaches the typing done before both the save and the reload, so neither of them cleared the
    // history.
    ASSERT_TRUE(file.Undo(start, end));
    EXPECT_EQ((std::vector<std::string>{"a", ""}), Lines()) << "and the history before it stays";
    std::system(("rm -rf '" + std::string(szFolder) + "'").c_str());
}

// Unsaved edits over a file changed on disk: the user is asked once for that version of the
// file, and either answer loses nothing.
TEST(SourceFileInTheShell, UnsavedEditsOverANewerFileAskOnceAndLoseNothing) {
    // Both answers run on a folder, file and document of their own, so the first cannot influence
    // the second.
    for (bool bReload : {false, true}) {
        char szFolder[] = "/tmp/veltra-app-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(szFolder));
        const std::string strPath = std::string(szFolder) + "/edited.c";
        std::ofstream(strPath) << "a\r\n";
        CSourceFile file;
        ASSERT_TRUE(file.OnOpenDocument(strPath));
        TextPosition end, start;
        file.InsertText(TextPosition{1, 0}, end, "b", undoTyping);
        ASSERT_TRUE(file.IsModified());
        EXPECT_FALSE(file.CheckNewerOnDisk()) << "the disk copy is not newer: nothing is asked";
        std::ofstream(strPath, std::ios::trunc) << "outside\r\n";
        // Moves the file ten seconds past the remembered time, so that it is newer however fast
        // the test runs.
        const struct timespec times[2] = {{0, UTIME_NOW}, {file.nFileTime + 10, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, strPath.c_str(), times, 0));
        auto Lines = [&]() {
            std::vector<std::string> lines;
            for (int n = 0; n < file.GetLineCount(); ++n)
                lines.push_back(file.GetLineString(n));
            return lines;
        };
        platform::CScriptedModalHook hook;
        // No answer is queued yet, and the empty list of texts below shows that none was asked
        // for.
        EXPECT_FALSE(file.ReloadIfNewerOnDisk()) << "a compile's check never replaces edits unasked";
        EXPECT_TRUE(hook.Texts().empty());
        hook.PushResult(bReload ? IDYES : IDNO);
        // Returns whether the file was reloaded, which here is the user's answer.
        EXPECT_EQ(bReload, file.CheckNewerOnDisk());
        ASSERT_EQ(1u, hook.Texts().size());
        EXPECT_NE(std::string::npos, hook.Texts()[0].find("changed on disk")) << hook.Texts()[0];
        // The version asked about is remembered after a No as well. Otherwise the user would meet
        // the same question at each check.
        EXPECT_FALSE(file.CheckNewerOnDisk()) << "once for this version of the file";
        EXPECT_EQ(1u, hook.Texts().size());
        if (bReload) {
            EXPECT_EQ((std::vector<std::string>{"outside", ""}), Lines());
            // After the reload the text equals the file; after a No the document stays modified,
            // because its edits are still unsaved.
            EXPECT_FALSE(file.IsModified());
            ASSERT_TRUE(file.Undo(start, end));
            EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines()) << "Undo brings the edits back";
        } else {
            EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines()) << "the edits stay";
            EXPECT_TRUE(file.IsModified());
        }
        std::system(("rm -rf '" + std::string(szFolder) + "'").c_str());
    }
}

TEST(SourceFileInTheShell, UserProgramsAreMainOrUserIncludeCSources) {
    struct Row {
        const char* pszPath;
        int nKind;
        bool bUser;
    };
    // Both the name and the kind have to fit. A ".h" file is refused even as the main file, a ".c"
    // file is refused as a system include, and a name without an extension is accepted as a C
    // source.
    for (const Row& row : {Row{"/p/a.c", sfMain, true}, Row{"/p/a.c", sfUserInclude, true},
                           Row{"/p/a.c", sfSystemInclude, false}, Row{"/p/a.h", sfMain, false},
                           Row{"/p/a", sfMain, true}, Row{"/p/a.cpp", sfFeatureInclude, false}}) {
        CSourceFile file;
        file.SetPathName(row.pszPath, false);
        file.nKind = row.nKind;
        EXPECT_EQ(row.bUser, file.IsUserProgram()) << row.pszPath << " " << row.nKind;
    }
}

// The progress bar moves only by steps worth drawing.
TEST(ProgressWindow, ShowsAStepOnlyWhenItMovedEnough) {
    struct Row {
        int nShown, nPosition, nLow, nHigh;
        bool bShown;
    };
    const Row aRows[] = {
        {0, 4, 0, 100, false},      // four is not more than 4
        {0, 5, 0, 100, true},       // five is, and 15 > 0
        {0, 5, 0, 3000, false},     // three times 5 is not above 3000 / 200
        {0, 5, 0, 2999, true},      // the two-hundredth is an integer division: 14
        {0, 6, 0, 3200, true},      // 18 is
        {100, 94, 0, 1000, true},   // a move back counts by its size
        {100, 100, 0, 1000, false}, // no move
        {0, 10, 50, 50, true},      // an empty range
    };
    // A step is drawn when its size is above 4 and three times its size is above a two-hundredth
    // of the range. From 100 to 94 in 0..1000 the size is 6, and 18 is above 5. An empty range
    // gives a limit of 0, so the size alone decides.
    for (const Row& row : aRows)
        EXPECT_EQ(row.bShown, IsProgressStepShown(row.nShown, row.nPosition, row.nLow, row.nHigh))
            << row.nShown << " -> " << row.nPosition << " in " << row.nLow << ".." << row.nHigh;
}

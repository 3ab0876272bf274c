/*
 * Exercises how text reaches a text document, the message log and the status line of the
 * communication window. The fixture installs a fake shell whose message log is an ordinary
 * document, so a test can read back what was logged. Text written on the test's own thread, which
 * plays the user-interface thread, lands at once; text from another thread is queued and applied
 * later by OnLogTextAppended, DrainQueuedTextAppends or the next append on the user-interface
 * thread. Status text is posted to a window and enters its history when DispatchPostedMessages
 * runs. Some tests hold the named locks "debugText" and "statusText" on a helper thread to force
 * contention.
 */
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "platform/modal.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace {

// A message-log line "<stamp> <text>": the stamp is "%3d.%03d"; answers the text, or "" when the
// line has no stamp.
std::string TextAfterStamp(const std::string& strLine) {
    size_t i = 0;
    // The width of 3 pads small second counts with blanks, so "  0.007 early" starts with two of
    // them.
    while (i < strLine.size() && strLine[i] == ' ')
        ++i;
    size_t nDigits = 0;
    // The cast matters because isdigit is undefined for a negative char other than EOF.
    while (i < strLine.size() && isdigit((unsigned char)strLine[i])) {
        ++i;
        ++nDigits;
    }
    // The length test comes before the indexing, so strLine[i + 4] exists when it is read. For "
    // 12.345 at" i is 3 here, the point; three digits and a blank follow, and the text starts at
    // index 8. A line that ends right after the blank passes and gives an empty text.
    if (nDigits == 0 || strLine.size() < i + 5 || strLine[i] != '.' ||
        !isdigit((unsigned char)strLine[i + 1]) || !isdigit((unsigned char)strLine[i + 2]) ||
        !isdigit((unsigned char)strLine[i + 3]) || strLine[i + 4] != ' ')
        return std::string();
    return strLine.substr(i + 5);
}

// Stands in for the communication window: it counts notifications, and clearing bExists makes it
// look closed while the object is still alive.
class CFakeCommWindow : public CCommWindowStatus {
  public:
    void OnLinkNotify() override { ++nNotified; }
    bool WindowExists() const override { return bExists; }
    int nNotified = 0;
    bool bExists = true;
};

// Each test gets a fresh log document, reached by the code under test through the shell and by the
// test directly as log. A test may clear shell.pMessageLog to run without a log.
class InfoOutputTest : public TextModelTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, and the shell gets its log before it is installed.
        TextModelTest::SetUp();
        shell.pMessageLog = &log;
        SetShellServices(&shell);
    }
    CFakeShell shell;
    CDocumentTextFile log;
};

// Holds "debugText" on another thread until released.
class CLockHolder {
  public:
    // Returns only once the thread owns the named lock, so whatever the test does next is sure to
    // meet it taken.
    CLockHolder() {
        // The thread starts in the body and not in an initialiser, because it uses the mutex, the
        // condition variable and the flags, which must be constructed by then.
        m_thread = std::thread([this] {
            platform::CNamedMutex lock("debugText");
            lock.Lock();
            {
                // This scope ends before the unlock below, so m_mutex is free again when the named
                // lock is given back.
                std::unique_lock<std::mutex> guard(m_mutex);
                m_bHeld = true;
                m_changed.notify_all();
                // Waiting gives up m_mutex but keeps the named lock. The predicate covers spurious
                // wake-ups and a release that was requested before the wait began.
                m_changed.wait(guard, [this] { return m_bRelease; });
            }
            lock.Unlock();
        });
        std::unique_lock<std::mutex> guard(m_mutex);
        // The predicate also covers a thread that set m_bHeld and notified before this wait
        // started; without it that wake-up would be lost and the constructor would hang.
        m_changed.wait(guard, [this] { return m_bHeld; });
    }
    // Lets the thread go and waits for it, so the named lock is free on return. The joinable test
    // makes a second call harmless, which the destructor relies on after an explicit release.
    void Release() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bRelease = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    ~CLockHolder() { Release(); }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are guarded by m_mutex and share one condition variable.
    bool m_bHeld = false, m_bRelease = false;
    std::thread m_thread;
};

// Splitting happens at line feeds alone, so n line feeds give n + 1 lines: "a\nb\n" yields a
// third, empty line and an empty text still yields one. A carriage return stays at the end of its
// line.
TEST_F(InfoOutputTest, TextBecomesOneLinePerLineFeed) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"a\nb\n", {"a", "b", ""}},
        {"a\r\nb", {"a\r", "b"}},
        {"", {""}},
        {"\n", {"", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CDocumentTextFile document;
        AppendTextLines(&document, 0, 27, row.text);
        EXPECT_EQ(row.lines, DocumentLines(document));
        // AppendTextLines makes lines that carry their own colour, unlike AppendTextLinesPlain
        // below.
        for (int n = 0; n < document.GetLineCount(); ++n)
            EXPECT_TRUE(document.GetLine(n)->IsColouredLine());
    }
}

TEST_F(InfoOutputTest, SeveritiesFlagTheLinesAndTheDocumentRemembersTheFirst) {
    // Several severities share a marker: 1 and 2, and 4 to 6. Severity 7 sets no marker, yet like
    // the other non-zero ones it sets the line attribute to 1.
    const struct {
        int nSeverity;
        uint32_t nFlags;
    } rows[] = {{0, 0},          {1, 0x04000000}, {2, 0x04000000}, {3, 0x08000000},
                {4, 0x10000000}, {5, 0x10000000}, {6, 0x10000000}, {7, 0}};
    CDocumentTextFile document;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nSeverity);
        int nLine = document.GetLineCount();
        AppendTextLines(&document, row.nSeverity, 15, "one\ntwo", CSourcePosition{1, 4}, 99);
        for (int n = nLine; n < nLine + 2; ++n) {
            const CTextLine* pLine = document.GetLine(n);
            EXPECT_EQ(row.nFlags, pLine->nLineMarkers);
            EXPECT_EQ(row.nSeverity != 0 ? 1 : 0, pLine->GetLineAttribute());
            EXPECT_EQ(99u, pLine->nLineRefId);
            EXPECT_EQ(CSourcePosition(1, 4), pLine->pos);
        }
        // Severity 7 is left out of this check; the indexes looked at are 0 to 6.
        if (row.nSeverity <= 6) {
            EXPECT_EQ(nLine, document.nFirstLineOfSeverity[row.nSeverity]);
        }
    }
    AppendTextLines(&document, 3, 15, "again");
    EXPECT_EQ(6, document.nFirstLineOfSeverity[3]) << "only the first line of a severity counts";
    document.DeleteContents();
    // -1 stands for no line of that severity, and emptying the document has to bring it back, or
    // the index would point at a deleted line.
    EXPECT_EQ(-1, document.nFirstLineOfSeverity[3]);
}

TEST_F(InfoOutputTest, PlainAppendsUseTheDocumentsOwnLines) {
    CDocumentTextFile document;
    AppendTextLinesPlain(&document, 3, 15, "plain");
    ASSERT_EQ(1, document.GetLineCount());
    EXPECT_FALSE(document.GetLine(0)->IsColouredLine());
    EXPECT_EQ(0x08000000u, document.GetLine(0)->nLineMarkers);
    // Trailing blanks, tabs and line ends are cut before the append, so the final line feed does
    // not open another line.
    AppendTextToDocument(&document, 0, "trimmed \t\r\n", 15);
    EXPECT_EQ("trimmed", document.GetLineString(1));
    AppendCharsToDocument(&document, 0, "chars  ", 15);
    EXPECT_EQ("chars", document.GetLineString(2));
    // A null pointer still adds a line: the count goes from three to four.
    AppendCharsToDocument(&document, 0, nullptr, 15);
    EXPECT_EQ(4, document.GetLineCount());
}

TEST_F(InfoOutputTest, RawTextGoesBehindTheLastLineAndIsNotUndoable) {
    CDocumentTextFile document;
    AppendRawTextToDocument(&document, "Error", 27, true);
    AppendRawTextToDocument(&document, ": bad\nnext", 15, true);
    EXPECT_EQ((std::vector<std::string>{"Error: bad", "next"}), DocumentLines(document));
    EXPECT_EQ(0, document.GetUndoRecordCount());
    ColourSpanTable spans;
    LexerState state;
    // "Error" fills columns 0 to 4 in colour 27, so the span in colour 15 has to begin at column
    // 5: joining texts on one line keeps their colours apart.
    document.GetLineColourSpans(0, LexerState{}, spans, state, false);
    ASSERT_EQ(2, spans.nCount);
    EXPECT_EQ(5, spans.spans[1].nStartColumn);
    EXPECT_EQ(15u, spans.spans[1].nColourIndex);
}

TEST_F(InfoOutputTest, MessageLogLines) {
    // Leading line feeds become blank lines without a stamp, the blanks after "Hello" are cut, and
    // the final line feed adds one blank line, which makes four lines.
    LogMessageLine("\n\nHello  \n", 0, 20);
    auto lines = DocumentLines(log);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ("", lines[1]);
    EXPECT_EQ("Hello", TextAfterStamp(lines[2])) << lines[2];
    EXPECT_EQ("", lines[3]);
    ColourSpanTable spans;
    LexerState state;
    log.GetLineColourSpans(2, LexerState{}, spans, state, false);
    EXPECT_EQ(20u, spans.spans[0].nColourIndex);

    log.DeleteContents();
    // A time of -1 leaves out the stamp, and the leading blanks go too. A time of 0 still produces
    // a stamp, whose value is not compared because it is not fixed by the test.
    LogMessageLine("  no stamp", -1, 15);
    // 12345 ms are printed as seconds and milliseconds, " 12.345".
    LogMessageLine("at", MsecToTicks(12345), 15);
    LogMessageLine("early", MsecToTicks(7), 15);
    LogMessageLine("   \n", 0, 15); // white space only: nothing
    LogMessageLine("end\n\n", 0, 15);
    auto logLines = DocumentLines(log);
    // Three single lines, then "end" with two blank lines behind it, make six; the text of white
    // space adds none.
    ASSERT_EQ(6u, logLines.size());
    EXPECT_EQ((std::vector<std::string>{"no stamp", " 12.345 at", "  0.007 early"}),
              std::vector<std::string>(logLines.begin(), logLines.begin() + 3));
    EXPECT_EQ("end", TextAfterStamp(log.GetLineString(3)));
    // Seconds that need more than three places widen the stamp and are not cut.
    EXPECT_EQ("1234.567", FormatLogTimestamp(MsecToTicks(1234567)));
}

TEST_F(InfoOutputTest, TheTraceLevelGatesTheLog) {
    using Writer = void (*)();
    // bGated marks the writers that trace level 0 silences; the others write at any of the levels
    // tried. The lambdas capture nothing, which is what lets them convert to a plain function
    // pointer.
    const struct {
        const char* pszName;
        Writer fn;
        bool bGated;
    } rows[] = {
        {"LogMessage", [] { LogMessage("x", 15); }, true},
        {"LogMessageAt", [] { LogMessageAt("x", MsecToTicks(1000), 15); }, true},
        {"LogMessageDefaultColor", [] { LogMessageDefaultColor("x", 0); }, true},
        {"LogMessageAlways", [] { LogMessageAlways("x"); }, false},
        {"LogMessageChars", [] { LogMessageChars("x", 27); }, false},
        {"LogMessageCharsAlways", [] { LogMessageCharsAlways("x"); }, false},
        {"LogPlainText", [] { LogPlainText("x", 15); }, false},
        {"LogPlainChars", [] { LogPlainChars("x", 15); }, false},
    };
    for (int nLevel : {0, 1, 3}) {
        theSettings.bTraceTowerMessages = nLevel;
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.pszName << " at trace level " << nLevel);
            log.DeleteContents();
            row.fn();
            EXPECT_EQ(row.bGated && nLevel == 0 ? 0 : 1, log.GetLineCount());
        }
    }
    log.DeleteContents();
    // The plain writer adds no stamp and keeps the blanks at both ends. Its third argument is a
    // severity: 4 gives the marker checked below.
    LogPlainText("  raw  ", 15, 4);
    EXPECT_EQ("  raw  ", log.GetLineString(0));
    EXPECT_EQ(0x10000000u, log.GetLine(0)->nLineMarkers);
}

TEST_F(InfoOutputTest, WithoutAMessageLogNothingIsWritten) {
    // The fixture's document still exists but is no longer reachable through the shell, so a line
    // in it would mean that the log was found some other way.
    shell.pMessageLog = nullptr;
    LogMessageAlways("lost");
    LogPlainText("lost", 15);
    EXPECT_EQ(0, log.GetLineCount());
}

TEST_F(InfoOutputTest, TextThatCannotGetTheLockIsDroppedCountedAndLogged) {
    CDocumentTextFile document;
    {
        // The append runs on the test's thread while another thread owns the lock, so it must give
        // up, write nothing and raise the count. Leaving the block releases the lock, which the
        // report below needs.
        CLockHolder holder;
        AppendTextLines(&document, 0, 15, "dropped");
        EXPECT_EQ(1, GetDroppedTextCount());
    }
    EXPECT_EQ(0, document.GetLineCount());
    // The call turns the count into a log line and sets it back to zero, so the same loss is not
    // reported twice.
    EXPECT_TRUE(OnLogTextAppended());
    EXPECT_EQ(0, GetDroppedTextCount());
    ASSERT_EQ(1, log.GetLineCount());
    EXPECT_NE(std::string::npos, log.GetLineString(0).find("1 texts were dropped"));
}

TEST_F(InfoOutputTest, TheLogWriterWaitsForTheLockInsteadOfDropping) {
    // Declared outside the block because it can be joined only after the holder has let go; a join
    // inside would wait for ever.
    std::thread writer;
    {
        CLockHolder holder;
        writer = std::thread([] { LogMessageAlways("waited"); });
        while (platform::CountNamedLockWaiters("debugText") == 0) // the writer has reached the lock
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(0, GetDroppedTextCount());
    // The message came from another thread, so it sits in the queue until it is applied here.
    DrainQueuedTextAppends();
    ASSERT_EQ(1, log.GetLineCount());
    EXPECT_NE(std::string::npos, log.GetLineString(0).find("waited"));
}

TEST_F(InfoOutputTest, OtherThreadsQueueAndTheUserInterfaceThreadApplies) {
    CDocumentTextFile document;
    // Joined at once, so the queue is settled before the checks and no append races with them.
    std::thread([&] {
        AppendTextLines(&document, 0, 15, "first");
        AppendTextLines(&document, 0, 15, "second");
        LogMessageAlways("logged");
    }).join();
    EXPECT_EQ(0, document.GetLineCount()) << "a worker never touches the document";
    EXPECT_EQ(3u, GetQueuedTextAppendCount());
    // Three appends were queued, but a refresh already on its way is not posted again.
    EXPECT_EQ(std::vector<uint32_t>{uint32_t(WM_INFO_TEXT_APPENDED)}, shell.posted) << "one refresh";
    AppendTextLines(&document, 0, 15, "third"); // the user-interface thread keeps the order
    // An append on the user-interface thread first empties the queue, otherwise "third" would
    // stand before the older texts. The queued log line is written in the same pass.
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), DocumentLines(document));
    EXPECT_EQ(1, log.GetLineCount());
    // The queue is already empty here, yet the first call still answers true; the second finds
    // nothing new.
    EXPECT_TRUE(OnLogTextAppended());
    EXPECT_FALSE(OnLogTextAppended());
    AppendTextLines(&document, 0, 15, "fourth");
    EXPECT_EQ(2u, shell.posted.size()) << "after the refresh the next append posts again";
}

TEST_F(InfoOutputTest, AClosedDocumentLosesItsQueuedText) {
    // Held by pointer so that it can be destroyed while text for it is still queued.
    auto pDocument = std::make_unique<CDocumentTextFile>();
    std::thread([&] { AppendTextLines(pDocument.get(), 0, 15, "late"); }).join();
    EXPECT_EQ(1u, GetQueuedTextAppendCount());
    pDocument.reset();
    // Destroying the document takes its entries out of the queue; a later drain would otherwise
    // write into freed memory.
    EXPECT_EQ(0u, GetQueuedTextAppendCount());
    EXPECT_EQ(0, DrainQueuedTextAppends());
}

TEST_F(InfoOutputTest, TwoThreadsWriteAtOnce) {
    CDocumentTextFile listing;
    constexpr int kLines = 400;
    // Atomic because the workers raise it while the test's thread polls it.
    std::atomic<int> nDone{0};
    auto Writer = [&](int nThread) {
        for (int i = 0; i < kLines; ++i) {
            LogMessageAlways("thread " + std::to_string(nThread) + " line " + std::to_string(i));
            AppendTextLines(&listing, 0, 15, std::to_string(nThread) + ":" + std::to_string(i));
        }
        ++nDone;
    };
    std::thread first(Writer, 1), second(Writer, 2);
    // Applying the queue while the workers still add to it is the point of this loop.
    while (nDone < 2) {
        OnLogTextAppended();
        // The user-interface thread reads while the workers write.
        for (int n = 0; n < log.GetLineCount(); ++n)
            ASSERT_FALSE(log.GetLineString(n).empty());
        std::this_thread::yield();
    }
    first.join();
    second.join();
    // Picks up what was queued after the last pass of the loop; with both threads joined nothing
    // more can arrive.
    OnLogTextAppended();

    // Every log line arrives, each thread's in its own order.
    int nNext[3] = {0, 0, 0};
    int nLogLines = 0;
    int nReportedDropped = 0;
    for (int n = 0; n < log.GetLineCount(); ++n) {
        std::string strText = TextAfterStamp(log.GetLineString(n));
        int nThread = 0, nLine = 0, nCount = 0;
        // Reports of dropped text are mixed in with the workers' lines. Those begin with "thread",
        // where no number can be read, so they fall through to the next test.
        if (std::sscanf(strText.c_str(), "%d texts were dropped", &nCount) == 1) {
            nReportedDropped += nCount;
            continue;
        }
        if (std::sscanf(strText.c_str(), "thread %d line %d", &nThread, &nLine) != 2)
            continue;
        ASSERT_TRUE(nThread == 1 || nThread == 2) << strText;
        // nNext holds the next line number expected from each thread, so a lost, doubled or
        // swapped line shows up at once. The order between the two threads is left open.
        EXPECT_EQ(nNext[nThread], nLine);
        nNext[nThread] = nLine + 1;
        ++nLogLines;
    }
    EXPECT_EQ(2 * kLines, nLogLines);
    // Listing appends may be dropped under contention, but never silently: every one the listing
    // lacks is counted in the log's reports (none at all when nothing was dropped).
    EXPECT_EQ(2 * kLines - listing.GetLineCount(), nReportedDropped);
}

TEST_F(InfoOutputTest, ClearingDocuments) {
    CDocumentTextFile document;
    AppendTextLines(&document, 0, 15, "a\nb");
    document.SetModifiedFlag(true);
    CRecordingView view;
    document.AddView(&view);
    // This clear resets the modified flag, activates the document and tells its views to rescan,
    // with -1 because no single line is meant.
    ClearTextDocument(&document);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(2, document.GetLineCount()) << "it removes no lines";
    ASSERT_EQ(1u, view.updates.size());
    EXPECT_EQ(uint32_t(hintRescanAll), view.updates[0].nFlags);
    EXPECT_EQ(-1, view.updates[0].nLine);
    EXPECT_EQ(std::vector<CDocumentWithText*>{&document}, shell.activated);

    struct CListingReset : ISyntaxObjectServices {
        void ResetListingPositions() override { ++nResets; }
        int nResets = 0;
    } compiler;
    // The call hands back the previous services, which must be put back before the local object
    // goes out of scope.
    ISyntaxObjectServices* pOld = SetSyntaxObjectServices(&compiler);
    // Leaves text in the queue on purpose: the clear has to discard it, or it would reappear in
    // the emptied document at the next drain.
    std::thread([&] { AppendTextLines(&document, 0, 15, "queued before the clear"); }).join();
    document.SetModifiedFlag(true);
    ClearTextDocumentAndMessages(&document);
    SetSyntaxObjectServices(pOld);
    EXPECT_EQ(0, document.GetLineCount());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(1, compiler.nResets);
    EXPECT_EQ(0, DrainQueuedTextAppends());
}

TEST_F(InfoOutputTest, StatusTextIsPostedAndShownByTheWindow) {
    CFakeCommWindow window;
    theSettings.PlatformType = 0;
    SetStatusText(&window, "Downloading  ");
    // The status string changes at once and keeps its trailing blanks; the history gets the
    // trimmed text when the message is handled.
    EXPECT_EQ("Downloading  ", window.GetStatusString());
    EXPECT_TRUE(window.GetStatusHistory().empty()) << "posted, not sent";
    EXPECT_EQ(1u, window.GetPostedMessageCount());
    EXPECT_EQ(1, log.GetLineCount()) << "the text is logged whatever the trace level";
    window.DispatchPostedMessages();
    EXPECT_EQ(std::vector<std::string>{"Downloading"}, window.GetStatusHistory());
    SetStatusText(&window, "Downloading");
    window.DispatchPostedMessages();
    EXPECT_EQ(1u, window.GetStatusHistory().size()) << "a repeat is not a new line";
    // The refresh discards the old history, so the same text is no repeat and the list holds it
    // once.
    PostStatusRefresh(&window);
    SetStatusText(&window, "Downloading");
    window.DispatchPostedMessages();
    EXPECT_EQ(std::vector<std::string>{"Downloading"}, window.GetStatusHistory())
        << "shown again after the refresh";

    for (int i = 0; i < 40; ++i)
        SetStatusText(&window, "step " + std::to_string(i));
    window.DispatchPostedMessages();
    auto history = window.GetStatusHistory();
    // The history keeps the newest 30 lines. "Downloading" and 40 steps make 41, so the oldest 11
    // go, which leaves step 10 to step 39. Each posted message brings its own text, since the
    // steps survive although they were posted before any was handled.
    ASSERT_EQ(30u, history.size());
    EXPECT_EQ("step 10", history.front());
    EXPECT_EQ("step 39", history.back());

    SetStatusTextFormat(&window, "Task %d of %d", 2, 5);
    window.DispatchPostedMessages();
    EXPECT_EQ("Task 2 of 5", window.GetStatusHistory().back());
}

TEST_F(InfoOutputTest, PollStatesAreNotShownOnTheNxt) {
    // The polling texts are hidden for types 1, 15 and 7 but shown for type 0; an ordinary text
    // such as "Downloading" is shown for type 1 as well.
    const struct {
        int nPlatform;
        const char* pszText;
        const char* pszShown;
    } rows[] = {
        {0, "Reading variables", "Reading variables"},
        {1, "Reading variables", ""},
        {15, "Idle", ""},
        {1, "Delay between polling cycles", ""},
        {1, "Downloading", "Downloading"},
        {0, "Idle", "Idle"},
        {7, "Idle", ""}, // any other stored type counts as NXT
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nPlatform << " " << row.pszText);
        theSettings.PlatformType = row.nPlatform;
        // A new window per row, so an expected empty string cannot be confused with text from the
        // row before.
        CFakeCommWindow window;
        log.DeleteContents();
        SetStatusText(&window, row.pszText);
        EXPECT_EQ(row.pszShown, window.GetStatusString());
        ASSERT_EQ(1, log.GetLineCount());
        EXPECT_NE(std::string::npos, log.GetLineString(0).find(row.pszText)) << "still logged";
    }
}

TEST_F(InfoOutputTest, UploadProgressUpdatesOneLine) {
    CFakeCommWindow window;
    ShowUploadProgress(&window, 10);
    window.DispatchPostedMessages();
    EXPECT_EQ(std::vector<std::string>{"Uploaded 10 bytes so far."}, window.GetStatusHistory());
    SetStatusText(&window, "Uploading");
    // Progress takes over the newest line instead of adding one: "Uploading" ends up as the
    // 30-byte text, while the older 10-byte line stays.
    ShowUploadProgress(&window, 20);
    ShowUploadProgress(&window, 30);
    window.DispatchPostedMessages();
    EXPECT_EQ((std::vector<std::string>{"Uploaded 10 bytes so far.", "Uploaded 30 bytes so far."}),
              window.GetStatusHistory());
    EXPECT_EQ("Uploaded 30 bytes so far.", window.GetStatusString());
    EXPECT_NE(std::string::npos, log.GetLineString(log.GetLineCount() - 1).find("Uploaded 30 bytes so far."));
}

TEST_F(InfoOutputTest, StatusHandlersSkipWhenTheStatusLockStaysTaken) {
    CFakeCommWindow window;
    // Posted before the lock is taken, so it is the handler and not the posting that meets the
    // lock.
    SetStatusText(&window, "busy");
    std::atomic<bool> bHeld{false}, bRelease{false};
    std::thread holder([&] {
        platform::CNamedMutex lock("statusText");
        lock.Lock();
        bHeld = true;
        while (!bRelease)
            std::this_thread::yield();
        lock.Unlock();
    });
    while (!bHeld)
        std::this_thread::yield();
    // The holder waits for bRelease, which is set after this call. A handler that waited without
    // limit would therefore never return.
    window.DispatchPostedMessages();
    bRelease = true;
    holder.join();
    EXPECT_TRUE(window.GetStatusHistory().empty());
}

TEST_F(InfoOutputTest, ANotificationReachesOnlyAnOpenWindow) {
    // Null windows and a missing active window must be accepted without a crash and without a log
    // line.
    NotifyActiveCommWindow(); // none open: nothing happens
    SetStatusText(nullptr, "nobody");
    ShowUploadProgress(nullptr, 1);
    PostStatusRefresh(nullptr);
    EXPECT_EQ(0, log.GetLineCount());
    {
        CFakeCommWindow window;
        SetActiveCommWindow(&window);
        EXPECT_EQ(&window, GetActiveCommWindow());
        NotifyActiveCommWindow();
        EXPECT_EQ(1, window.nNotified);
        // The object is still there but reports no window, so the text is neither posted nor
        // logged.
        window.bExists = false;
        SetStatusText(&window, "gone");
        EXPECT_EQ(0u, window.GetPostedMessageCount());
        EXPECT_EQ(0, log.GetLineCount());
    }
    // The window's destruction clears the active pointer; the notification after it would
    // otherwise call a dead object.
    EXPECT_EQ(nullptr, GetActiveCommWindow()) << "a closed window is not active any more";
    NotifyActiveCommWindow();
}

TEST_F(InfoOutputTest, TheCheckBoxDialogGoesThroughTheModalHook) {
    platform::CScriptedModalHook hook;
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.bChecked = true;
    // Answers are used up in the order they were pushed, so each has to be queued before the call
    // it belongs to.
    hook.Push(answer);
    EXPECT_EQ(1, ShowDontShowAgainMessage("Note this"));
    // This answer leaves the box unticked, so OK alone gives 0; 1 needs OK together with the tick.
    hook.PushResult(IDOK);
    EXPECT_EQ(0, ShowDontShowAgainMessage("Note this"));
    auto requests = hook.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(platform::EModalKind::DontShowAgain, requests[0].eKind);
    EXPECT_EQ("Do Not Show Message Again", requests[0].strCheckBox);
    EXPECT_EQ("Note this", requests[0].strText);
}

} // namespace

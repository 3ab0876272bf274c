/*
 * Checks named locks and scripted message boxes. Mutex objects with one name share one lock, which
 * its owning thread may take again while other threads time out. A modal request takes the next
 * scripted answer; once none is left it gets the style's default button, or cancel for a file
 * dialog, and its text is recorded in order.
 */
#include "platform/modal.h"
#include "platform/named_lock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(NamedLock, SameNameSharesOneRecursiveMutex) {
    platform::CNamedMutex a("test-shared"), b("test-shared"), other("test-other");
    ASSERT_TRUE(a.Lock());
    EXPECT_TRUE(b.Lock(0)) << "re-entrant for its owner, through either object";
    bool bOtherThreadGot = true, bOtherNameGot = false;
    // Both tries need a second thread, as the owner would get the lock again.
    std::thread t([&] {
        bOtherThreadGot = b.Lock(20);
        bOtherNameGot = other.Lock(20);
        if (bOtherNameGot)
            other.Unlock();
    });
    t.join();
    EXPECT_FALSE(bOtherThreadGot) << "another thread times out";
    EXPECT_TRUE(bOtherNameGot);
    // One unlock for each of the two locks, before the guard takes the mutex afresh.
    b.Unlock();
    a.Unlock();
    platform::CNamedLockGuard guard(b, 0);
    EXPECT_TRUE(guard.IsLocked());
}

TEST(ModalHook, DefaultButtonsByStyle) {
    struct {
        unsigned nStyle;
        int nExpected;
    } rows[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.nExpected, platform::DefaultButtonOfStyle(r.nStyle)) << std::hex << r.nStyle;
}

TEST(ModalHook, ScriptedAnswersInOrderThenDefaults) {
    platform::CScriptedModalHook script;
    script.PushResult(IDNO);
    platform::ModalRequest request;
    request.strText = "first";
    request.nStyle = MB_YESNO;
    EXPECT_EQ(IDNO, platform::AskModal(request).nResult);
    request.strText = "second";
    EXPECT_EQ(IDYES, platform::AskModal(request).nResult);
    request.eKind = platform::EModalKind::FileOpen;
    request.strText = "third";
    EXPECT_EQ(IDCANCEL, platform::AskModal(request).nResult);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), script.Texts());
}

/*
 * Sends each modal request to the installed hook, or answers it with a default when there is none.
 * AskModal counts message boxes while they are up, loads the hook pointer and calls it.
 * CScriptedModalHook puts itself behind the same pointer for its lifetime, records what it is
 * asked and answers from a queue or a dialog handler. Its mutex guards the queue, the record and
 * the handler, but is not held while the handler runs.
 */
#include "platform/modal.h"
#include "platform/modal_boxes.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
// Not owned: whoever installs a hook keeps it alive until it is replaced.
std::atomic<IModalHook*> g_pModalHook{nullptr};
}

IModalHook* SetModalHook(IModalHook* pHook) {
    return g_pModalHook.exchange(pHook);
}

// The button set picks the row and the default button the column: MB_YESNO with MB_DEFBUTTON2 is
// 0x104, so row 4, column 1, IDNO. Sets with fewer than three buttons repeat their last one;
// values outside the table fall back to row or column 0.
int DefaultButtonOfStyle(unsigned nStyle) {
    static const int buttons[6][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    unsigned nType = nStyle & MB_TYPEMASK;
    unsigned nDefault = (nStyle & MB_DEFMASK) >> 8;
    if (nType > 5)
        nType = 0;
    if (nDefault > 2)
        nDefault = 0;
    return buttons[nType][nDefault];
}

ModalAnswer DefaultAnswer(const ModalRequest& request) {
    ModalAnswer answer;
    switch (request.eKind) {
    case EModalKind::MessageBox:
    case EModalKind::DontShowAgain:
        answer.nResult = DefaultButtonOfStyle(request.nStyle);
        break;
    default:
        answer.nResult = IDCANCEL;
        break;
    }
    return answer;
}

namespace {
std::atomic<int> g_nMessageBoxesUp{0};
}

int MessageBoxesShowing() {
    return g_nMessageBoxesUp.load();
}

ModalAnswer AskModal(const ModalRequest& request) {
    const bool bBox = request.eKind == EModalKind::MessageBox || request.eKind == EModalKind::DontShowAgain;
    // Lowers the count on every way out, an exception from the hook included; nested boxes each
    // add one.
    struct CBoxUp {
        bool bBox;
        explicit CBoxUp(bool b) : bBox(b) {
            if (bBox)
                ++g_nMessageBoxesUp;
        }
        ~CBoxUp() {
            if (bBox)
                --g_nMessageBoxesUp;
        }
    } up(bBox);
    if (IModalHook* pHook = g_pModalHook.load())
        return pHook->Ask(request);
    if (request.eKind == EModalKind::MessageBox || request.eKind == EModalKind::DontShowAgain)
        std::fprintf(stderr, "%s: %s\n", request.strCaption.c_str(), request.strText.c_str());
    return DefaultAnswer(request);
}

// m_pPrevious is declared last, so the mutex and the queue already exist when the hook becomes
// reachable.
CScriptedModalHook::CScriptedModalHook() : m_pPrevious(SetModalHook(this)) {}

// Scripted hooks have to end in the reverse order of their making, as each puts back the pointer
// it found.
CScriptedModalHook::~CScriptedModalHook() {
    SetModalHook(m_pPrevious);
}

void CScriptedModalHook::Push(const ModalAnswer& answer) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_answers.push_back(answer);
}

void CScriptedModalHook::PushResult(int nResult) {
    ModalAnswer answer;
    answer.nResult = nResult;
    Push(answer);
}

// With no hook installed fnRun is not called and the result is IDCANCEL.
int AskModalDialog(const std::string& strName, std::function<int()> fnRun) {
    ModalRequest request;
    request.eKind = EModalKind::Dialog;
    request.strDialogName = strName;
    request.fnRun = std::move(fnRun);
    return AskModal(request).nResult;
}

void CScriptedModalHook::SetDialogHandler(std::function<int(const ModalRequest&)> fnHandler) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_fnDialogHandler = std::move(fnHandler);
}

ModalAnswer CScriptedModalHook::Ask(const ModalRequest& request) {
    std::function<int(const ModalRequest&)> fnHandler;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_requests.push_back(request);
        // The stored copy drops the callable, which may refer to things that are gone by the time
        // the record is read.
        m_requests.back().fnRun = nullptr;
        // Copying the handler under the lock lets SetDialogHandler replace it while this one runs.
        // A dialog handled this way takes nothing from the queue.
        if (request.eKind == EModalKind::Dialog)
            fnHandler = m_fnDialogHandler;
        if (!fnHandler) {
            if (m_answers.empty())
                return DefaultAnswer(request);
            ModalAnswer answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
    }
    // The handler presses the dialog's buttons, which may ask for message boxes of their own:
    // it runs without the lock.
    ModalAnswer answer;
    answer.nResult = fnHandler(request);
    return answer;
}

std::vector<ModalRequest> CScriptedModalHook::Requests() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

std::vector<std::string> CScriptedModalHook::Texts() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::vector<std::string> texts;
    for (const auto& r : m_requests)
        texts.push_back(r.strText);
    return texts;
}

void CScriptedModalHook::Clear() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_requests.clear();
    m_answers.clear();
}

} // namespace platform

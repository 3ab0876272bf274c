// Every modal interaction (message box, don't-show-again box, file and folder choosers,
// modal dialogs) goes through one hook. The application installs the window implementation;
// tests install a scripted answerer, so nothing ever waits on a window nobody can see.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Message-box style flags and results, with the values callers and stored settings use.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

namespace platform {

enum class EModalKind {
    MessageBox,    // strText, strCaption, nStyle -> nResult (IDOK ...)
    DontShowAgain, // strText, strCaption, strCheckBox, nStyle -> nResult, bChecked
    FileOpen,      // strCaption, strFolder, strFileName, strFilter, bMultiple -> nResult IDOK/IDCANCEL, paths
    FileSave,      // strCaption, strFolder, strFileName, strFilter -> nResult, strPath
    ChooseFolder,  // strCaption, strFolder -> nResult, strPath
    Dialog,        // strDialogName, fnRun -> nResult (the dialog's end code)
};

struct ModalRequest {
    EModalKind eKind = EModalKind::MessageBox;
    std::string strText;
    std::string strCaption;
    unsigned nStyle = 0;
    std::string strCheckBox;
    std::string strFolder;
    std::string strFileName;
    std::string strFilter; // "Description|pattern|Description|pattern"
    bool bMultiple = false;
    std::string strDialogName;
    std::function<int()> fnRun; // runs the real dialog; only the window implementation calls it
};

struct ModalAnswer {
    int nResult = IDCANCEL;
    std::string strPath;
    std::vector<std::string> paths;
    bool bChecked = false;
};

class IModalHook {
  public:
    virtual ~IModalHook() = default;
    virtual ModalAnswer Ask(const ModalRequest& request) = 0;
};

// Installs a hook and answers the one it replaced; null restores the default answerer,
// which writes the text to standard error and takes the default button.
IModalHook* SetModalHook(IModalHook* pHook);
ModalAnswer AskModal(const ModalRequest& request);
// A modal dialog by its name: fnRun shows it and answers its end code (IDOK, IDCANCEL, ...).
int AskModalDialog(const std::string& strName, std::function<int()> fnRun);

// The button a message box of this style takes by default (its MB_DEFBUTTONn).
int DefaultButtonOfStyle(unsigned nStyle);
// The answer a request gets when nobody answers it: the default button, or cancel.
ModalAnswer DefaultAnswer(const ModalRequest& request);

// Test answerer: installs itself for its lifetime, records every request and answers from
// a queue; with the queue empty it gives the default answer.
class CScriptedModalHook : public IModalHook {
  public:
    CScriptedModalHook();
    ~CScriptedModalHook() override;
    void Push(const ModalAnswer& answer);
    void PushResult(int nResult);
    ModalAnswer Ask(const ModalRequest& request) override;
    std::vector<ModalRequest> Requests() const;
    std::vector<std::string> Texts() const;
    void Clear();
    // Acts for the user while a modal dialog is up: the handler gets the request (whose dialog
    // exists but is not shown) and answers its end code. Null takes the queue again.
    void SetDialogHandler(std::function<int(const ModalRequest&)> fnHandler);

  private:
    std::function<int(const ModalRequest&)> m_fnDialogHandler;
    mutable std::mutex m_mutex;
    std::deque<ModalAnswer> m_answers;
    std::vector<ModalRequest> m_requests;
    IModalHook* m_pPrevious;
};

} // namespace platform

// The window implementation of the modal hook: message boxes, the don't-show-again box,
// file and folder choosers and modal dialogs shown with wxWidgets on the user-interface thread.
#pragma once
#include "platform/modal.h"

class wxWindow;

namespace platform {

class CWxModalHook : public IModalHook {
  public:
    ModalAnswer Ask(const ModalRequest& request) override;
    // The owner of every box: the main window once there is one. The robot and debugger windows
    // take it as their parent too.
    static void SetOwner(wxWindow* pOwner);
    static wxWindow* GetOwner();
};

// Installs the window implementation for the rest of the run.
void InstallWxModalHook();

} // namespace platform

// The stand-ins for the application that the probe's robot commands run under: a shell whose
// message log is a plain document and which notes the transfer-done message, the compile shell that
// names the program document, and a modal hook that prints every box and answers its default.
#pragma once
#include "compiler/frontend/compile_interfaces.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "platform/modal.h"
#include "robot_tools/transfer_window.h"

#include <atomic>
#include <cstdio>
#include <string>

class CProbeShell : public IShellServices {
  public:
    CDocumentWithText* GetMessageLogDocument() override { return &log; }
    void PostMainFrameMessage(uint32_t nMessage) override {
        if (nMessage == WM_TRANSFER_DONE)
            bTransferDone = true;
    }
    CDocumentTextFile log;
    std::atomic<bool> bTransferDone{false};
};

class CProbeCompileShell : public ICompileShell {
  public:
    const CDocumentWithText* GetCurrentProgramDocument() override { return pProgram; }
    const CDocumentWithText* pProgram = nullptr;
};

// One box a line, so that a script can match it.
class CPrintingModalHook : public platform::IModalHook {
  public:
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        std::string strText = request.strText;
        for (char& c : strText)
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        std::printf("message: %s\n", strText.c_str());
        std::fflush(stdout);
        return platform::DefaultAnswer(request);
    }
};

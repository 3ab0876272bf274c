#include "debugger/exception_report.h"

#include "platform/modal.h"

namespace {
FnMakeExceptionReportBox g_fnMakeBox;
}

void SetExceptionReportBoxMaker(FnMakeExceptionReportBox fnMake) {
    g_fnMakeBox = std::move(fnMake);
}

void ShowExceptionReport(const std::string& strReport) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::Dialog;
    request.strDialogName = kExceptionReportTitle;
    request.strCaption = kExceptionReportTitle;
    request.strText = strReport;
    // The box exists (not shown) while the hook is asked, as every modal dialog of the program.
    std::unique_ptr<IExceptionReportBox> pBox = g_fnMakeBox ? g_fnMakeBox(strReport) : nullptr;
    request.fnRun = [pShown = pBox.get()] {
        if (pShown)
            pShown->ShowModal();
        return IDCANCEL;
    };
    platform::AskModal(request);
}

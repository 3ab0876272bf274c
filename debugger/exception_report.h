// The modal box that shows the robot's byte-code exception report: "VELTRA Exception Violation
// Report", the report in its one static text and a Cancel button. It goes through the modal
// hook, so tests read the text from the request; the box itself is the window layer's
// (debugger/wx/exception_report_box.h), which installs its maker at start-up.
#pragma once
#include <functional>
#include <memory>
#include <string>

enum : int { IDC_EXCEPTION_INFO = 1167 }; // the report's text
constexpr const char* kExceptionReportTitle = "VELTRA Exception Violation Report";

void ShowExceptionReport(const std::string& strReport);

// The box on screen for one report: made (hidden) before the hook is asked, run when the hook
// shows real dialogs, gone with the object.
class IExceptionReportBox {
  public:
    virtual ~IExceptionReportBox() = default;
    virtual int ShowModal() = 0;
};
// Null when no box can be made (no window system): then only the request goes out.
using FnMakeExceptionReportBox = std::function<std::unique_ptr<IExceptionReportBox>(const std::string&)>;
// Empty removes the maker.
void SetExceptionReportBoxMaker(FnMakeExceptionReportBox fnMake);

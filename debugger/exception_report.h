// The modal box that shows the robot's byte-code exception report: "VELTRA Exception Violation
// Report", the report in its one static text and a Cancel button. It goes through the modal
// hook, so tests read the text from the request.
#pragma once
#include <string>

enum : int { IDC_EXCEPTION_INFO = 1167 }; // the report's text

constexpr const char* kExceptionReportTitle = "VELTRA Exception Violation Report";

void ShowExceptionReport(const std::string& strReport);
// The box itself, made hidden over the parent (the report shows what a user sees).
class wxDialog;
class wxWindow;
wxDialog* CreateExceptionReportDialog(wxWindow* pParent, const std::string& strReport);

// The exception report's box on screen (the report's model is debugger/exception_report.h).
#pragma once
#include <string>

class wxDialog;
class wxWindow;

// The box itself, made hidden over the parent (the report shows what a user sees).
wxDialog* CreateExceptionReportDialog(wxWindow* pParent, const std::string& strReport);
// Installs the maker the report asks for its box: over the top window, while there is one.
void InstallExceptionReportBox();

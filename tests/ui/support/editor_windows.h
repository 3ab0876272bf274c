// What the editor's window tests share: the IDE started with one program open (without the
// system include, so a compile is quick), the text view of the tab in front, a document's lines.
#pragma once

#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/text_document.h"
#include "editor/wx/text_view.h"
#include "ui/support/app_driver.h"

#include <string>
#include <vector>

inline CShellDocument* StartWithProgram(CAppDriver& app, const std::string& strName,
                                        const std::string& strText) {
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    if (!app.Start())
        return nullptr;
    CShellDocument* pDocument = theApp ? theApp->OpenDocumentFile(app.WriteFile(strName, strText)) : nullptr;
    app.Pump();
    app.Modal().Clear();
    return pDocument;
}

inline CTextView* ActiveTextView(CAppDriver& app) {
    CChildFrame* pChild = app.Frame() ? app.Frame()->GetActiveChild() : nullptr;
    return pChild ? dynamic_cast<CTextView*>(pChild->GetContent()) : nullptr;
}

inline std::vector<std::string> DocumentLines(const CDocumentWithText& document) {
    std::vector<std::string> lines;
    for (int n = 0; n < document.GetLineCount(); ++n)
        lines.push_back(document.GetLineString(n));
    return lines;
}

// The program's text document base: program sources, listings, information texts and the
// compiler's source files derive from it. It adds the predicates by which the rest of the
// program tells the kinds apart; the window layer's documents wrap it.
#pragma once
#include "core/text_document.h"

class CVeltraDoc : public CDocumentTextFile {
  public:
    CVeltraDoc();
    ~CVeltraDoc() override;

    // Only source files save; other program documents refuse.
    bool OnSaveDocument(const std::string& strPath) override;

    virtual bool IsUserProgram() const { return false; }
    virtual bool IsSourceFile() const { return false; }
    virtual bool IsSourceListing() const { return false; }
    virtual bool IsAssemblyListing() const { return false; }
};

// The program's text documents that only the shell makes: information texts, the two listings and
// the lists of source references. Plain documents of lines; the window documents wrap them.
#pragma once
#include "core/veltra_doc.h"

#include <cstdint>
#include <string>

// The information kinds 0 to 15 (Disassembly, Listing, ...); 17 means none.
constexpr int32_t kNoInfoKind = 17;

class CVeltraDocTextInfo : public CVeltraDoc {
  public:
    CVeltraDocTextInfo();
    ~CVeltraDocTextInfo() override;
    // An information text is never modified, so closing it never asks.
    bool IsModified() const override { return false; }
    int32_t nInfoKind = kNoInfoKind;
};

// The open information document of each kind 0 to 15, null while that window is closed; an entry
// is set when its document is made and cleared when that document goes.
extern CVeltraDocTextInfo* g_apInfoDocuments[16];

class CVeltraDocSourceListing : public CVeltraDocTextInfo {
  public:
    CVeltraDocSourceListing() { nInfoKind = 1; }
    bool IsSourceListing() const override { return true; }
};

class CVeltraDocAssemblyListing : public CVeltraDocTextInfo {
  public:
    CVeltraDocAssemblyListing() { nInfoKind = 0; }
    bool IsAssemblyListing() const override { return true; }
};

// Compile errors and find-in-files results.
class CVeltraDocSourceReferences : public CVeltraDoc {};

// ---- Plain rules of the documents ----
// Every separator made '/', so a path typed or stored the Windows way names the same document.
std::string NormalizeDocumentPath(const std::string& strPath);
// Whether two paths name one open document: equal once the separators agree, or equal but for
// letter case while they do not name two different files on disk.
bool IsSameDocumentPath(const std::string& strA, const std::string& strB);
// The window title of a source: its file name and extension (the title when it has no path) and
// "*" while modified.
std::string MakeSourceTitle(const std::string& strPath, const std::string& strTitle, bool bModified);
// The name Save proposes for an untitled document: the title without "*", cut before the first of
// ":/\", with the default extension (".c" for sources) appended when there is one.
std::string MakeDefaultSaveName(const std::string& strTitle, const std::string& strExtension);

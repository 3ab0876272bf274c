/*
 * Keeps a list of the registered files other than user includes, so that a later compile can
 * register the system ones again. Saving fills the list from the registry and notes the platform
 * type in force; restoring walks it and drops the whole cache once a listed document is no longer
 * open.
 */
#include "compiler/frontend/precompiled_headers.h"

#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"

#include <vector>

void ClearPrecompiledHeaderList() {
    TheCompilation().sourceFiles.cachedFiles.clear();
}

void ClearPrecompiledHeaderCache() {
    ClearPrecompiledHeaderList();
    std::vector<CSourceFile*> documents;
    GetSourceFileDocuments(documents);
    for (CSourceFile* pFile : documents)
        pFile->SetRescanNeeded();
}

// Adds to what the list already holds, so saving twice without clearing it lists files twice.
void SavePrecompiledHeaderList() {
    for (CSourceFile* pFile : TheCompilation().sourceFiles.files)
        if (pFile && pFile->nKind != sfUserInclude)
            TheCompilation().sourceFiles.cachedFiles.push_back(pFile);
    TheCompilation().sourceFiles.nPrecompiledPlatform = CompileOptions().PlatformType;
}

bool RestorePrecompiledHeaders() {
    // Walk a copy: registering a file must not disturb the list being walked.
    std::vector<CSourceFile*> listed = TheCompilation().sourceFiles.cachedFiles;
    for (size_t i = 0; i < listed.size(); ++i) {
        CSourceFile* pFile = listed[i];
        // With main, a system and a feature include listed, main is skipped, the system file is
        // checked and registered, and the feature file is only checked.
        if (i == 0 && pFile && pFile->nKind == sfMain)
            continue;
        if (!pFile || !IsSourceDocumentOpen(pFile)) {
            ReportTextAtCurrentToken(sevFatal, "Cached file missing during restore precompiled headers");
            TheCompilation().sourceFiles.bPrecompiledHeadersValid = false;
            ClearPrecompiledHeaderCache();
            return false;
        }
        if (pFile->nKind == sfSystemInclude &&
            !TheCompilation().sourceFiles.RegisterSourceFile(sfSystemInclude, pFile))
            return false;
    }
    return true;
}

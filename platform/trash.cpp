// The move to the desktop's trash. The desktop's file library is loaded on the first move, not
// linked: every program that saves a document links this function, and a command-line compile
// would otherwise load that library and the ten it brings at each start.
#include "platform/files.h"
#include "platform/system_library.h"

#include <gio/gio.h>
#include <unistd.h>

namespace platform {

namespace {

struct CTrashCalls {
    decltype(&g_file_new_for_path) pNewForPath = nullptr;
    decltype(&g_file_trash) pTrash = nullptr;
    decltype(&g_error_free) pErrorFree = nullptr;
    decltype(&g_object_unref) pUnref = nullptr;
    bool bLoaded = false;
};

const CTrashCalls& TrashCalls() {
    static const CTrashCalls calls = [] {
        CTrashCalls c;
        CSystemLibrary library("libgio-2.0.so.0");
        library.LookUp("g_file_new_for_path", c.pNewForPath);
        library.LookUp("g_file_trash", c.pTrash);
        library.LookUp("g_error_free", c.pErrorFree);
        library.LookUp("g_object_unref", c.pUnref);
        c.bLoaded = library.IsUsable();
        return c;
    }();
    return calls;
}

} // namespace

bool MoveFileToTrash(const std::string& strPath) {
    const CTrashCalls& calls = TrashCalls();
    if (calls.bLoaded) {
        GFile* pFile = calls.pNewForPath(strPath.c_str());
        GError* pError = nullptr;
        gboolean bTrashed = calls.pTrash(pFile, nullptr, &pError);
        if (pError)
            calls.pErrorFree(pError);
        calls.pUnref(pFile);
        if (bTrashed)
            return true;
    }
    return ::unlink(strPath.c_str()) == 0;
}

} // namespace platform

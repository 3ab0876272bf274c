// The move to the desktop's trash. The desktop's file library is loaded on the first move, not
// linked: every program that saves a document links this function, and a command-line compile
// would otherwise load that library and the ten it brings at each start.
#include "platform/files.h"

#include <dlfcn.h>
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
        // Kept loaded for the rest of the run: the library cannot be unloaded safely.
        void* pLibrary = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!pLibrary)
            return c;
        c.pNewForPath = reinterpret_cast<decltype(c.pNewForPath)>(::dlsym(pLibrary, "g_file_new_for_path"));
        c.pTrash = reinterpret_cast<decltype(c.pTrash)>(::dlsym(pLibrary, "g_file_trash"));
        c.pErrorFree = reinterpret_cast<decltype(c.pErrorFree)>(::dlsym(pLibrary, "g_error_free"));
        c.pUnref = reinterpret_cast<decltype(c.pUnref)>(::dlsym(pLibrary, "g_object_unref"));
        c.bLoaded = c.pNewForPath && c.pTrash && c.pErrorFree && c.pUnref;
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

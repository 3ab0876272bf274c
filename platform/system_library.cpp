/*
 * Loads a library by name in the constructor and remembers any failed lookup, so a caller can look
 * up all its functions first and test the outcome once.
 */
#include "platform/system_library.h"

#include <dlfcn.h>

namespace platform {

CSystemLibrary::CSystemLibrary(const char* pszName) : m_strName(pszName) {
    m_pHandle = ::dlopen(pszName, RTLD_NOW | RTLD_LOCAL);
    if (!m_pHandle) {
        // Reading dlerror clears it, so the text is kept.
        const char* pszError = ::dlerror();
        m_strLoadError = pszError ? pszError : m_strName + " cannot be loaded";
    }
}

void* CSystemLibrary::Find(const char* pszFunction) {
    void* p = m_pHandle ? ::dlsym(m_pHandle, pszFunction) : nullptr;
    if (!p)
        m_bMissing = true;
    return p;
}

std::string CSystemLibrary::GetError() const {
    if (!m_pHandle)
        return m_strLoadError;
    return m_bMissing ? m_strName + " lacks a function" : std::string();
}

} // namespace platform

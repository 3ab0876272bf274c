#pragma once
// A system library loaded on first use instead of linked: a program that links a caller but never
// calls it (a command-line compile links the USB, Bluetooth and desktop code) does not load that
// library, and the ones it brings, at every start.
#include <string>

namespace platform {

class CSystemLibrary {
  public:
    // Kept loaded for the rest of the run: such libraries cannot be unloaded safely.
    explicit CSystemLibrary(const char* pszName);

    // Each function the caller needs; one missing leaves the library unusable.
    template <typename T> void LookUp(const char* pszFunction, T& pFunction) {
        pFunction = reinterpret_cast<T>(Find(pszFunction));
    }
    bool IsUsable() const { return m_pHandle && !m_bMissing; }
    // Why it is not usable, for a message.
    std::string GetError() const;

  private:
    void* Find(const char* pszFunction);

    std::string m_strName;
    std::string m_strLoadError;
    void* m_pHandle = nullptr;
    bool m_bMissing = false;
};

} // namespace platform

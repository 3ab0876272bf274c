#include "platform/usb_context.h"

#include "platform/usb_calls.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

const CUsbCalls& UsbCalls() {
    static const CUsbCalls calls = [] {
        CUsbCalls c;
        // Kept loaded for the rest of the run: the library cannot be unloaded safely.
        void* pLibrary = ::dlopen("libusb-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!pLibrary)
            return c;
        bool bAll = true;
#define VELTRA_USB_LOOKUP(name)                                                                              \
    c.name = reinterpret_cast<decltype(c.name)>(::dlsym(pLibrary, #name));                                   \
    bAll = bAll && c.name;
        VELTRA_USB_CALLS(VELTRA_USB_LOOKUP)
#undef VELTRA_USB_LOOKUP
        c.bLoaded = bAll;
        return c;
    }();
    return calls;
}

libusb_context* SharedUsbContext() {
    static std::once_flag once;
    static libusb_context* pContext = nullptr;
    std::call_once(once, [] {
        if (!UsbCalls().bLoaded || libusb_init(&pContext) != 0)
            pContext = nullptr;
    });
    return pContext;
}

} // namespace platform

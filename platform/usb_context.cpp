/*
 * Fills the table of libusb functions and starts one shared context, each once on first use;
 * threads that arrive meanwhile wait for the result.
 */
#include "platform/usb_context.h"

#include "platform/system_library.h"
#include "platform/usb_calls.h"

#include <mutex>

namespace platform {

const CUsbCalls& UsbCalls() {
    static const CUsbCalls calls = [] {
        CUsbCalls c;
        CSystemLibrary library("libusb-1.0.so.0");
#define VELTRA_USB_LOOKUP(name) library.LookUp(#name, c.name);
        VELTRA_USB_CALLS(VELTRA_USB_LOOKUP)
#undef VELTRA_USB_LOOKUP
        c.bLoaded = library.IsUsable();
        return c;
    }();
    return calls;
}

libusb_context* SharedUsbContext() {
    static std::once_flag once;
    static libusb_context* pContext = nullptr;
    std::call_once(once, [] {
        // libusb_init itself goes through the table, so bLoaded must be tested first.
        if (!UsbCalls().bLoaded || libusb_init(&pContext) != 0)
            pContext = nullptr;
    });
    return pContext;
}

} // namespace platform

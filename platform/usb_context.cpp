#include "platform/usb_context.h"

#include <libusb.h>

#include <mutex>

namespace platform {

libusb_context* SharedUsbContext() {
    static std::once_flag once;
    static libusb_context* pContext = nullptr;
    std::call_once(once, [] {
        if (libusb_init(&pContext) != 0)
            pContext = nullptr;
    });
    return pContext;
}

} // namespace platform

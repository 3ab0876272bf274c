#include "platform/usb_context.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// libusb is not linked: asking for the context loads it, and a second ask answers the same
// context (or, where libusb cannot start, null both times).
TEST(UsbContextTest, TheFirstAskLoadsLibusbAndTheContextIsShared) {
    libusb_context* pContext = platform::SharedUsbContext();
    EXPECT_EQ(pContext, platform::SharedUsbContext());
    void* pLoaded = ::dlopen("libusb-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(nullptr, pLoaded);
    if (pLoaded)
        ::dlclose(pLoaded);
}

} // namespace

// The calls into libusb. The library is loaded on the first use of USB, not linked: a program
// that links the USB tower and the NXT's USB pipe would otherwise load it, and the device
// library it brings, at every start. Include this instead of <libusb.h>; every call goes
// through UsbCalls(), loaded when SharedUsbContext() first runs, and is only made once that
// has answered a context.
#pragma once
#include <libusb.h>

namespace platform {

#define VELTRA_USB_CALLS(X)                                                                                  \
    X(libusb_bulk_transfer)                                                                                  \
    X(libusb_claim_interface)                                                                                \
    X(libusb_close)                                                                                          \
    X(libusb_control_transfer)                                                                               \
    X(libusb_free_config_descriptor)                                                                         \
    X(libusb_free_device_list)                                                                               \
    X(libusb_get_active_config_descriptor)                                                                   \
    X(libusb_get_bus_number)                                                                                 \
    X(libusb_get_device_address)                                                                             \
    X(libusb_get_device_descriptor)                                                                          \
    X(libusb_get_device_list)                                                                                \
    X(libusb_get_string_descriptor_ascii)                                                                    \
    X(libusb_init)                                                                                           \
    X(libusb_interrupt_transfer)                                                                             \
    X(libusb_open)                                                                                           \
    X(libusb_release_interface)                                                                              \
    X(libusb_set_auto_detach_kernel_driver)                                                                  \
    X(libusb_strerror)

struct CUsbCalls {
#define VELTRA_USB_POINTER(name) decltype(&::name) name = nullptr;
    VELTRA_USB_CALLS(VELTRA_USB_POINTER)
#undef VELTRA_USB_POINTER
    bool bLoaded = false;
};

// Null pointers and bLoaded false when the library cannot be loaded.
const CUsbCalls& UsbCalls();

} // namespace platform

// Function-like, so that the names stay free where no call follows them.
#define libusb_bulk_transfer(...) ::platform::UsbCalls().libusb_bulk_transfer(__VA_ARGS__)
#define libusb_claim_interface(...) ::platform::UsbCalls().libusb_claim_interface(__VA_ARGS__)
#define libusb_close(...) ::platform::UsbCalls().libusb_close(__VA_ARGS__)
#define libusb_control_transfer(...) ::platform::UsbCalls().libusb_control_transfer(__VA_ARGS__)
#define libusb_free_config_descriptor(...) ::platform::UsbCalls().libusb_free_config_descriptor(__VA_ARGS__)
#define libusb_free_device_list(...) ::platform::UsbCalls().libusb_free_device_list(__VA_ARGS__)
#define libusb_get_active_config_descriptor(...)                                                             \
    ::platform::UsbCalls().libusb_get_active_config_descriptor(__VA_ARGS__)
#define libusb_get_bus_number(...) ::platform::UsbCalls().libusb_get_bus_number(__VA_ARGS__)
#define libusb_get_device_address(...) ::platform::UsbCalls().libusb_get_device_address(__VA_ARGS__)
#define libusb_get_device_descriptor(...) ::platform::UsbCalls().libusb_get_device_descriptor(__VA_ARGS__)
#define libusb_get_device_list(...) ::platform::UsbCalls().libusb_get_device_list(__VA_ARGS__)
#define libusb_get_string_descriptor_ascii(...)                                                              \
    ::platform::UsbCalls().libusb_get_string_descriptor_ascii(__VA_ARGS__)
#define libusb_init(...) ::platform::UsbCalls().libusb_init(__VA_ARGS__)
#define libusb_interrupt_transfer(...) ::platform::UsbCalls().libusb_interrupt_transfer(__VA_ARGS__)
#define libusb_open(...) ::platform::UsbCalls().libusb_open(__VA_ARGS__)
#define libusb_release_interface(...) ::platform::UsbCalls().libusb_release_interface(__VA_ARGS__)
#define libusb_set_auto_detach_kernel_driver(...)                                                            \
    ::platform::UsbCalls().libusb_set_auto_detach_kernel_driver(__VA_ARGS__)
#define libusb_strerror(...) ::platform::UsbCalls().libusb_strerror(__VA_ARGS__)

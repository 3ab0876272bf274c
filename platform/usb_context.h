// The process's one libusb context, made on first use; null when libusb cannot start.
#pragma once

struct libusb_context;

namespace platform {
libusb_context* SharedUsbContext();
}

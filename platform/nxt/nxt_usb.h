// NXT bricks on USB through libusb-1.0: the brick (0x0694:0x0002, bulk endpoints 0x01 out and
// 0x82 in, its serial number is its Bluetooth address) and the boot loader of a brick in
// firmware download mode (0x03EB:0x6124, interface 1, same endpoints).
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <memory>

namespace platform::nxt {

constexpr uint16_t kNxtVendor = 0x0694;
constexpr uint16_t kNxtProduct = 0x0002;
constexpr uint16_t kBootVendor = 0x03EB;
constexpr uint16_t kBootProduct = 0x6124;

std::shared_ptr<INxtBus> MakeUsbNxtBus();
// The text of an open refused by the system's permissions, with the fix.
std::string UsbPermissionText(const std::string& strWhat);

} // namespace platform::nxt

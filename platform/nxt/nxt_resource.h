// Resource names: the texts that name one connection to one brick.
//   USB brick        "USB0::0x0694::0x0002::<address>::RAW"
//   brick in boot    "USB0::0x03EB::0x6124::<bus>.<device>::RAW"   (listed as "SAMBA")
//   Bluetooth brick  "BTH::<name>::<address>"
// <address> is the brick's Bluetooth address as twelve hexadecimal digits, upper case, no
// separators; a USB brick reports it as its serial number, so both forms of one brick name it.
#pragma once
#include <cstdint>
#include <string>

namespace platform::nxt {

std::string FormatUsbResource(const std::string& strAddress);
std::string FormatBootModeResource(int nBus, int nDevice);
std::string FormatBluetoothResource(const std::string& strName, const std::string& strAddress);
bool IsBluetoothResource(const std::string& strResource);
bool IsBootModeResource(const std::string& strResource);
// The address in a USB or Bluetooth resource; false (address empty) for a boot-mode resource or
// a text that is no resource.
bool AddressFromResource(const std::string& strResource, std::string& strAddress);
// "001653A1B2C3" <-> "00:16:53:A1:B2:C3" (BlueZ's form); false for anything else.
bool AddressToColonForm(const std::string& strAddress, std::string& strColon);
bool AddressFromColonForm(const std::string& strColon, std::string& strAddress);
// The six address bytes as the brick's device info gives them (most significant first).
std::string AddressFromBytes(const uint8_t* pBytes);

} // namespace platform::nxt

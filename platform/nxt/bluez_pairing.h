// Pairing with a Bluetooth brick through the system's Bluetooth service (BlueZ over D-Bus):
// the brick is looked up among the devices the service knows, an agent of ours answers its
// request for the passkey, and the pairing is asked for. The passkey goes to the service only.
#pragma once
#include <string>

namespace platform::nxt {

// Addresses in BlueZ's form "00:16:53:A1:B2:C3".
bool BluezIsPaired(const std::string& strColonAddress);
bool BluezPair(const std::string& strColonAddress, const std::string& strPasskey, std::string& strError);
bool BluezRemovePairing(const std::string& strColonAddress);

} // namespace platform::nxt

// Bricks through the system's Bluetooth service (BlueZ over D-Bus). A search is the service's
// discovery for the search time, so the service knows every brick found and can pair it later.
// Pairing looks the brick up among the service's devices, lets an agent of ours answer the
// request for the passkey, and asks for the pairing. The passkey goes to the service only.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform::nxt {

// Addresses in BlueZ's form "00:16:53:A1:B2:C3".
// False when the service cannot be reached; otherwise the {name, address} of every device of
// class "toy" that answered during the search.
bool BluezSearch(int nSeconds, std::vector<std::pair<std::string, std::string>>& found);
bool BluezIsPaired(const std::string& strColonAddress);
bool BluezPair(const std::string& strColonAddress, const std::string& strPasskey, std::string& strError);
bool BluezRemovePairing(const std::string& strColonAddress);

} // namespace platform::nxt

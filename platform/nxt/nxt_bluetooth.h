// NXT bricks over Bluetooth through BlueZ: the Bluetooth service's discovery for the search time
// (without the service, an inquiry of our own) finds the bricks in reach (class of device "toy"),
// pairing goes through the service (platform/nxt/bluez_pairing.h), and a brick is reached over an
// RFCOMM socket on channel 1, where each telegram travels behind its two-byte length.
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <memory>

namespace platform::nxt {

std::shared_ptr<INxtBus> MakeBluetoothNxtBus();
// A telegram pipe over a connected stream socket; takes ownership of the descriptor.
std::unique_ptr<INxtPipe> MakeTelegramSocketPipe(int nSocket);

} // namespace platform::nxt

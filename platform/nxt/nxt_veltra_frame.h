// The system's own traffic with an NXT brick that runs our firmware, carried in direct-command
// telegrams with three opcodes the standard firmware does not know (it answers them with status
// 0xBE, "unknown command opcode", which is how a brick without our firmware is recognised).
//
//   robot message   {0x00, 0x5C, length, reply length, message bytes...}
//                   -> {0x02, 0x5C, status, length, reply bytes...}
//       One message of the robot message set (the same bytes the infrared link frames), as the
//       virtual machine's message handler takes it; the reply is the handler's answer.
//   block read      {0x00, 0x5D, block, offset (2 bytes), count}
//                   -> {0x02, 0x5D, status, count, data...}
//   block write     {0x00, 0x5E, block, offset (2 bytes), count, data...}
//                   -> {0x02, 0x5E, status}
//
// Numbers least significant byte first. A telegram holds at most 64 bytes, so a message and a
// reply carry at most 60 bytes and longer blocks are read in pieces of 60. A robot message may
// ask for a longer reply (up to 255 bytes, the debugger's 61-byte status chunks): the telegram
// then brings its first 60 bytes and the rest is read from block BLOCK_LAST_REPLY from offset 60.
// A status other than 0 is the brick's refusal and comes with no data.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::nxt {

constexpr uint8_t OP_VELTRA_MESSAGE = 0x5C;
constexpr uint8_t OP_VELTRA_BLOCK_READ = 0x5D;
constexpr uint8_t OP_VELTRA_BLOCK_WRITE = 0x5E;
constexpr size_t kVeltraMaxPayload = 60;
constexpr size_t kVeltraMaxReply = 255;

// The blocks the debugger and the tool windows read.
enum EVeltraBlock : uint8_t {
    BLOCK_VARIABLES = 0,     // variable memory, offset = byte address
    BLOCK_HUB = 1,           // the sensor port controller block, 84 bytes
    BLOCK_DEVICE_PANEL = 2,  // (motor count + 2) x 24 bytes
    BLOCK_SERVO = 3,         // eight records {port, position, target, change rate}
    BLOCK_SCREEN = 4,        // display memory, 8 pages of 132 bytes
    BLOCK_DEBUG_HEADER = 5,  // {waiting count (2 bytes), first 56 waiting bytes}, those taken
    BLOCK_DEBUG_STREAM = 6,  // reading takes the bytes out of the stream
    BLOCK_PID_FACTORS = 7,   // offset = port x 2 + factor type; 3 bytes {P, I, D}
    BLOCK_FIRMWARE_INFO = 8, // {firmware version (2 bytes)}
    BLOCK_LAST_REPLY = 9,    // the whole reply of the last robot message
};

constexpr size_t kHubBlockSize = 84;
constexpr size_t kScreenSize = 1056;
constexpr size_t kDebugHeaderSize = 58;
constexpr size_t kMaxDebugStreamRead = 250;
constexpr size_t kServoBlockSize = 32;

} // namespace platform::nxt

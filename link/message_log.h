// The message log lines of the link: each message and reply described for the log, with the
// operand and value texts of code generation where it names them.
#pragma once
#include <cstdint>
#include <string>

void DescribeMessageForLog(uint8_t nOpcode, int nLength, const uint8_t* pMsg, std::string& strText,
                           const std::string& strHeader, const std::string& strSettings);
void DescribeReplyForLog(const uint8_t* pMsg, int nLength, int nReplyLength, const uint8_t* pReply,
                         std::string& strText, const std::string& strHeader, const std::string& strSettings);

// The words of the items a clear-items mask (opcClearAllItems) names, one for each set bit ("Timers,
// Motors, "): as the log describes the message, and as a window says what it is clearing (with
// relays and datalog, which share bit 0x80, in that message's own order).
std::string ClearItemsMessageWords(int nFlags);
std::string ClearingItemsWords(int nFlags);

// The name of system function n of the SystemFunction message, null for a number without one.
const char* SystemFunctionName(int n);

// Bytes of the reply (its opcode and data) to a request opcode, bit 0x08 ignored.
int ReplyLengthForOpcode(uint8_t nOpcode);

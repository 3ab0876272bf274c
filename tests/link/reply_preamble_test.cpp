#include "link_fixture.h"

#include <vector>

namespace {

using ReplyPreambleTest = LinkTest;

// The preamble in front of a reply, regular or damaged: whether the reply opcode (ED here) is
// taken as found, how many bytes go, and the text.
TEST_F(ReplyPreambleTest, RegularAndDamagedPreambles) {
    struct Row {
        std::vector<uint8_t> ring;
        bool bFound;
        int nLeft;
        const char* pszText;
    } rows[] = {
        {{0x55, 0xFF, 0x00, 0xED, 0x01}, true, 2, "Standard Preamble Chars"},
        {{0xED, 0x01}, true, 2, "Standard Preamble Chars"},
        {{0x12, 0x55, 0xFF, 0x00, 0xED}, true, 1, "***Extraneous (0x12) first byte '12 55 FF 00'"},
        {{0x12, 0xFF, 0x00, 0x34, 0xED}, true, 2, "***Corrupted first preamble byte 'cc FF 00'"},
        {{0x55, 0x12, 0x00, 0x34, 0xED}, true, 2, "***Corrupted second preamble byte '55 cc 00'"},
        {{0x55, 0xFF, 0x12, 0x34, 0xED}, true, 2, "***Corrupted first preamble byte '55 FF cc'"},
        {{0x55, 0x00, 0x34, 0xED}, true, 2, "***Missing second preamble byte '55 mm 00'"},
        {{0x55, 0xFF, 0x34, 0xED}, true, 2, "***Missing first preamble byte '55 FF mm'"},
        {{0x12, 0x00, 0x34, 0xED},
         true,
         2,
         "***Missing first preamble byte. Corrupted second byte 'mm xx 00'"},
        {{0x00, 0x34, 0xED}, true, 2, "***Missing first two preamble bytes 'mm mm 00'"},
        {{0x55, 0xFF, 0xED}, true, 1, "Standard Preamble Chars"},
        {{0x55, 0xFF, 0x00, 0x55, 0xFF}, false, 2, ""}, // no opcode yet: the last two preamble bytes stay
        {{0x55, 0x12, 0x34}, true, 2, ""}, // a wrong opcode: found, for the opcode check to refuse
        {{0x12, 0x34}, false, 2, ""},
    };
    for (const Row& row : rows) {
        CRingFedLink link;
        for (uint8_t b : row.ring)
            link.receiveRing.Append(b, 0);
        std::string strText;
        bool bIrregular = false;
        bool bFound = link.AnalyzeReplyPreamble(0xED, strText, bIrregular);
        SCOPED_TRACE(row.pszText);
        EXPECT_EQ(row.bFound, bFound);
        EXPECT_EQ(row.nLeft, link.receiveRing.Count());
        EXPECT_EQ(row.pszText, strText);
    }
}

} // namespace

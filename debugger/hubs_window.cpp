/*
 * Fetches one block of controller records from the brick on a refresh, decodes each record into
 * seven texts and writes them into the row of the same index. Refresh drives the path:
 * ShowHubRecord handles one row and FormatHubRecord decodes the bytes without touching the window.
 * No record is kept between refreshes, so after a failed read the cells still show the last block
 * that arrived.
 */
#include "debugger/hubs_window.h"

#include "core/format.h"
#include "debugger/device_access.h"
#include "platform/nxt/nxt_transport.h"

namespace {

constexpr int kHubBlockBytes = kHubRecords * kHubRecordSize;

// The low byte comes first: bytes 0x34, 0x12 give 0x1234.
unsigned Word(const uint8_t* p) {
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

std::string ControllerTypeText(int nType) {
    switch (nType) {
    case 0:
        return "None";
    case 1:
        return "HT Motor";
    case 2:
        return "HT Servo";
    case 4:
        return "MS Servo";
    case 5:
        return "MS Motor";
    default:
        return FormatText("Bad %d", nType);
    }
}

} // namespace

void FormatHubRecord(const uint8_t* p, std::string (&astrCells)[7]) {
    // Clearing first leaves all cells blank for an empty place, and the battery cell blank for
    // kinds that do not fill it.
    for (std::string& s : astrCells)
        s.clear();
    if (p[0] == 0xFF)
        return; // an empty place
    // One byte packs two positions: 6 gives 6 / 4 + 1 = 2 and 6 % 4 + 1 = 3, so "S2_C3".
    astrCells[0] = FormatText("S%1d_C%1d", p[0] / 4 + 1, p[0] % 4 + 1);
    astrCells[1] = ControllerTypeText(p[1]);
    // Only the HiTechnic motor controller measures its battery.
    if (p[1] == 1) {
        const unsigned nMillivolts = Word(p + 4);
        // 0xFFFF means no reading and must be caught before scaling, or it would show as 65.5V.
        astrCells[2] =
            nMillivolts == 0xFFFF ? std::string("N/A") : FormatText("%3.1fV", (nMillivolts + 5) / 1000.0);
    }
    astrCells[3] = FormatText("%d msec", int(p[2]));
    astrCells[4] = FormatText("%d", int(Word(p + 6)));
    astrCells[5] = FormatText("%d", int(Word(p + 8)));
    astrCells[6] = FormatText("%d", int(Word(p + 10)));
}

std::vector<CListColumn> CHubsWnd::GetColumnTable() {
    return {{"Device", 1, 150}, {"Type", 0, 120},   {"Battery", 1, 120}, {"Period", 1, 120},
            {"Resets", 1, 120}, {"Cycles", 1, 120}, {"Updates", 1, 120}};
}

void CHubsWnd::ShowHubRecord(int nRow, const uint8_t* pRecord) {
    std::string astrCells[7];
    FormatHubRecord(pRecord, astrCells);
    for (int c = 0; c < 7; ++c)
        UpdateCell(astrCells[c], c, nRow);
}

bool CHubsWnd::Refresh(bool /*bFull*/, bool /*bTrace*/) {
    if (IsHiddenForRefresh(false))
        return true;
    // Without an NXT transport (no TETRIX link) there is nothing to read: the rows stay.
    platform::nxt::CKestrafon* pTransport = GetCurrentNxtTransport();
    uint8_t block[kHubBlockBytes] = {};
    if (!pTransport || !pTransport->readHubBlock(block, kHubBlockBytes))
        return true; // a failed read is silent; the next cycle reads again
    for (int r = 0; r < kHubRecords; ++r)
        ShowHubRecord(r, block + r * kHubRecordSize);
    return true;
}

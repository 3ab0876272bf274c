// The icons of the marker column: which icon a line's marker bits show and the bits each icon
// stands for, one row of the table per icon.
#include "editor/marker_icons.h"

#include "core/text_line.h"

namespace {

// One row of the icon table per icon: the reduced marker bits it shows.
const uint32_t g_aIconBits[] = {
    0x80000000, 0x40000000, 0x3FFFC,    0x8003FFFC, 0x4003FFFC, 0x1,        0x80000001, 0x40000001,
    0x3FFFD,    0x8003FFFD, 0x4003FFFD, 0x4000000,  0x8000000,  0x10000000, 0x403FFFC,  0x803FFFC,
    0x1003FFFC, 0x4000001,  0x8000001,  0x10000001, 0x403FFFD,  0x803FFFD,  0x1003FFFD,
};
constexpr uint32_t kBreakpointBits = 0x3FFFC;
constexpr uint32_t kExecutionBits = 0xC0000000;
constexpr uint32_t kMessageBits = 0x1C000000;

} // namespace

int GetMarkerIconIndex(uint32_t nMarkers) {
    uint32_t n = nMarkers;
    if (n & markerMessageError)
        n &= ~(markerMessageWarning | markerMessageInfo);
    else if (n & markerMessageWarning)
        n &= ~markerMessageInfo;
    n &= ~markerExecuting;
    if (n & kBreakpointBits)
        n |= kBreakpointBits;
    if (n == 0)
        return -1;
    const int nIcons = int(sizeof g_aIconBits / sizeof g_aIconBits[0]);
    for (int i = 0; i < nIcons; ++i)
        if (g_aIconBits[i] == n)
            return i;
    if ((n & ~kBreakpointBits) == 0)
        return 2;
    if ((n & kBreakpointBits) && (n & kExecutionBits) &&
        (n & ~(kBreakpointBits | kExecutionBits | kMessageBits)) == 0)
        return 3;
    for (int i = 0; i < nIcons; ++i)
        if (g_aIconBits[i] & n)
            return i;
    return -1;
}

uint32_t GetMarkerIconBits(int nIcon) {
    return nIcon >= 0 && nIcon < kMarkerIconCount ? g_aIconBits[nIcon] : 0;
}

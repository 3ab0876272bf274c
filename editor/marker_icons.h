// The icons of the marker column: which icon a line's marker bits show (the worst message, an
// execution mark, a breakpoint, a bookmark and their combinations) and the bits each icon stands for.
#pragma once
#include <cstdint>

// The marker icon of a line's marker bits, -1 for none; the bits each icon stands for.
int GetMarkerIconIndex(uint32_t nMarkers);
constexpr int kMarkerIconCount = 23;
uint32_t GetMarkerIconBits(int nIcon);

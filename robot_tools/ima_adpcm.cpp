/*
 * Packs unsigned 8-bit samples two to a byte as 4-bit codes, each giving the sign and size of the
 * step from a running prediction to the next sample. Prediction, step size and a half-filled byte
 * live in one shared state that carries over between calls, so a new sound needs a reset first.
 * Small codes shrink the step size and large ones widen it.
 */
#include "robot_tools/ima_adpcm.h"

#include "core/info_output.h"
#include "link/comm_link.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kStepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

CImaAdpcmState g_state;

} // namespace

const CImaAdpcmState& ImaAdpcmState() {
    return g_state;
}

void ImaAdpcmReset() {
    g_state = CImaAdpcmState();
}

void ImaAdpcmEncode(const uint8_t* pSamples, uint8_t* pOutput, int nCount) {
    CImaAdpcmState& s = g_state;
    // The per-sample trace is far too much for anything but the most detailed trace.
    const bool bTrace = LinkTraceLevel() >= 3;
    int nOut = 0;
    for (int i = 0; i < nCount; ++i) {
        const int nSample = pSamples[i];
        int d = nSample - s.nPrediction;
        int nSign = 0;
        if (d < 0) {
            nSign = 8;
            d = -d;
        }
        const int nCode = std::min(4 * d / s.nStepSize, 7);
        // The prediction moves by what a decoder can work out from the code, not by the true
        // difference, so both stay in step. After a reset, sample 150 gives d = 22, code 88 / 50 =
        // 1 and delta 12 + 6 = 18: the prediction becomes 146 and the step size drops to 45.
        const int nDelta = ((s.nStepSize * nCode) >> 2) + (s.nStepSize >> 3);
        s.nPrediction = std::clamp(nSign ? s.nPrediction - nDelta : s.nPrediction + nDelta, 0, 255);
        const int nNibble = nCode + nSign;
        if (bTrace) {
            char szLine[128];
            std::snprintf(szLine, sizeof szLine,
                          "::%5d Value %4d(%4d) Index %3d StepSize %6d Delta: %3d Error %6d", i,
                          nSample - 128, s.nPrediction - 128, s.nStepIndex, s.nStepSize, nNibble,
                          s.nPrediction - nSample);
            LogMessageChars(szLine, 15);
        }
        // The sign makes no difference here, as both halves of the table are alike.
        s.nStepIndex = std::clamp(s.nStepIndex + kIndexAdjust[nNibble], 0, 88);
        s.nStepSize = kStepSizes[s.nStepIndex];
        if (s.bHighNibbleNext)
            s.nPendingByte = uint8_t(nNibble << 4);
        else
            pOutput[nOut++] = uint8_t(s.nPendingByte | nNibble);
        s.bHighNibbleNext = !s.bHighNibbleNext;
    }
    if (!s.bHighNibbleNext) {
        // An odd count: the last code goes out alone, its lower half zero.
        pOutput[nOut++] = s.nPendingByte;
        s.bHighNibbleNext = true;
    }
}

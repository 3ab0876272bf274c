// The encoder that turns an NXT raw sound file's 8-bit samples into the 4-bit codes of a
// compressed sound file: IMA ADPCM in its 8-bit variant (unsigned samples, the prediction kept
// within 0-255). One encoding runs at a time, so the state is process-wide.
#pragma once
#include <cstdint>

struct CImaAdpcmState {
    int nPrediction = 128;
    int nStepIndex = 20;
    int nStepSize = 50;
    bool bHighNibbleNext = true;
    uint8_t nPendingByte = 0;
};

// The state as it stands (tests follow the encoder through it).
const CImaAdpcmState& ImaAdpcmState();
void ImaAdpcmReset();
// Encodes nCount samples; after a reset it writes (nCount + 1) / 2 bytes, the first sample of
// each pair in the upper four bits, a lone last code with its lower four bits zero.
void ImaAdpcmEncode(const uint8_t* pSamples, uint8_t* pOutput, int nCount);

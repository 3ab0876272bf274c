// The per-compile record that #pragma lines fill.
#include "compiler/frontend/compile_fields.h"

#include <cstring>

// Kind index times ten is the offset in abyValues: ServoControl, index 4 with six values, has
// bytes 40 to 45, and FrameSize, index 6, starts at 60, the last ten of the 70.
const CameraKindRow g_cameraKindTable[kCameraKindRowCount] = {
    {"Config", 0, 8, "setCameraConfig"},
    {"basicRegisters", 1, 4, "setCameraRegisters"},
    {"ViewPort", 3, 4, "setCameraViewPort"},
    {"TrackingColor", 2, 8, "setCameraColor"},
    {"ServoControl", 4, 6, "setCameraServos"},
    {"FrameSize", 6, 4, nullptr},
    {"Registers", 5, 9, nullptr},
};

void CCameraConfig::ResetCameraConfig() {
    std::memset(abyValues, 0, sizeof(abyValues));
    for (bool& bGiven : abGiven)
        bGiven = false;
    bCameraUsed = false;
}

// KeepSystemSymbols reuses the record, so these values repeat the header's member initializers and
// must change with them.
void CCompileFields::Reset() {
    strFileExtension.clear();
    bDefaultFile = false;
    nCompetitionControl = competitionOff;
    bCreateMotorSetupProlog = true;
    nAutonomousDuration = 25;
    nUserControlDuration = 150;
    camera.ResetCameraConfig();
    nUserSourceStartTime = 0;
}

void ResetCompileFields() {
    TheCompilation().compileFields.Reset();
}

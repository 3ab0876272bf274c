// The per-compile record that #pragma lines fill.
#include "compiler/frontend/compile_fields.h"

#include <cstring>

CCompileFields g_compileFields;

const CameraKindRow g_cameraKindTable[kCameraKindRowCount] = {
    {0, 8, "Config", "setCameraConfig"},       {1, 4, "basicRegisters", "setCameraRegisters"},
    {3, 4, "ViewPort", "setCameraViewPort"},   {2, 8, "TrackingColor", "setCameraColor"},
    {4, 6, "ServoControl", "setCameraServos"},
};

void CCameraConfig::ResetCameraConfig() {
    std::memset(abyValues, 0, sizeof(abyValues));
    for (bool& bGiven : abGiven)
        bGiven = false;
    bCameraUsed = false;
}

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
    g_compileFields.Reset();
}

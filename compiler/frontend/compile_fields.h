// The per-compile settings that #pragma lines write: the output file extension, the default-file
// and motor-setup prolog flags, the competition control mode and its two durations, and the camera
// configuration. They live in one record that the compile driver resets before every compile and
// that code generation and the download read afterwards.
#pragma once
#include "compiler/frontend/compile_state.h"
#include <cstdint>
#include <string>

// Camera configuration gathered by "#pragma camera": up to ten value bytes per kind, kept at
// kind index x 10, a given flag per kind index and the flag that a "Config" line was read.
constexpr int kCameraKindCount = 8;
constexpr int kCameraBytesPerKind = 10;

struct CCameraConfig {
    uint8_t abyValues[70];
    bool abGiven[kCameraKindCount];
    bool bCameraUsed; // set by a "Config" line; code generation emits the camera set-up only then

    CCameraConfig() { ResetCameraConfig(); }
    void ResetCameraConfig();
    uint8_t* GetKindValues(int nKindIndex) { return &abyValues[nKindIndex * kCameraBytesPerKind]; }
    const uint8_t* GetKindValues(int nKindIndex) const {
        return &abyValues[nKindIndex * kCameraBytesPerKind];
    }
};

// The fields of "#pragma camera" (pragma name, kind index, value count) and the intrinsic that
// sends a kind to the camera. The start task's prologue sends the first kCameraPrologueRowCount
// rows, in this order; the others are read and kept but not sent.
struct CameraKindRow {
    const char* pszPragmaName;
    int nKindIndex;
    int nValueCount;
    const char* pszIntrinsic; // null for a kind without one
};
constexpr int kCameraKindRowCount = 7;
constexpr int kCameraPrologueRowCount = 4;
extern const CameraKindRow g_cameraKindTable[kCameraKindRowCount];

// Competition control modes of "#pragma competitionControl".
enum eCompetitionControl : int32_t {
    competitionOff = 0,
    competitionCompetition = 1,
    competitionAutonomousTest = 2,
    competitionUserTest = 3,
};

struct CCompileFields {
    std::string strFileExtension;        // output file extension; empty: the platform's own
    bool bDefaultFile = false;           // "#pragma defaultFile"
    int32_t nCompetitionControl = 0;     // eCompetitionControl
    bool bCreateMotorSetupProlog = true; // cleared by "#pragma noProlog"
    int32_t nAutonomousDuration = 25;
    int32_t nUserControlDuration = 150;
    CCameraConfig camera;
    // When the preprocessor first read from a user file after the system and feature include
    // files (ElapsedTime ticks); 0 while only system files were read. Read by the compile
    // statistics.
    int64_t nUserSourceStartTime = 0;

    void Reset();
};

void ResetCompileFields();

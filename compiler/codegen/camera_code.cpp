// Camera set-up code. Each configuration kind goes to the camera with one system-function
// instruction (camera functions, sub-function 3 "write configuration") carrying its place in the
// camera's configuration block, its byte count and its bytes; then the camera is started. A kind
// the program did not give is an Error, since the camera would run with a partial configuration.
#include "compiler/codegen/camera_code.h"

#include "compiler/codegen/instruction_kinds.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "core/format.h"
#include "core/opcodes.h"

namespace {

constexpr uint8_t kWriteCameraConfig = 3;
constexpr uint8_t kStopCamera = 0;
constexpr uint8_t kStartCamera = 1;
constexpr int kViewPortKind = 3;
// The frame the view port must lie in, and the view port an empty one becomes.
constexpr uint8_t kViewPortMinimum = 0;
constexpr uint8_t kViewPortMaximum = 255;

bool RunsCameraCode(const CCodeSegment& segment) {
    return TheCompilation().nCompilePass == passEmitCode &&
           TheCompilation().compileFields.camera.bCameraUsed && segment.IsTask() &&
           segment.pProcedureSymbol && segment.pProcedureSymbol->nProcedureIndex == 0;
}

} // namespace

bool NormalizeCameraRange(uint8_t abyRange[4]) {
    for (int i = 0; i < 2; ++i)
        if (abyRange[i + 2] < abyRange[i])
            abyRange[i + 2] = abyRange[i];
    return abyRange[0] == abyRange[2] && abyRange[1] == abyRange[3];
}

void ClampCameraViewPort(CCameraConfig& camera) {
    uint8_t* pbyViewPort = camera.GetKindValues(kViewPortKind);
    if (NormalizeCameraRange(pbyViewPort)) {
        pbyViewPort[0] = pbyViewPort[1] = kViewPortMinimum;
        pbyViewPort[2] = pbyViewPort[3] = kViewPortMaximum;
    }
    for (int i = 0; i < 2; ++i) {
        if (pbyViewPort[i] < kViewPortMinimum)
            pbyViewPort[i] = kViewPortMinimum;
        if (pbyViewPort[i + 2] > kViewPortMaximum)
            pbyViewPort[i + 2] = kViewPortMaximum;
    }
    NormalizeCameraRange(pbyViewPort);
}

void EmitCameraProlog(CCodeSegment& segment) {
    if (!RunsCameraCode(segment))
        return;
    CCameraConfig& camera = TheCompilation().compileFields.camera;
    ClampCameraViewPort(camera);
    int nOffset = 0;
    for (int nRow = 0; nRow < kCameraPrologueRowCount; ++nRow) {
        const CameraKindRow& row = g_cameraKindTable[nRow];
        if (!camera.abGiven[row.nKindIndex]) {
            ReportTextAtNode(&segment, sevError,
                             FormatText("Missing \"#pragma camera(%s, ...)\"", row.pszPragmaName));
            continue;
        }
        auto* pSetUp = new CGenericOpcodeInstruction(segment.pos, row.pszIntrinsic);
        const uint8_t* pbyValues = camera.GetKindValues(row.nKindIndex);
        pSetUp->SetInstructionByte(0, opcSystemFunction);
        pSetUp->SetInstructionByte(1, sysFuncCameraFunctions);
        pSetUp->SetInstructionByte(2, kWriteCameraConfig);
        pSetUp->SetInstructionByte(3, static_cast<uint8_t>(nOffset));
        pSetUp->SetInstructionByte(4, static_cast<uint8_t>(row.nValueCount));
        if (row.nValueCount < CGenericOpcodeInstruction::kMaxOperandTexts)
            pSetUp->SetOperandCount(row.nValueCount);
        for (int i = 0; i < row.nValueCount; ++i) {
            pSetUp->SetInstructionByte(5 + i, pbyValues[i]);
            pSetUp->SetOperandText(i, FormatText("%d", static_cast<int>(pbyValues[i])));
        }
        pSetUp->SetByteCount(5 + row.nValueCount);
        if (!IsVariableLengthOpcode(opcSystemFunction))
            pSetUp->CheckIntrinsicOpcodeLength();
        nOffset += row.nValueCount;
    }
    segment.EmitBuiltInCall("StartCamera", {opcSystemFunction, sysFuncCameraFunctions, kStartCamera});
}

void EmitCameraEpilog(CCodeSegment& segment) {
    if (RunsCameraCode(segment))
        segment.EmitBuiltInCall("StopCamera", {opcSystemFunction, sysFuncCameraFunctions, kStopCamera});
}

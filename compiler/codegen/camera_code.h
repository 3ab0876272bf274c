// The camera set-up that "#pragma camera" asks for: task main's prolog sends the gathered
// configuration to the tracking camera and starts it, its epilog stops it again.
#pragma once
#include <cstdint>

class CCodeSegment;
struct CCameraConfig;

// Raises each high value of {low x, low y, high x, high y} to its low value; true when the range
// is then empty (low equals high).
bool NormalizeCameraRange(uint8_t abyRange[4]);
// The view port of the record, kept inside the camera's frame; an empty one becomes the whole
// frame.
void ClampCameraViewPort(CCameraConfig& camera);
// Pass 2, task main, and only when a "Config" line was read.
void EmitCameraProlog(CCodeSegment& segment);
void EmitCameraEpilog(CCodeSegment& segment);

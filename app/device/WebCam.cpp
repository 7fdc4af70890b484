/*
 * Forwards the still-image callback and trigger to the shared ControlCommands helpers. It also
 * expands the webcam lists into wrappers that return 1 without an engine.
 */
#include "WebCam.h"

#include "ControlCommands.h"

CWebCam::CWebCam() = default;

CWebCam::~CWebCam() = default;

int CWebCam::SetStillCallback(StillImageCallback callback) {
  return ControlCommands::SetStillCallback(*this, callback);
}

int CWebCam::TriggerStill() { return ControlCommands::TriggerStill(*this); }

CWEBCAM_V1(FW_DEFINE_V1, CWebCam)
CWEBCAM_P1(FW_DEFINE_P1, CWebCam)
CWEBCAM_PVV(FW_DEFINE_PVV, CWebCam)

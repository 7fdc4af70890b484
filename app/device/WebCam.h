// Webcams: the still-image commands.
#pragma once

#include "AnalogBase.h"

// Every entry here returns 1 without an engine. Command3063 sends the address of its first
// argument and passes the other two by value.
#define CWEBCAM_V1(X, cls) X(cls, 4042, 1)
#define CWEBCAM_P1(X, cls) X(cls, 4043, 1)
#define CWEBCAM_PVV(X, cls) X(cls, 3063, 1)

// A webcam adds the still-image commands to the analog base.
class CWebCam : public CAnalogBase {
 public:
  CWebCam();
  ~CWebCam() override;

  int SetStillCallback(StillImageCallback callback);  // 3061
  int TriggerStill();                                 // 3062

  CWEBCAM_V1(FW_DECLARE_V1, _)
  CWEBCAM_P1(FW_DECLARE_P1, _)
  CWEBCAM_PVV(FW_DECLARE_PVV, _)
};

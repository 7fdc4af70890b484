// Analog capture devices and webcams: the capture-size, capability and
// bitrate commands.
#pragma once

#include "BaseControl.h"

#define CANALOGBASE_V1(X, cls) X(cls, 3026, 1)
#define CANALOGBASE_P1(X, cls) \
  X(cls, 3025, 1) X(cls, 3052, 1) X(cls, 3053, 1) X(cls, 3054, 1) X(cls, 3065, 1) X(cls, 4029, 1)
#define CANALOGBASE_VV(X, cls) X(cls, 3059, 1)
#define CANALOGBASE_PP(X, cls) X(cls, 3043, 1) X(cls, 3060, 1)
#define CANALOGBASE_PV(X, cls) X(cls, 3039, 1) X(cls, 3068, 1)
#define CANALOGBASE_VVV(X, cls) X(cls, 3033, 1)
#define CANALOGBASE_PVV(X, cls) X(cls, 3038, 1) X(cls, 3067, 1)
#define CANALOGBASE_PPP(X, cls) X(cls, 3037, 1) X(cls, 3066, 1) X(cls, 4040, 1)

class CAnalogBase : public CBaseControl {
 public:
  CAnalogBase();
  ~CAnalogBase() override;

  int SetCaptureSize(int width, int height);  // 3027
  // The bitrate (a2) is kept in the object before the engine is asked.
  int SetVideoBitrate(int mode, int bitrate, int a3);  // 3032
  int GetVideoBitrate(int* out) const;
  int GetCapabilityCount();  // 3058
  // The engine writes width then height into widthHeight[0..1].
  int GetCapability(int index, int* widthHeight);  // 3064
  int Command3016();                               // result, start 0
  int Command3015(int a1);

  CANALOGBASE_V1(FW_DECLARE_V1, _)
  CANALOGBASE_P1(FW_DECLARE_P1, _)
  CANALOGBASE_VV(FW_DECLARE_VV, _)
  CANALOGBASE_PP(FW_DECLARE_PP, _)
  CANALOGBASE_PV(FW_DECLARE_PV, _)
  CANALOGBASE_VVV(FW_DECLARE_VVV, _)
  CANALOGBASE_PVV(FW_DECLARE_PVV, _)
  CANALOGBASE_PPP(FW_DECLARE_PPP, _)

 private:
  int m_videoBitrate = 0;
};

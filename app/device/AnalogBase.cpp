/*
 * Capture-size, bitrate and capability commands for analog capture devices and webcams, sent to
 * the analog engine object that the constructor binds. The remaining commands are generated from
 * the shape tables in AnalogBase.h.
 */
#include "AnalogBase.h"

#include "ControlCommands.h"

CAnalogBase::CAnalogBase() { BindEngine(kAnalogObject); }

CAnalogBase::~CAnalogBase() = default;

int CAnalogBase::SetCaptureSize(int width, int height) {
  return HasEngine() ? Send(3027, FW_ADDR(width), FW_ADDR(height)) : 1;
}

int CAnalogBase::SetVideoBitrate(int mode, int bitrate, int a3) {
  if (!HasEngine()) return 1;
  // The bitrate is cached even if the engine then rejects it, and GetVideoBitrate returns only
  // this cache (0 until the first call).
  m_videoBitrate = bitrate;
  return Send(3032, FW_ADDR(mode), FW_ADDR(bitrate), FW_ADDR(a3));
}

int CAnalogBase::GetVideoBitrate(int* out) const {
  if (!out) return 1;
  *out = m_videoBitrate;
  return 0;
}

int CAnalogBase::GetCapabilityCount() {
  if (!HasEngine()) return 1;
  int r = 0;
  // The status from Send is dropped: the engine writes the count into r through its address, and r
  // stays 0 if the engine writes nothing.
  Send(3058, FW_ADDR(r));
  return r;
}

int CAnalogBase::GetCapability(int index, int* widthHeight) {
  return HasEngine() ? Send(3064, FW_ADDR(index), reinterpret_cast<intptr_t>(widthHeight)) : 1;
}

FW_DEFINE_R(CAnalogBase, 3016, -1)

int CAnalogBase::Command3015(int a1) { return ControlCommands::Command3015(*this, a1); }

// Each table expands into one definition per listed code, using that entry's no-engine value.
CANALOGBASE_V1(FW_DEFINE_V1, CAnalogBase)
CANALOGBASE_P1(FW_DEFINE_P1, CAnalogBase)
CANALOGBASE_VV(FW_DEFINE_VV, CAnalogBase)
CANALOGBASE_PP(FW_DEFINE_PP, CAnalogBase)
CANALOGBASE_PV(FW_DEFINE_PV, CAnalogBase)
CANALOGBASE_VVV(FW_DEFINE_VVV, CAnalogBase)
CANALOGBASE_PVV(FW_DEFINE_PVV, CAnalogBase)
CANALOGBASE_PPP(FW_DEFINE_PPP, CAnalogBase)

/*
 * DV transport commands, generated from the DV.h tables over the analog engine object.
 */
#include "DV.h"

CDV::CDV() { BindEngine(kAnalogObject); }

CDV::~CDV() = default;

CDV_V1(FW_DEFINE_V1, CDV)
CDV_P1(FW_DEFINE_P1, CDV)
CDV_VV(FW_DEFINE_VV, CDV)
CDV_R(FW_DEFINE_R, CDV)

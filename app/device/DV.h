// DV camcorders: transport commands.
#pragma once

#include "BaseControl.h"

// Each entry pairs a command code with its no-engine return value, and DV.cpp expands these same
// tables into definitions.
#define CDV_V1(X, cls) X(cls, 3044, 1) X(cls, 3046, 1) X(cls, 3048, 1) X(cls, 3057, 1)
#define CDV_P1(X, cls) X(cls, 3047, 1) X(cls, 3055, 1)
#define CDV_VV(X, cls) X(cls, 3045, 1)
#define CDV_R(X, cls) X(cls, 3049, 1)

class CDV : public CBaseControl {
 public:
  CDV();
  ~CDV() override;

  CDV_V1(FW_DECLARE_V1, _)
  CDV_P1(FW_DECLARE_P1, _)
  CDV_VV(FW_DECLARE_VV, _)
  CDV_R(FW_DECLARE_R, _)
};

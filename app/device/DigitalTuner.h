// Digital TV tuners.
#pragma once

#include "BaseControl.h"

class CTeletext;

// Each entry is (class, code, value returned without an engine), and the list name picks the
// argument shape. For example, X(cls, 2022, 2) in the P1_ZERO list becomes Command2022(int a1),
// which sends the address of a1 and returns 0, or returns 2 when there is no engine.
#define CDIGITALTUNER_S0(X, cls) X(cls, 2086, 1) X(cls, 2087, 1)
#define CDIGITALTUNER_V1(X, cls) \
  X(cls, 2083, 1) X(cls, 2088, 1) X(cls, 2089, 1) X(cls, 2090, 1) X(cls, 4005, 1) X(cls, 4006, 1)
#define CDIGITALTUNER_P1(X, cls) X(cls, 2027, 1) X(cls, 2058, 1) X(cls, 2082, 1) X(cls, 4009, 1)
#define CDIGITALTUNER_P1_ZERO(X, cls) X(cls, 2022, 2)
#define CDIGITALTUNER_VV(X, cls) X(cls, 2084, 1) X(cls, 4007, 1)
#define CDIGITALTUNER_VP(X, cls) \
  X(cls, 4001, 1) X(cls, 4002, 1) X(cls, 4003, 1) X(cls, 4004, 1) X(cls, 4008, 1)
// These wrappers return the variable the engine fills. Without an engine they return the listed
// value, so Command2059 gives -1 there.
#define CDIGITALTUNER_R(X, cls) X(cls, 2024, 0) X(cls, 2026, 0) X(cls, 2023, 2) X(cls, 2059, -1)

class CDigitalTuner : public CBaseControl {
 public:
  CDigitalTuner();
  ~CDigitalTuner() override;

  int Command2025(int a1);
  int Command4000();
  int Command4018(intptr_t buffers);
  int Command4027(int a1);
  // The engine gets a null pointer, not the address of 0, for a1 == 0.
  int Command2085(int a1);

  CTeletext* CreateTeletext();
  void DeleteTeletext(CTeletext* teletext);

  // The declaration macros ignore their class argument, so an underscore is enough here.
  CDIGITALTUNER_S0(FW_DECLARE_S0, _)
  CDIGITALTUNER_V1(FW_DECLARE_V1, _)
  CDIGITALTUNER_P1(FW_DECLARE_P1, _)
  CDIGITALTUNER_P1_ZERO(FW_DECLARE_P1_ZERO, _)
  CDIGITALTUNER_VV(FW_DECLARE_VV, _)
  CDIGITALTUNER_VP(FW_DECLARE_VP, _)
  CDIGITALTUNER_R(FW_DECLARE_R, _)
};

// Analog TV tuners and analog capture devices.
#pragma once

#include "AnalogBase.h"

// Only pointers to CTeletext appear here, so a forward declaration is enough.
class CTeletext;

// The formatter lays these tables out differently at every run: they keep this layout.
// clang-format off
#define CANALOGTUNER_S0(X, cls) X(cls, 3023, 1) X(cls, 3024, 1) X(cls, 3042, 1)
#define CANALOGTUNER_V1(X, cls) X(cls, 2083, 1) X(cls, 3002, 1)
// The fallbacks differ per entry: 2025 returns 2 and the others return 1.
// ControlCommands::Command2025 sends the same code with fallback 2.
#define CANALOGTUNER_P1(X, cls)                                                                   \
  X(cls, 2040, 1)                                                                                 \
  X(cls, 2042, 1) X(cls, 2058, 1) X(cls, 2082, 1) X(cls, 3000, 1) X(cls, 3003, 1) X(cls, 3013, 1) \
      X(cls, 3034, 1) X(cls, 3040, 1) X(cls, 2025, 2)
#define CANALOGTUNER_P1_ZERO(X, cls) X(cls, 2022, 2)
#define CANALOGTUNER_VV(X, cls) X(cls, 3006, 1)
#define CANALOGTUNER_PV(X, cls) X(cls, 3017, 1) X(cls, 3035, 1)
#define CANALOGTUNER_PP(X, cls) X(cls, 3007, 1) X(cls, 4034, 1)
#define CANALOGTUNER_VVV(X, cls) X(cls, 3010, 1)
// The no-engine values here range over 0, 1, 2 and -1, so each caller must compare against the
// value listed for its own code.
#define CANALOGTUNER_R(X, cls)                                                                    \
  X(cls, 2024, 0)                                                                                 \
  X(cls, 2026, 0) X(cls, 3036, 0) X(cls, 3001, 1) X(cls, 3022, 1) X(cls, 3041, 1) X(cls, 2023, 2) \
      X(cls, 2059, -1) X(cls, 3004, -1) X(cls, 3014, -1)
// clang-format on

class CAnalogTuner : public CAnalogBase {
 public:
  CAnalogTuner();
  ~CAnalogTuner() override;

  // Returns the value the engine writes, not the send status. With no engine it returns 1.
  int Command3021(int a1);                     // readiness; result variable
  int SetAudioFormat(int a1, int a2, int a3);  // 3028
  int Command2043();                           // result, start -1

  CTeletext* CreateTeletext();
  // Frees with plain delete, so pass only objects from CreateTeletext.
  void DeleteTeletext(CTeletext* teletext);

  // The same tables drive the definitions in AnalogTuner.cpp, so adding a code to a table declares
  // and defines its wrapper together. The _ fills the class slot, which declarations do not use.
  CANALOGTUNER_S0(FW_DECLARE_S0, _)
  CANALOGTUNER_V1(FW_DECLARE_V1, _)
  CANALOGTUNER_P1(FW_DECLARE_P1, _)
  CANALOGTUNER_P1_ZERO(FW_DECLARE_P1_ZERO, _)
  CANALOGTUNER_VV(FW_DECLARE_VV, _)
  CANALOGTUNER_PV(FW_DECLARE_PV, _)
  CANALOGTUNER_PP(FW_DECLARE_PP, _)
  CANALOGTUNER_VVV(FW_DECLARE_VVV, _)
  CANALOGTUNER_R(FW_DECLARE_R, _)
};

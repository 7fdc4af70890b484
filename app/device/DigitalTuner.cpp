/*
 * Defines the digital tuner's engine commands. The constructor binds an engine object of the
 * digital-tuner kind, and every wrapper sends through it. Four commands go through the shared
 * ControlCommands helpers, Command2085 is written by hand, and the rest are expanded from the
 * header's X-macro lists. Teletext objects are built from the same engine handle and entry point.
 */
#include "DigitalTuner.h"

#include "ControlCommands.h"
#include "Teletext.h"

#include <new>

CDigitalTuner::CDigitalTuner() { BindEngine(kDigitalTunerObject); }

CDigitalTuner::~CDigitalTuner() = default;

int CDigitalTuner::Command2025(int a1) { return ControlCommands::Command2025(*this, a1); }
int CDigitalTuner::Command4000() { return ControlCommands::Command4000(*this); }
int CDigitalTuner::Command4018(intptr_t buffers) {
  return ControlCommands::Command4018(*this, buffers);
}
int CDigitalTuner::Command4027(int a1) { return ControlCommands::Command4027(*this, a1); }

int CDigitalTuner::Command2085(int a1) {
  // Without an engine entry point this returns 1 and sends nothing.
  if (!HasEngine()) return 1;
  return Send(2085, a1 ? FW_ADDR(a1) : 0);
}

CTeletext* CDigitalTuner::CreateTeletext() {
  // With nothrow, a failed allocation returns null instead of throwing.
  return new (std::nothrow) CTeletext(Engine().engineHandle, Engine().framewickInterface);
}

// Deleting a null pointer does nothing.
void CDigitalTuner::DeleteTeletext(CTeletext* teletext) { delete teletext; }

CDIGITALTUNER_S0(FW_DEFINE_S0, CDigitalTuner)
CDIGITALTUNER_V1(FW_DEFINE_V1, CDigitalTuner)
CDIGITALTUNER_P1(FW_DEFINE_P1, CDigitalTuner)
CDIGITALTUNER_P1_ZERO(FW_DEFINE_P1_ZERO, CDigitalTuner)
CDIGITALTUNER_VV(FW_DEFINE_VV, CDigitalTuner)
CDIGITALTUNER_VP(FW_DEFINE_VP, CDigitalTuner)
CDIGITALTUNER_R(FW_DEFINE_R, CDigitalTuner)

/*
 * Tuner commands built on the analog base. Two wrappers forward to the shared ControlCommands
 * senders, and the rest come from the AnalogTuner.h tables. Teletext objects are built against
 * this control's engine handle and interface.
 */
#include "AnalogTuner.h"

#include "ControlCommands.h"
#include "Teletext.h"

#include <new>

CAnalogTuner::CAnalogTuner() = default;

CAnalogTuner::~CAnalogTuner() = default;

int CAnalogTuner::Command3021(int a1) { return ControlCommands::Command3021(*this, a1); }

int CAnalogTuner::SetAudioFormat(int a1, int a2, int a3) {
  return ControlCommands::SetAudioFormat(*this, a1, a2, a3);
}

FW_DEFINE_RSTART(CAnalogTuner, 2043, -1, -1)

CTeletext* CAnalogTuner::CreateTeletext() {
  // With nothrow, a failed allocation returns null instead of throwing, so callers must check the
  // result. Release the object through DeleteTeletext.
  return new (std::nothrow) CTeletext(Engine().engineHandle, Engine().framewickInterface);
}

void CAnalogTuner::DeleteTeletext(CTeletext* teletext) { delete teletext; }

CANALOGTUNER_S0(FW_DEFINE_S0, CAnalogTuner)
CANALOGTUNER_V1(FW_DEFINE_V1, CAnalogTuner)
CANALOGTUNER_P1(FW_DEFINE_P1, CAnalogTuner)
CANALOGTUNER_P1_ZERO(FW_DEFINE_P1_ZERO, CAnalogTuner)
CANALOGTUNER_VV(FW_DEFINE_VV, CAnalogTuner)
CANALOGTUNER_PV(FW_DEFINE_PV, CAnalogTuner)
CANALOGTUNER_PP(FW_DEFINE_PP, CAnalogTuner)
CANALOGTUNER_VVV(FW_DEFINE_VVV, CAnalogTuner)
CANALOGTUNER_R(FW_DEFINE_R, CAnalogTuner)

/*
 * Free senders that go through any control's public SendCommand, so a command declared on one
 * control class can reach whichever device is open. Each one checks HasEngine and returns its
 * fallback without sending.
 */
#include "ControlCommands.h"

namespace ControlCommands {

int SetAudioFormat(const CBaseControl& control, int a1, int a2, int a3) {
  return control.HasEngine() ? control.SendCommand(3028, FW_ADDR(a1), FW_ADDR(a2), FW_ADDR(a3)) : 2;
}

int Command3021(const CBaseControl& control, int a1) {
  if (!control.HasEngine()) return 1;
  int r = 0;
  // Here the result slot r goes first and a1 second, unlike the other one-argument senders. The
  // engine-written r is returned, not the send status.
  control.SendCommand(3021, FW_ADDR(r), FW_ADDR(a1), 0);
  return r;
}

int SetStillCallback(const CBaseControl& control, StillImageCallback callback) {
  return control.HasEngine() ? control.SendCommand(3061, reinterpret_cast<intptr_t>(callback), 0, 0)
                             : 1;
}

int TriggerStill(const CBaseControl& control) {
  // This command carries no parameters; all three slots are zero.
  return control.HasEngine() ? control.SendCommand(3062, 0, 0, 0) : 1;
}

int Command3015(const CBaseControl& control, int a1) {
  return control.HasEngine() ? control.SendCommand(3015, FW_ADDR(a1), 0, 0) : 1;
}

int Command2025(const CBaseControl& control, int a1) {
  return control.HasEngine() ? control.SendCommand(2025, FW_ADDR(a1), 0, 0) : 2;
}

int Command4000(const CBaseControl& control) {
  if (!control.HasEngine()) return 1;
  int r = 0;
  control.SendCommand(4000, FW_ADDR(r), 0, 0);
  return r;
}

int Command4018(const CBaseControl& control, intptr_t buffers) {
  // buffers is passed as given, not by address, so the caller supplies the pointer value the
  // engine receives.
  return control.HasEngine() ? control.SendCommand(4018, buffers, 0, 0) : 1;
}

int Command4027(const CBaseControl& control, int a1) {
  return control.HasEngine() ? control.SendCommand(4027, FW_ADDR(a1), 0, 0) : 1;
}

}  // namespace ControlCommands

/*
 * Wraps the engine's enumeration object, bound in the constructor and released by the same kind in
 * the destructor. Status replies become 1 on success and 0 otherwise, while count and query
 * commands return what the engine writes.
 */
#include "DeviceInfo.h"

CDeviceInfo::CDeviceInfo() { m_engine.Bind(kEnumerationObject); }

CDeviceInfo::~CDeviceInfo() { m_engine.Release(kEnumerationObject); }

int CDeviceInfo::Refresh(int a1, int a2) {
  if (!HasEngine()) return 0;
  // Engine status 0 maps to 1; any other status maps to 0.
  return Send(0, FW_ADDR(a1), FW_ADDR(a2)) == 0 ? 1 : 0;
}

int CDeviceInfo::GetVideoDeviceCount() {
  if (!HasEngine()) return 0;
  int r = 0;
  Send(1, FW_ADDR(r));
  return r;
}

int CDeviceInfo::GetAudioDeviceCount() {
  if (!HasEngine()) return 0;
  int r = 0;
  Send(2, FW_ADDR(r));
  return r;
}

int CDeviceInfo::GetVideoDevice(int index, void** out) {
  if (!HasEngine()) return 0;
  return Send(3, FW_ADDR(index), reinterpret_cast<intptr_t>(out)) == 0 ? 1 : 0;
}

int CDeviceInfo::GetAudioDevice(int index, void** out) {
  if (!HasEngine()) return 0;
  return Send(4, FW_ADDR(index), reinterpret_cast<intptr_t>(out)) == 0 ? 1 : 0;
}

int CDeviceInfo::QueryWithStart(int code, intptr_t a1) {
  if (!HasEngine()) return -1;
  // r starts at -1, so -1 comes back when there is no engine and also when the engine writes
  // nothing. a1 is passed unchanged.
  int r = -1;
  Send(code, a1, FW_ADDR(r));
  return r;
}

int CDeviceInfo::Command5(intptr_t a1) { return QueryWithStart(5, a1); }

int CDeviceInfo::Command6(intptr_t a1) { return QueryWithStart(6, a1); }

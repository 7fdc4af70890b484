/*
 * The numbered-command layer shared by every control type. Each wrapper checks HasEngine first and
 * sends nothing without an engine, returning its own fallback: 0, 1, 2 or 1.0f. The object kind
 * chosen by BindEngine is remembered so the destructor releases the same kind. The record path and
 * name flag are kept locally so GetRecordFileName and GetRecordNameFlag answer without the engine.
 */
#include "BaseControl.h"

CBaseControl::CBaseControl() = default;

// If a derived class never calls BindEngine, m_kind keeps its default of kAnalogObject and that
// kind is released.
CBaseControl::~CBaseControl() { m_engine.Release(m_kind); }

void CBaseControl::BindEngine(int kind) {
  // m_kind is stored before binding so the destructor later releases the kind that was actually
  // bound.
  m_kind = kind;
  m_engine.Bind(kind);
}

int CBaseControl::Initialize() { return HasEngine() ? Send(2000) : 1; }

int CBaseControl::SetOwnerWindow(HWND owner) {
  return HasEngine() ? Send(2005, reinterpret_cast<intptr_t>(owner)) : 1;
}

int CBaseControl::SetVideoRect(const POINT* topLeft, int width, int height) {
  if (!HasEngine()) return 1;
  return Send(2006, reinterpret_cast<intptr_t>(topLeft), FW_ADDR(width), FW_ADDR(height));
}

int CBaseControl::Open(const void* videoRecord, const void* audioRecord) {
  if (!HasEngine()) return 2;
  return Send(2013, reinterpret_cast<intptr_t>(videoRecord),
              reinterpret_cast<intptr_t>(audioRecord));
}

int CBaseControl::StartPreview(int a1, int a2) {
  return HasEngine() ? Send(2014, FW_ADDR(a1), FW_ADDR(a2)) : 2;
}

int CBaseControl::StopPreview(int a1, int a2) {
  return HasEngine() ? Send(2015, FW_ADDR(a1), FW_ADDR(a2)) : 2;
}

int CBaseControl::GetStillImage(void** image, int* length, int a3) {
  if (!HasEngine()) return 2;
  return Send(2016, reinterpret_cast<intptr_t>(image), reinterpret_cast<intptr_t>(length),
              FW_ADDR(a3));
}

int CBaseControl::SetRecordFile(const WCHAR* path) {
  if (!HasEngine()) return 2;
  Send(2028, reinterpret_cast<intptr_t>(path));
  m_recordFile = win32::toQString(path);
  return 0;
}

void CBaseControl::SetRecordType(int type, int a2) {
  if (HasEngine()) Send(2029, FW_ADDR(type), FW_ADDR(a2));
}

qint64 CBaseControl::Command2030() {
  if (!HasEngine()) return 0;
  qint64 r = 0;
  // The engine writes all 64 bits into r through its address. The send status is dropped, so 0 is
  // returned both without an engine and when nothing is written.
  Send(2030, FW_ADDR(r));
  return r;
}

int CBaseControl::StartRecord(int a1, int a2, int a3, int) {
  return HasEngine() ? Send(2031, FW_ADDR(a1), FW_ADDR(a2), FW_ADDR(a3)) : 2;
}

int CBaseControl::StopRecord(int a1) { return HasEngine() ? Send(2032, FW_ADDR(a1)) : 2; }

int CBaseControl::IsRecording() {
  if (!HasEngine()) return 0;
  int r = 0;
  Send(2045, FW_ADDR(r));
  return r;
}

// The 64-bit value goes by address, so the engine can read it whole rather than through a
// pointer-sized truncation.
int CBaseControl::Command2052(qint64 a1) { return HasEngine() ? Send(2052, FW_ADDR(a1)) : 1; }

int CBaseControl::Command2053(qint64 a1) { return HasEngine() ? Send(2053, FW_ADDR(a1)) : 1; }

int CBaseControl::DispatchEvent(LPARAM lParam, intptr_t context, DeviceEventCallback callback) {
  if (!HasEngine()) return 1;
  // lParam and context pass through unchanged, and the callback pointer travels as an integer.
  return Send(2060, lParam, context, reinterpret_cast<intptr_t>(callback));
}

void CBaseControl::SetNotifyMessage(UINT message) {
  if (HasEngine()) Send(2062, FW_ADDR(message));
}

float CBaseControl::Command2070() {
  // Without an engine this returns 1.0f, not 0.
  if (!HasEngine()) return 1.0f;
  float r = 0.0f;
  Send(2070, FW_ADDR(r));
  return r;
}

int CBaseControl::SetOptionFlags(int flags) { return HasEngine() ? Send(2071, FW_ADDR(flags)) : 1; }

int CBaseControl::GetOptionFlags() {
  if (!HasEngine()) return 1;
  int r = 0;
  Send(2072, FW_ADDR(r));
  return r;
}

int CBaseControl::GetVideoSize(int* width, int* height) {
  if (!HasEngine()) return 1;
  return Send(2091, reinterpret_cast<intptr_t>(width), reinterpret_cast<intptr_t>(height));
}

int CBaseControl::SetRotation(int mode, const void* record) {
  return HasEngine() ? Send(2097, FW_ADDR(mode), reinterpret_cast<intptr_t>(record)) : 1;
}

int CBaseControl::AddFramePlugin(const WCHAR* dllName, intptr_t a2) {
  return HasEngine() ? Send(2099, FW_ADDR(dllName), a2) : 1;
}

int CBaseControl::SetFramePluginParam(const WCHAR* dllName, const void* param) {
  return HasEngine() ? Send(2100, FW_ADDR(dllName), reinterpret_cast<intptr_t>(param)) : 1;
}

int CBaseControl::PositionFramePlugin(const WCHAR* dllName, int position) {
  return HasEngine() ? Send(2101, FW_ADDR(dllName), FW_ADDR(position)) : 1;
}

int CBaseControl::SetVideoRenderer(int renderer) {
  return HasEngine() ? Send(2102, FW_ADDR(renderer)) : 1;
}

int CBaseControl::QueryFilterInterface(const GUID* iid, void** out) {
  if (!HasEngine()) return 1;
  return Send(2116, reinterpret_cast<intptr_t>(iid), reinterpret_cast<intptr_t>(out));
}

int CBaseControl::Command4046(int flag, const WCHAR* name) {
  if (!HasEngine()) return 1;
  const int status = Send(4046, FW_ADDR(flag), reinterpret_cast<intptr_t>(name));
  // The flag and path change only on status 0. A zero flag records the flag but leaves the
  // previous record path in place.
  if (status == 0) {
    m_recordNameFlag = flag;
    if (flag != 0) m_recordFile = win32::toQString(name);
  }
  return status;
}

int CBaseControl::SetXPRenderer(int renderer, int windowless) {
  return HasEngine() ? Send(4052, FW_ADDR(renderer), FW_ADDR(windowless)) : 1;
}

// Each table expands to one definition per listed code; BaseControl.h expands the same tables into
// the declarations.
CBASECONTROL_S0(FW_DEFINE_S0, CBaseControl)
CBASECONTROL_V1(FW_DEFINE_V1, CBaseControl)
CBASECONTROL_P1(FW_DEFINE_P1, CBaseControl)
CBASECONTROL_VV(FW_DEFINE_VV, CBaseControl)
CBASECONTROL_PV(FW_DEFINE_PV, CBaseControl)
CBASECONTROL_PP(FW_DEFINE_PP, CBaseControl)
CBASECONTROL_VVV(FW_DEFINE_VVV, CBaseControl)
CBASECONTROL_PPP(FW_DEFINE_PPP, CBaseControl)
CBASECONTROL_R(FW_DEFINE_R, CBaseControl)

// Control objects: each binds one capture-engine object and sends it
// numbered commands. Commands that no one in the program sends keep a
// wrapper named after their code (Command<code>).
#pragma once

#include "EngineCommand.h"
#include "FramewickBinding.h"

#include <QString>

// Commands by shape: (code, value returned when the engine is missing).
// The formatter lays these tables out differently at every run: they keep this layout.
// clang-format off
#define CBASECONTROL_S0(X, cls)                                                                   \
  X(cls, 2001, 1)                                                                                 \
  X(cls, 2003, 1) X(cls, 2036, 1) X(cls, 2047, 1) X(cls, 2048, 1) X(cls, 2049, 1) X(cls, 2051, 1) \
      X(cls, 2055, 1) X(cls, 2057, 1) X(cls, 4039, 1) X(cls, 2034, 2)
#define CBASECONTROL_V1(X, cls)                                                                   \
  X(cls, 2002, 1)                                                                                 \
  X(cls, 2004, 1) X(cls, 2010, 1) X(cls, 2012, 1) X(cls, 2063, 1) X(cls, 2064, 1) X(cls, 2077, 1) \
      X(cls, 2113, 1) X(cls, 2117, 1) X(cls, 4031, 1) X(cls, 4032, 1) X(cls, 4033, 1)             \
          X(cls, 4037, 1)
#define CBASECONTROL_P1(X, cls)                                                                   \
  X(cls, 2007, 1)                                                                                 \
  X(cls, 2009, 1) X(cls, 2011, 1) X(cls, 2035, 1) X(cls, 2037, 1) X(cls, 2050, 1) X(cls, 2056, 1) \
      X(cls, 2067, 1) X(cls, 2069, 1) X(cls, 2075, 1) X(cls, 2078, 1) X(cls, 2080, 1)             \
          X(cls, 2094, 1) X(cls, 2095, 1) X(cls, 2096, 1) X(cls, 2098, 1) X(cls, 2106, 1)         \
              X(cls, 2107, 1) X(cls, 2108, 1) X(cls, 2109, 1) X(cls, 2110, 1) X(cls, 2112, 1)     \
                  X(cls, 2118, 1) X(cls, 4041, 1) X(cls, 4051, 1) X(cls, 2033, 2) X(cls, 3011, 2) \
                      X(cls, 2073, 1)
#define CBASECONTROL_VV(X, cls) \
  X(cls, 2039, 1) X(cls, 2079, 1) X(cls, 2081, 1) X(cls, 2092, 1) X(cls, 4030, 1) X(cls, 4038, 1)
#define CBASECONTROL_PV(X, cls) X(cls, 2103, 1) X(cls, 2104, 1)
#define CBASECONTROL_PP(X, cls) X(cls, 2093, 1) X(cls, 2105, 1) X(cls, 4044, 1) X(cls, 4045, 1)
#define CBASECONTROL_VVV(X, cls) X(cls, 2054, 1)
#define CBASECONTROL_PPP(X, cls) X(cls, 2111, 1) X(cls, 2115, 1)
#define CBASECONTROL_R(X, cls) \
  X(cls, 2046, 0) X(cls, 2061, 0) X(cls, 2068, 1) X(cls, 2074, 1) X(cls, 2076, 1) X(cls, 2044, 0)
// clang-format on

class CBaseControl {
 public:
  CBaseControl();
  virtual ~CBaseControl();

  bool HasEngine() const { return m_engine.framewickInterface != nullptr; }

  int Initialize();                                               // 2000
  int SetOwnerWindow(HWND owner);                                 // 2005
  int SetVideoRect(const POINT* topLeft, int width, int height);  // 2006
  int Open(const void* videoRecord, const void* audioRecord);     // 2013
  int StartPreview(int a1, int a2);                               // 2014
  int StopPreview(int a1, int a2);                                // 2015
  // The engine stores a packed DIB that the caller frees with CoTaskMemFree.
  int GetStillImage(void** image, int* length, int a3);  // 2016
  // Returns 0 whatever the engine says; the path is kept either way.
  int SetRecordFile(const WCHAR* path);  // 2028
  void SetRecordType(int type, int a2);  // 2029
  qint64 Command2030();                  // 64-bit result
  // Only the first three arguments reach the engine.
  int StartRecord(int a1, int a2, int a3, int a4);  // 2031
  int StopRecord(int a1);                           // 2032
  int IsRecording();                                // 2045
  int Command2052(qint64 a1);
  int Command2053(qint64 a1);
  int DispatchEvent(LPARAM lParam, intptr_t context, DeviceEventCallback callback);  // 2060
  void SetNotifyMessage(UINT message);                                               // 2062
  float Command2070();                                                               // float result
  int SetOptionFlags(int flags);                                                     // 2071
  int GetOptionFlags();                                                              // 2072
  int GetVideoSize(int* width, int* height);                                         // 2091
  int SetRotation(int mode, const void* record);                                     // 2097
  // The frame plug-in commands hand the engine the address of the name pointer.
  int AddFramePlugin(const WCHAR* dllName, intptr_t a2);             // 2099
  int SetFramePluginParam(const WCHAR* dllName, const void* param);  // 2100
  int PositionFramePlugin(const WCHAR* dllName, int position);       // 2101
  int SetVideoRenderer(int renderer);                                // 2102
  int QueryFilterInterface(const GUID* iid, void** out);             // 2116
  // On success the flag is kept and a non-zero flag makes name the record path.
  int Command4046(int flag, const WCHAR* name);
  int SetXPRenderer(int renderer, int windowless);  // 4052

  // Sends a command to this device's engine object. The wrappers that the
  // program sends to whatever device is open (ControlCommands.h) use it.
  int SendCommand(int code, intptr_t p1, intptr_t p2, intptr_t p3) const {
    return Send(code, p1, p2, p3);
  }

  QString GetRecordFileName() const { return m_recordFile; }
  int GetRecordNameFlag() const { return m_recordNameFlag; }

  CBASECONTROL_S0(FW_DECLARE_S0, _)
  CBASECONTROL_V1(FW_DECLARE_V1, _)
  CBASECONTROL_P1(FW_DECLARE_P1, _)
  CBASECONTROL_VV(FW_DECLARE_VV, _)
  CBASECONTROL_PV(FW_DECLARE_PV, _)
  CBASECONTROL_PP(FW_DECLARE_PP, _)
  CBASECONTROL_VVV(FW_DECLARE_VVV, _)
  CBASECONTROL_PPP(FW_DECLARE_PPP, _)
  CBASECONTROL_R(FW_DECLARE_R, _)

 protected:
  int Send(int code, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0) const {
    return m_engine.Send(code, p1, p2, p3);
  }
  // Loads the engine and creates the object; called by derived constructors.
  void BindEngine(int kind);
  const FramewickBinding& Engine() const { return m_engine; }

 private:
  CBaseControl(const CBaseControl&) = delete;
  CBaseControl& operator=(const CBaseControl&) = delete;

  FramewickBinding m_engine;
  QString m_recordFile;
  int m_recordNameFlag = 0;
  int m_kind = kAnalogObject;
};

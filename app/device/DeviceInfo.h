// The engine's device enumeration object.
#pragma once

#include "EngineCommand.h"
#include "FramewickBinding.h"

class CDeviceInfo {
 public:
  CDeviceInfo();
  virtual ~CDeviceInfo();

  int Refresh(int a1, int a2);  // 0; 1 when the engine accepted
  int GetVideoDeviceCount();    // 1
  int GetAudioDeviceCount();    // 2
  // The engine stores a pointer to its own record into *out.
  int GetVideoDevice(int index, void** out);  // 3
  int GetAudioDevice(int index, void** out);  // 4
  int Command5(intptr_t a1);                  // result, start -1
  int Command6(intptr_t a1);

  bool HasEngine() const { return m_engine.framewickInterface != nullptr; }

 private:
  CDeviceInfo(const CDeviceInfo&) = delete;
  CDeviceInfo& operator=(const CDeviceInfo&) = delete;
  int Send(int code, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0) const {
    return m_engine.Send(code, p1, p2, p3);
  }
  int QueryWithStart(int code, intptr_t a1);

  FramewickBinding m_engine;
};

// The device-enumeration object (kind 0): counts and records of the devices
// as of its last refresh. Records stay valid until the next refresh or the
// object's end.
#pragma once

#include "EngineObject.h"
#include "framewick/Framewick.h"

#include <QMutex>

#include <vector>

namespace framewick {

class EnumObject : public EngineObject {
 public:
  explicit EnumObject(intptr_t handle);
  int command(int code, intptr_t p1, intptr_t p2, intptr_t p3) override;

 private:
  void refresh();  // m_lock held
  int giveVideo(const int* index, VideoDeviceRecord** out);
  int giveAudio(const int* index, AudioDeviceRecord** out);

  QMutex m_lock;
  std::vector<VideoDeviceRecord> m_video;  // guarded by m_lock
  std::vector<AudioDeviceRecord> m_audio;  // guarded by m_lock
};

}  // namespace framewick

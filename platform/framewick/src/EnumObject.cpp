/*
 * Answers the enumeration commands from a snapshot of the catalog. The snapshot is taken at
 * construction and again on each CmdRefresh. refresh() rebuilds both record vectors, so the
 * pointers that giveVideo and giveAudio hand out point into those vectors and become invalid at
 * the next refresh. Every command runs under the object's mutex.
 */
#include "EnumObject.h"

#include "Engine.h"

namespace framewick {

EnumObject::EnumObject(intptr_t handle) : EngineObject(KindEnumeration, handle) {
  // refresh expects m_lock to be held, so the constructor takes it too.
  QMutexLocker locker(&m_lock);
  refresh();
}

void EnumObject::refresh() {
  Engine::instance().catalog().refresh();
  const QVector<DevicePtr> devices = Engine::instance().catalog().devices();
  // assign replaces every record, so nothing from an earlier refresh survives.
  m_video.assign(static_cast<size_t>(devices.size()), VideoDeviceRecord());
  for (int i = 0; i < devices.size(); ++i)
    DeviceCatalog::fillRecord(*devices[i], &m_video[static_cast<size_t>(i)]);
  const QStringList audio = Engine::instance().catalog().audioDevices();
  m_audio.assign(static_cast<size_t>(audio.size()), AudioDeviceRecord());
  for (int i = 0; i < audio.size(); ++i)
    DeviceCatalog::fillRecord(audio[i], i, &m_audio[static_cast<size_t>(i)]);
}

int EnumObject::command(int code, intptr_t p1, intptr_t p2, intptr_t) {
  QMutexLocker locker(&m_lock);
  switch (code) {
    case CmdRefresh:
      refresh();
      return StatusOk;
    case CmdVideoDeviceCount:
    case CmdAudioDeviceCount: {
      // p1 is read as an int out-parameter. A null pointer fails the command.
      int* out = reinterpret_cast<int*>(p1);
      if (!out) return StatusFailed;
      *out = static_cast<int>(code == CmdVideoDeviceCount ? m_video.size() : m_audio.size());
      return StatusOk;
    }
    case CmdVideoDevice:
      return giveVideo(reinterpret_cast<const int*>(p1), reinterpret_cast<VideoDeviceRecord**>(p2));
    case CmdAudioDevice:
      return giveAudio(reinterpret_cast<const int*>(p1), reinterpret_cast<AudioDeviceRecord**>(p2));
    default:
      return StatusFailed;
  }
}

int EnumObject::giveVideo(const int* index, VideoDeviceRecord** out) {
  if (!out) return StatusFailed;
  *out = nullptr;
  // Null, negative and past-the-end indexes fail: with 3 devices only 0 to 2 succeed.
  if (!index || *index < 0 || static_cast<size_t>(*index) >= m_video.size()) return StatusFailed;
  *out = &m_video[static_cast<size_t>(*index)];
  return StatusOk;
}

int EnumObject::giveAudio(const int* index, AudioDeviceRecord** out) {
  if (!out) return StatusFailed;
  *out = nullptr;
  if (!index || *index < 0 || static_cast<size_t>(*index) >= m_audio.size()) return StatusFailed;
  *out = &m_audio[static_cast<size_t>(*index)];
  return StatusOk;
}

}  // namespace framewick

/*
 * Forwards each filter-interface call to the capture object it was built with, converting argument
 * forms on the way.
 */
#include "FilterInterfaces.h"

#include "CaptureObject.h"

namespace framewick {

// The second argument is ignored.
int FlipInterface::SetFlip(int value, int) { return m_owner.setMirror(value); }

int CameraPropertyInterface::Get(int property, int* value) {
  return m_owner.cameraProperty(property, value);
}

int CameraPropertyInterface::Set(int property, int value) {
  return m_owner.setCameraProperty(property, value);
}

int CameraPropertyInterface::IsSupported(int property, int* supported) {
  // A null out-pointer fails. Otherwise the answer is 1 or 0, and the call itself succeeds.
  if (!supported) return StatusFailed;
  *supported = m_owner.supportsProperty(property) ? 1 : 0;
  return StatusOk;
}

int ShutterSoundInterface::SetSoundFile(const char16_t* path) {
  // A null path fails before any UTF-16 conversion is attempted.
  if (!path) return StatusFailed;
  return m_owner.setSoundFile(QString::fromUtf16(path));
}

int ShutterSoundInterface::Play() { return m_owner.playSound(); }

}  // namespace framewick

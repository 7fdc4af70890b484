// The three filter interfaces command 2116 hands out, each bound to its
// capture object.
#pragma once

#include "framewick/Framewick.h"

namespace framewick {

// Each interface keeps only a reference, so its capture object must outlive every interface it
// hands out.
class CaptureObject;

// Flip requests become the owner's setMirror with the first value.
class FlipInterface final : public FlipControl {
 public:
  explicit FlipInterface(CaptureObject& owner) : m_owner(owner) {}
  int SetFlip(int value, int reserved) override;

 private:
  CaptureObject& m_owner;
};

// Reads, sets and checks camera properties through the owner.
class CameraPropertyInterface final : public CameraPropertyControl {
 public:
  explicit CameraPropertyInterface(CaptureObject& owner) : m_owner(owner) {}
  int Get(int property, int* value) override;
  int Set(int property, int value) override;
  int IsSupported(int property, int* supported) override;

 private:
  CaptureObject& m_owner;
};

// Sets and plays the shutter sound through the owner.
class ShutterSoundInterface final : public ShutterSoundControl {
 public:
  explicit ShutterSoundInterface(CaptureObject& owner) : m_owner(owner) {}
  int SetSoundFile(const char16_t* path) override;
  int Play() override;

 private:
  CaptureObject& m_owner;
};

}  // namespace framewick

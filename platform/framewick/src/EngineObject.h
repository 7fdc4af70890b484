// An object made by InitCaptureObject: it answers the numbered commands.
#pragma once

#include <cstdint>

namespace framewick {

class EngineObject {
 public:
  EngineObject(int kind, intptr_t handle) : m_kind(kind), m_handle(handle) {}
  virtual ~EngineObject() = default;

  int kind() const { return m_kind; }
  intptr_t handle() const { return m_handle; }

  // The command's status; 1 for codes the object does not know.
  virtual int command(int code, intptr_t p1, intptr_t p2, intptr_t p3) = 0;
  // The camera with this engine ordinal is gone.
  virtual void deviceLost(int /*number*/) {}
  // Ends streaming and recording before the object is dropped.
  virtual void shutDown() {}

 private:
  const int m_kind;
  const intptr_t m_handle;
};

// A digital tuner object: the engine has no tuners, so it knows no command.
class InertObject : public EngineObject {
 public:
  using EngineObject::EngineObject;
  int command(int, intptr_t, intptr_t, intptr_t) override { return 1; }
};

}  // namespace framewick

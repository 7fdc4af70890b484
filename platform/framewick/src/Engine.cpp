/*
 * Keeps the engine objects in a handle-keyed table behind one mutex and routes the exported calls
 * to them. Objects are held by shared_ptr. A command or loss notice that is still running
 * therefore keeps its object alive after destroy has removed it.
 */
#include "Engine.h"

#include "CaptureObject.h"
#include "EnumObject.h"

namespace framewick {

Engine& Engine::instance() {
  static Engine engine;
  return engine;
}

intptr_t Engine::create(int kind) {
  QMutexLocker locker(&m_lock);
  // The handle is used up even when kind is unknown, so the handles in use can have gaps.
  const intptr_t handle = m_nextHandle++;
  std::shared_ptr<EngineObject> object;
  switch (kind) {
    case KindEnumeration:
      object = std::make_shared<EnumObject>(handle);
      break;
    case KindCapture:
      object = std::make_shared<CaptureObject>(handle);
      break;
    case KindDigitalTuner:
      object = std::make_shared<InertObject>(kind, handle);
      break;
    default:
      return 0;
  }
  m_objects.insert(handle, object);
  m_log.record(QStringLiteral("init %1 -> %2").arg(kind).arg(handle));
  return handle;
}

void Engine::destroy(int kind, intptr_t handle) {
  std::shared_ptr<EngineObject> object;
  {
    QMutexLocker locker(&m_lock);
    auto it = m_objects.find(handle);
    // A handle given with the wrong kind is left alone rather than destroyed.
    if (it == m_objects.end() || (*it)->kind() != kind) return;
    object = *it;
    m_objects.erase(it);
  }
  m_log.record(QStringLiteral("uninit %1 %2").arg(kind).arg(handle));
  // Unlocked: stopping a stream waits for its thread.
  object->shutDown();
  m_events.purge(handle);
}

std::shared_ptr<EngineObject> Engine::find(intptr_t handle) const {
  QMutexLocker locker(&m_lock);
  return m_objects.value(handle);
}

int Engine::command(intptr_t handle, int code, intptr_t p1, intptr_t p2, intptr_t p3) {
  int status = StatusFailed;
  // A failure set through the log replaces the object's answer entirely, and it is still recorded
  // below.
  if (!m_log.failure(code, &status)) {
    const std::shared_ptr<EngineObject> object = find(handle);
    status = object ? object->command(code, p1, p2, p3) : StatusFailed;
  }
  m_log.record(QStringLiteral("%1 %2").arg(code).arg(status));
  return status;
}

int Engine::simulateLoss(int number) {
  if (!m_catalog.byNumber(number)) return 1;
  m_catalog.markLost(number);
  QList<std::shared_ptr<EngineObject>> objects;
  {
    QMutexLocker locker(&m_lock);
    // Copies the objects so that deviceLost runs with the lock released.
    objects = m_objects.values();
  }
  for (const auto& object : objects) object->deviceLost(number);
  return 0;
}

}  // namespace framewick

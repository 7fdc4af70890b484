// The process-wide engine: its objects by handle, the device catalog, the
// pending events and the command log.
#pragma once

#include "CommandLog.h"
#include "DeviceCatalog.h"
#include "EngineObject.h"
#include "EventTable.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace framewick {

class Engine {
 public:
  static Engine& instance();

  intptr_t create(int kind);
  void destroy(int kind, intptr_t handle);
  int command(intptr_t handle, int code, intptr_t p1, intptr_t p2, intptr_t p3);
  // Every object that has this camera open learns that it is gone.
  int simulateLoss(int number);

  DeviceCatalog& catalog() { return m_catalog; }
  EventTable& events() { return m_events; }
  CommandLog& log() { return m_log; }

 private:
  Engine() = default;
  std::shared_ptr<EngineObject> find(intptr_t handle) const;

  DeviceCatalog m_catalog;
  EventTable m_events;
  CommandLog m_log;

  mutable QMutex m_lock;
  intptr_t m_nextHandle = 1;                                 // guarded by m_lock
  QHash<intptr_t, std::shared_ptr<EngineObject>> m_objects;  // guarded by m_lock
};

}  // namespace framewick

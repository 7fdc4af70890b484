// Events waiting for the owner window to hand them back (command 2060). The
// message that announces an event carries its token as LPARAM.
#pragma once

#include <QHash>
#include <QMutex>

#include <cstdint>

namespace framewick {

struct PendingEvent {
  intptr_t handle = 0;  // engine object that reported it
  int code = 0;
  intptr_t value = 0;
};

class EventTable {
 public:
  // Stores the event and returns its token (never 0).
  intptr_t add(const PendingEvent& event);
  // Removes and returns the event of this token when it belongs to handle.
  bool take(intptr_t token, intptr_t handle, PendingEvent* event);
  // Forgets every event of an object that goes away.
  void purge(intptr_t handle);

 private:
  QMutex m_lock;
  intptr_t m_nextToken = 1;                // guarded by m_lock
  QHash<intptr_t, PendingEvent> m_events;  // guarded by m_lock
};

}  // namespace framewick

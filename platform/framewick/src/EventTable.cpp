/*
 * Hands out increasing tokens for pending events under one mutex. take() gives an event back once,
 * and only to the object that reported it.
 */
#include "EventTable.h"

namespace framewick {

intptr_t EventTable::add(const PendingEvent& event) {
  QMutexLocker locker(&m_lock);
  const intptr_t token = m_nextToken++;
  m_events.insert(token, event);
  return token;
}

bool EventTable::take(intptr_t token, intptr_t handle, PendingEvent* event) {
  QMutexLocker locker(&m_lock);
  auto it = m_events.find(token);
  if (it == m_events.end() || it->handle != handle) return false;
  *event = *it;
  m_events.erase(it);
  return true;
}

void EventTable::purge(intptr_t handle) {
  QMutexLocker locker(&m_lock);
  for (auto it = m_events.begin(); it != m_events.end();) {
    // erase returns the following iterator, so the loop steps forward itself only when it keeps an
    // entry.
    it = it->handle == handle ? m_events.erase(it) : std::next(it);
  }
}

}  // namespace framewick

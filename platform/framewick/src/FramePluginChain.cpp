/*
 * Keeps the ordered plug-ins under one mutex. Changes from any thread hold it briefly, while apply
 * holds it for a whole frame, so a change waits until the frame has passed every plug-in. Plug-ins
 * leaving the chain are destroyed, and so unloaded, only after the lock is released.
 */
#include "FramePluginChain.h"

#include <QStringList>

namespace framewick {

int FramePluginChain::indexOf(const QString& name) const {
  for (size_t i = 0; i < m_plugins.size(); ++i) {
    if (m_plugins[i]->name() == name) return static_cast<int>(i);
  }
  return -1;
}

int FramePluginChain::add(const QString& name, const int* params) {
  if (name.isEmpty()) return 1;
  {
    QMutexLocker locker(&m_lock);
    if (indexOf(name) >= 0) return 0;
  }
  // Loading runs unlocked: frames keep flowing meanwhile.
  auto plugin = std::make_unique<FramePlugin>(name);
  if (!plugin->load(params)) return 1;
  QMutexLocker locker(&m_lock);
  // Another thread may have added the same name while this one loaded. Then this copy is destroyed
  // after the locker, which unloads it outside the lock, and the call still returns 0.
  if (indexOf(name) < 0) m_plugins.push_back(std::move(plugin));
  return 0;
}

int FramePluginChain::setParams(const QString& name, const int* params) {
  QMutexLocker locker(&m_lock);
  const int i = indexOf(name);
  if (i < 0) return 1;
  m_plugins[static_cast<size_t>(i)]->setParams(params);
  return 0;
}

int FramePluginChain::move(const QString& name, int position) {
  std::unique_ptr<FramePlugin> removed;
  QMutexLocker locker(&m_lock);
  const int i = indexOf(name);
  if (i < 0) return 1;
  if (i == position) return 0;
  auto plugin = std::move(m_plugins[static_cast<size_t>(i)]);
  m_plugins.erase(m_plugins.begin() + i);
  if (position < 0) {
    removed = std::move(plugin);  // unloaded after the lock is released
    return 0;
  }
  // Position counts in the chain without the moved plug-in: in [A,B,C], moving A to 1 gives
  // [B,A,C], and moving it to 5 gives [B,C,A].
  const size_t at = std::min(static_cast<size_t>(position), m_plugins.size());
  m_plugins.insert(m_plugins.begin() + static_cast<std::ptrdiff_t>(at), std::move(plugin));
  return 0;
}

bool FramePluginChain::contains(const QString& name) const {
  QMutexLocker locker(&m_lock);
  return indexOf(name) >= 0;
}

QStringList FramePluginChain::names() const {
  QMutexLocker locker(&m_lock);
  QStringList list;
  for (const auto& p : m_plugins) list << p->name();
  return list;
}

void FramePluginChain::apply(Frame& frame) {
  QMutexLocker locker(&m_lock);
  for (const auto& p : m_plugins) p->process(frame);
}

void FramePluginChain::clear() {
  std::vector<std::unique_ptr<FramePlugin>> old;
  QMutexLocker locker(&m_lock);
  old.swap(m_plugins);
}

}  // namespace framewick

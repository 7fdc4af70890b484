// The frame plug-ins of one engine object, in the order frames pass them.
// Names compare exactly (case-sensitive). Any thread may change the chain;
// the stream thread applies it.
#pragma once

#include "FramePlugin.h"

#include <QMutex>

#include <memory>
#include <vector>

namespace framewick {

class FramePluginChain {
 public:
  // Loads and appends; a name already present is left as it is. 0, or 1
  // when the plug-in cannot be loaded or initialised.
  int add(const QString& name, const int* params);
  // Parameters for the first plug-in of this name: 0, 1 when none.
  int setParams(const QString& name, const int* params);
  // Moves the plug-in to position (past the end appends; negative removes
  // and unloads it): 0, 1 when it is not in the chain.
  int move(const QString& name, int position);
  bool contains(const QString& name) const;
  QStringList names() const;
  void apply(Frame& frame);
  void clear();

 private:
  int indexOf(const QString& name) const;  // m_lock held

  mutable QMutex m_lock;
  std::vector<std::unique_ptr<FramePlugin>> m_plugins;  // guarded by m_lock
};

}  // namespace framewick

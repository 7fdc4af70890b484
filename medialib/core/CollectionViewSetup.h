// Filling a view from its collection for the views that connect themselves
// (the album views): one copy of every item and the view's connections to
// the collection, made under the collection's lock so that no item arrives
// between the copy and the connections.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QVector>

#include "core/SortedViewCore.h"

namespace viewsetup {

using Connections = QVector<QMetaObject::Connection>;

// Rebuilds view with one entry per item of collection, in the collection's
// order, and replaces connections with what connect() makes. True when the
// view had been set up before (its connections are dropped first, so that
// each later signal still arrives once). The caller sorts afterwards, outside
// the lock: sorting emits to the host, which may read the collection.
template <class Entry, class Item, class Collection, class Connect>
bool fillAndConnect(Collection& collection, viewcore::SortedViewCore<Entry>& view,
                    void (Entry::*setItem)(Item*), Connections& connections, Connect connect) {
  const bool repeated = !connections.isEmpty();
  for (const QMetaObject::Connection& connection : qAsConst(connections))
    QObject::disconnect(connection);
  connections.clear();
  collection.lockBuffer();
  QVector<Item*> all;
  collection.copyBuffer(all);
  view.clear();
  for (Item* item : qAsConst(all)) {
    auto* entry = new Entry;
    (entry->*setItem)(item);
    view.append(entry);
  }
  view.lastIndex = 0;
  view.sweep = 0;
  connections = connect();
  collection.unlockBuffer();
  return repeated;
}

}  // namespace viewsetup

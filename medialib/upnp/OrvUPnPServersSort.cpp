#include "OrvUPnPServersSort.h"

namespace {

using Entry = OrvViewUPnPServer;

int textOrder(const QString& a, const QString& b) { return QString::localeAwareCompare(a, b); }

// True when either entry has no server.
template <bool Up>
bool byName(const Entry& a, const Entry& b) {
  OrvUPnPServer* x = a.getOrvPhotoFile();
  OrvUPnPServer* y = b.getOrvPhotoFile();
  if (!x || !y) return true;
  const int order = textOrder(x->m_serverInfo.name, y->m_serverInfo.name);
  return Up ? order < 0 : order > 0;
}

bool always(const Entry&, const Entry&) { return true; }

}  // namespace

OrvUPnPServersSort::OrvUPnPServersSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvUPnPServer*>("OrvUPnPServer*");
}

OrvUPnPServersSort::~OrvUPnPServersSort() = default;

OrvUPnPServersSort& OrvUPnPServersSort::operator=(OrvUPnPServersSort& other) {
  if (this == &other) return *this;
  QVector<OrvUPnPServer*> items;
  for (int i = 0; i < other.m_view.count(); ++i) items << other.m_view.peek(i)->getOrvPhotoFile();
  for (OrvUPnPServer* item : items) addPhotoFile(-1, item);
  return *this;
}

OrvUPnPServersSort::Compare OrvUPnPServersSort::comparator(ServersSortType type,
                                                           Qt::SortOrder order) {
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
    case 1:
      return always;
    case 2:
      return up ? byName<true> : byName<false>;
    case 3:
      return always;
    default:
      return nullptr;
  }
}

bool OrvUPnPServersSort::keyOf(const OrvViewUPnPServer& entry, void** handle) {
  if (!entry.getOrvPhotoFile()) return false;
  *handle = entry.getOrvPhotoFile()->m_serverInfo.serverHandle;
  return true;
}

int OrvUPnPServersSort::photoFilesCount() { return m_view.count(); }

OrvUPnPServer* OrvUPnPServersSort::getOrvPhotoFile(int index) {
  Entry* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvViewUPnPServer* OrvUPnPServersSort::getOrvViewPhotoFile(int index) { return m_view.at(index); }

int OrvUPnPServersSort::getFocusIndex() { return m_view.focusIndex(); }

void OrvUPnPServersSort::setFocusIndex(int index) { m_view.setFocusIndex(index); }

int OrvUPnPServersSort::getSelectedPhotoFilesCount() { return m_view.selectedCount(false); }

void OrvUPnPServersSort::resetSelectedEnum() { m_view.cursor = -1; }

OrvUPnPServer* OrvUPnPServersSort::getNextSelectedPhotoFile() {
  Entry* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

QList<int> OrvUPnPServersSort::getAllSelectedIndex() { return m_view.selectedIndexes(); }

int OrvUPnPServersSort::getSelectedObjectCount() { return getSelectedPhotoFilesCount(); }

void* OrvUPnPServersSort::getSelectedObject(int n) {
  Entry* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void OrvUPnPServersSort::addPhotoFile(int, OrvUPnPServer* file) {
  auto* entry = new Entry;
  entry->setOrvPhotoFile(file);
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvUPnPServersSort::updatePhotoFile(int, OrvUPnPServer* file) {
  if (file) m_view.updated(file->m_serverInfo.serverHandle);
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvUPnPServersSort::deletePhotoFile(OrvUPnPServer* file) {
  if (file && m_view.removeFirstWithKey(file->m_serverInfo.serverHandle)) emit photoFileDeleted();
  setNeedUpdate();
}

void OrvUPnPServersSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvUPnPServersSort::sortBy(ServersSortType type, Qt::SortOrder order, bool force) {
  if (type == m_sortType && order == m_sortOrder) {
    if (force) emit resetModel();
    return;
  }
  if (Compare less = comparator(type, order)) m_view.sort(less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvUPnPServersSort::setNeedUpdate() { m_view.needUpdate.set(); }

void OrvUPnPServersSort::clearNeedUpdate() { m_view.needUpdate.clear(); }

bool OrvUPnPServersSort::ifNeedUpdate() { return m_view.needUpdate.take(); }

void OrvUPnPServersSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](Entry* entry) {
    if (OrvUPnPServer* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}

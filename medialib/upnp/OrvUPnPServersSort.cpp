#include "OrvUPnPServersSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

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
  const QVector<Entry> entries = other.m_entries;
  for (const Entry& entry : entries) addPhotoFile(-1, entry.getOrvPhotoFile());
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

int OrvUPnPServersSort::photoFilesCount() { return m_entries.size(); }

OrvUPnPServer* OrvUPnPServersSort::getOrvPhotoFile(int index) {
  Entry* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvViewUPnPServer* OrvUPnPServersSort::getOrvViewPhotoFile(int index) {
  if (index < 0 || index >= m_entries.size()) return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

int OrvUPnPServersSort::getFocusIndex() { return viewalgo::focusIndex(m_entries, m_focus); }

void OrvUPnPServersSort::setFocusIndex(int index) {
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvUPnPServersSort::getSelectedPhotoFilesCount() {
  return viewalgo::selectedIndexes(m_entries).size();
}

void OrvUPnPServersSort::resetSelectedEnum() { m_selectionCursor = -1; }

OrvUPnPServer* OrvUPnPServersSort::getNextSelectedPhotoFile() {
  const auto at = [this](int i) { return getOrvViewPhotoFile(i); };
  Entry* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

QList<int> OrvUPnPServersSort::getAllSelectedIndex() {
  return viewalgo::selectedIndexes(m_entries);
}

int OrvUPnPServersSort::getSelectedObjectCount() { return getSelectedPhotoFilesCount(); }

void* OrvUPnPServersSort::getSelectedObject(int n) {
  const QList<int> selected = getAllSelectedIndex();
  if (n < 0 || n >= selected.size()) return nullptr;
  return m_entries.at(selected.at(n)).getOrvPhotoFile();
}

void OrvUPnPServersSort::addPhotoFile(int, OrvUPnPServer* file) {
  Entry entry;
  entry.setOrvPhotoFile(file);
  viewalgo::insertNew(m_entries, entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvUPnPServersSort::updatePhotoFile(int, OrvUPnPServer* file) {
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvUPnPServersSort::deletePhotoFile(OrvUPnPServer* file) {
  if (file) {
    for (int i = 0; i < m_entries.size(); ++i) {
      OrvUPnPServer* held = m_entries.at(i).getOrvPhotoFile();
      if (held && held->m_serverInfo.serverHandle == file->m_serverInfo.serverHandle) {
        deletePhotoFileByIndex(i);
        break;
      }
    }
  }
  setNeedUpdate();
}

void OrvUPnPServersSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  if (index == getFocusIndex()) setFocusIndex(0);
  m_entries.remove(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoFileDeleted();
}

void OrvUPnPServersSort::sortBy(ServersSortType type, Qt::SortOrder order, bool force) {
  if (type == m_sortType && order == m_sortOrder) {
    if (force) emit resetModel();
    return;
  }
  if (Compare less = comparator(type, order)) viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvUPnPServersSort::setNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvUPnPServersSort::clearNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvUPnPServersSort::ifNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvUPnPServersSort::saveMemory() {
  const auto release = [](const Entry& entry) {
    if (OrvUPnPServer* file = entry.getOrvPhotoFile()) file->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}

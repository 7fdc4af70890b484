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
  for (OrvUPnPServer* item : other.m_view.itemsOf(&Entry::getOrvPhotoFile)) addPhotoFile(-1, item);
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

OrvUPnPServer* OrvUPnPServersSort::getOrvPhotoFile(int index) {
  Entry* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvUPnPServer* OrvUPnPServersSort::getNextSelectedPhotoFile() {
  Entry* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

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
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::OnlyResets,
                    comparator(type, order)))
    emit resetModel();
}

void OrvUPnPServersSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](Entry* entry) {
    if (OrvUPnPServer* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}

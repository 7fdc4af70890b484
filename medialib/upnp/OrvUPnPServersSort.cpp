/*
 * Keeps a sorted list of entries in m_view, each wrapping an OrvUPnPServer pointer, and reports
 * changes to it through Qt signals. The Keys table gives the ordering: key 2 compares the server
 * info name as text, while keys 1 and 3 leave entries unordered. Inserts use the current sort type
 * and order, so the view stays sorted. Lookups by server go through the serverInfo.serverHandle
 * value that keyOf also reads.
 */
#include "OrvUPnPServersSort.h"

#include "core/SortKeys.h"

namespace {

using Entry = OrvViewUPnPServer;

// Only the name orders servers; DateTime and Rating answer true both ways.
struct Keys {
  using Entry = OrvViewUPnPServer;
  static OrvUPnPServer* itemOf(const Entry& entry) { return entry.getOrvPhotoFile(); }
  static constexpr sortkeys::Key<OrvUPnPServer> table[] = {
      {1, sortkeys::unordered<OrvUPnPServer>},
      {2, sortkeys::byText<sortkeys::field<&OrvUPnPServer::m_serverInfo, &DBUPnPServerInfo::name>>},
      {3, sortkeys::unordered<OrvUPnPServer>},
  };
};

}  // namespace

// The parent argument is ignored, so the object has no Qt parent. Registering OrvUPnPServer* lets
// the pointer travel as an argument of queued signals.
OrvUPnPServersSort::OrvUPnPServersSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvUPnPServer*>("OrvUPnPServer*");
}

OrvUPnPServersSort::~OrvUPnPServersSort() = default;

// Existing entries are kept. Each of other's items is appended and sorted into place through
// addPhotoFile, so each one also emits photoFileAdded. The self check stops the view being read
// while it is inserted into.
OrvUPnPServersSort& OrvUPnPServersSort::operator=(OrvUPnPServersSort& other) {
  if (this == &other) return *this;
  for (OrvUPnPServer* item : other.m_view.itemsOf(&Entry::getOrvPhotoFile)) addPhotoFile(-1, item);
  return *this;
}

OrvUPnPServersSort::Compare OrvUPnPServersSort::comparator(ServersSortType type,
                                                           Qt::SortOrder order) {
  // Only Qt::AscendingOrder gives an ascending comparator; any other value sorts descending.
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

bool OrvUPnPServersSort::keyOf(const OrvViewUPnPServer& entry, void** handle) {
  // An entry with no server has no handle, and false tells the caller there is nothing to match.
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
  // The entry is placed by the current m_sortType and m_sortOrder rather than by a full resort.
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvUPnPServersSort::updatePhotoFile(int, OrvUPnPServer* file) {
  // A null file still marks the model for update and still emits.
  if (file) m_view.updated(file->m_serverInfo.serverHandle);
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvUPnPServersSort::deletePhotoFile(OrvUPnPServer* file) {
  // Only the first entry with the handle is removed, and the signal fires only when one was found.
  // The model is marked for update either way.
  if (file && m_view.removeFirstWithKey(file->m_serverInfo.serverHandle)) emit photoFileDeleted();
  setNeedUpdate();
}

void OrvUPnPServersSort::deletePhotoFileByIndex(int index) {
  // An out-of-range index returns without emitting anything.
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvUPnPServersSort::sortBy(ServersSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  // m_view.sortBy gets the old and new type and order together with force, and the model is reset
  // only when it returns true.
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::OnlyResets,
                    comparator(type, order)))
    emit resetModel();
}

void OrvUPnPServersSort::saveMemory() {
  // The limits come from getCacheCount and getCheckCount. For each entry the view hands over, the
  // lambda frees that server's memory and skips entries that have none.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](Entry* entry) {
    if (OrvUPnPServer* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}

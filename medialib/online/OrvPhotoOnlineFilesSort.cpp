/*
 * Keeps a sorted, selectable view of online photos for display. Its entries point at photos owned
 * elsewhere, and the add, update and delete slots keep the view in step and announce each change
 * through this object's signals. resetModel tells the host to reread after a resort. Unlike the
 * album view, every new photo is placed by the current comparator.
 */
#include "OrvPhotoOnlineFilesSort.h"

#include "core/SharedSortKeys.h"

namespace {

// Adapter giving the shared comparator an entry's photo and the photo key table, which reads the
// row.
struct Keys {
  using Entry = OrvViewPhotoOnlineFile;
  static OrvPhotoOnlineFile* itemOf(const Entry& entry) { return entry.getOrvPhotoOnlineFile(); }
  static constexpr const auto& table =
      sortkeys::PhotoRowKeys<OrvPhotoOnlineFile, DBOnlineImageInfo,
                             &OrvPhotoOnlineFile::m_dbOnlineImageInfo>::table;
};

}  // namespace

OrvPhotoOnlineFilesSort::OrvPhotoOnlineFilesSort(QObject* parent) : QObject(parent) {
  qRegisterMetaType<OrvPhotoOnlineFile*>("OrvPhotoOnlineFile*");
}

OrvPhotoOnlineFilesSort::~OrvPhotoOnlineFilesSort() = default;

OrvPhotoOnlineFilesSort& OrvPhotoOnlineFilesSort::operator=(OrvPhotoOnlineFilesSort& other) {
  if (this == &other) return *this;
  // Removes entries back to front so each index stays valid while the view shrinks; each removal
  // emits photoOnlineFileDeleted.
  for (int i = m_view.count() - 1; i >= 0; --i) deletePhotoOnlineFileByIndex(i);
  const auto get = &OrvViewPhotoOnlineFile::getOrvPhotoOnlineFile;
  // Each photo of the other view is inserted by this view's own key and order and emits an added
  // signal; both views then point at the same photos.
  for (OrvPhotoOnlineFile* item : other.m_view.itemsOf(get)) addPhotoOnlineFile(-1, item);
  return *this;
}

OrvPhotoOnlineFilesSort::Compare OrvPhotoOnlineFilesSort::comparator(OnlinePhotosSortType type,
                                                                     Qt::SortOrder order) {
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

// The key is the photo's database id; an entry without a photo has no key.
bool OrvPhotoOnlineFilesSort::keyOf(const OrvViewPhotoOnlineFile& entry, int* id) {
  if (!entry.getOrvPhotoOnlineFile()) return false;
  *id = entry.getOrvPhotoOnlineFile()->m_dbOnlineImageInfo.id;
  return true;
}

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getOrvPhotoOnlineFile(int index) {
  OrvViewPhotoOnlineFile* entry = getOrvViewPhotoOnlineFile(index);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getNextSelectedPhotoOnlineFile() {
  OrvViewPhotoOnlineFile* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

void* OrvPhotoOnlineFilesSort::getSelectedObject(int n) {
  // Photos read selected entries with false here, where the album view passes true.
  OrvViewPhotoOnlineFile* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

void OrvPhotoOnlineFilesSort::addPhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  if (!file) return;
  auto* entry = new OrvViewPhotoOnlineFile;
  entry->setOrvPhotoOnlineFile(file);
  // Always placed by the current comparator; the list index is ignored.
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoOnlineFileAdded(file);
}

void OrvPhotoOnlineFilesSort::updatePhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  if (file) m_view.updated(file->m_dbOnlineImageInfo.id);
  setNeedUpdate();
  emit photoOnlineFileUpdated(file);
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  // The deleted signal goes out only when an entry was removed; the view is marked for update
  // either way.
  if (file && m_view.removeFirstWithKey(file->m_dbOnlineImageInfo.id))
    emit photoOnlineFileDeleted();
  setNeedUpdate();
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFileByIndex(int index) {
  // Out-of-range indices are ignored and emit nothing.
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoOnlineFileDeleted();
}

void OrvPhotoOnlineFilesSort::sortBy(OnlinePhotosSortType type, Qt::SortOrder order) {
  using viewcore::Forced;
  // Passes no force, unlike the album view's repeated setup; the host is told to reset only when
  // the view reports a change.
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, false, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoOnlineFilesSort::saveMemory() {
  // The view picks the entries to trim from the cache and check counts; the callback drops each
  // photo's decoded thumbnails.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoOnlineFile* entry) {
    if (OrvPhotoOnlineFile* file = entry->getOrvPhotoOnlineFile()) file->saveMemory();
  });
}

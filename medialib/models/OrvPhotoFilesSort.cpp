/*
 * A sorted, filtered view over photo items, in which each view entry wraps an OrvPhotoFile
 * pointer. New entries are inserted at their sorted position using the current sort type and
 * order, which sortBy changes and which later inserts reuse. Every comparison reads the item's row
 * info through one shared key table. The filter given at construction decides which items are
 * taken at all. saveMemory hands the cache and check counts to the view, which calls back to drop
 * the thumbnails of the entries it picks.
 */
#include "OrvPhotoFilesSort.h"

#include "core/SharedSortKeys.h"

namespace {

// Tells the shared sort code how to reach an item from a view entry and which key table to read.
struct Keys {
  using Entry = OrvViewPhotoFile;
  static OrvPhotoFile* itemOf(const Entry& entry) { return entry.getOrvPhotoFile(); }
  static constexpr const auto& table =
      sortkeys::PhotoRowKeys<OrvPhotoFile, DBImageInfo, &OrvPhotoFile::m_dbImageInfo>::table;
};

bool keyLess(int key, Qt::SortOrder order, const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  // Only Qt::AscendingOrder maps to true. Any other order sorts descending.
  return sortkeys::comparator<Keys>(key, order == Qt::AscendingOrder)(a, b);
}

}  // namespace

OrvPhotoFilesSort::OrvPhotoFilesSort(PhotosFilterType filter, QObject* parent)
  : QObject(parent), m_filter(filter) {
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
}

OrvPhotoFilesSort::~OrvPhotoFilesSort() = default;

OrvPhotoFilesSort& OrvPhotoFilesSort::operator=(OrvPhotoFilesSort& other) {
  if (this == &other) return *this;
  // Entries are removed from the back, so each removal leaves the lower indices valid. Each
  // removal emits photoFileDeleted.
  for (int i = m_view.count() - 1; i >= 0; --i) deletePhotoFileByIndex(i);
  // Items are re-added through addPhotoFile, so this view's own filter and sort apply instead of
  // the other view's order.
  for (OrvPhotoFile* item : other.m_view.itemsOf(&OrvViewPhotoFile::getOrvPhotoFile))
    addPhotoFile(-1, item);
  return *this;
}

// Each named comparator passes a fixed key index into the shared key table together with a
// direction.
bool OrvPhotoFilesSort::sortByDateTimeAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b) {
  return keyLess(1, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByDateTimeDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b) {
  return keyLess(1, Qt::DescendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByFileNameAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b) {
  return keyLess(2, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByFileNameDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b) {
  return keyLess(2, Qt::DescendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByWhoAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return keyLess(3, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByWhoDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return keyLess(3, Qt::DescendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByWhereAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return keyLess(4, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByWhereDescending(const OrvViewPhotoFile& a,
                                              const OrvViewPhotoFile& b) {
  return keyLess(4, Qt::DescendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByTagsAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return keyLess(5, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByTagsDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return keyLess(5, Qt::DescendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByRatingAscending(const OrvViewPhotoFile& a,
                                              const OrvViewPhotoFile& b) {
  return keyLess(6, Qt::AscendingOrder, a, b);
}

bool OrvPhotoFilesSort::sortByRatingDescending(const OrvViewPhotoFile& a,
                                               const OrvViewPhotoFile& b) {
  return keyLess(6, Qt::DescendingOrder, a, b);
}

OrvPhotoFilesSort::Compare OrvPhotoFilesSort::comparator(PhotosSortType type, Qt::SortOrder order) {
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

bool OrvPhotoFilesSort::keyOf(const OrvViewPhotoFile& entry, int* id) {
  // An entry without an item has no key. Otherwise the key is the item's row id, which updates and
  // deletes match on.
  if (!entry.getOrvPhotoFile()) return false;
  *id = entry.getOrvPhotoFile()->m_dbImageInfo.id;
  return true;
}

bool OrvPhotoFilesSort::accepts(OrvPhotoFile* file) const {
  // A filter of 1 keeps only photo-roll items and 2 keeps only the others. Any other value keeps
  // every item.
  if (m_filter == 1) return file->m_dbImageInfo.fIsPhotoRoll;
  if (m_filter == 2) return !file->m_dbImageInfo.fIsPhotoRoll;
  return true;
}

bool OrvPhotoFilesSort::checkBeforeAdd(OrvPhotoFile*) { return false; }

OrvPhotoFile* OrvPhotoFilesSort::getOrvPhotoFile(int index) {
  OrvViewPhotoFile* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvPhotoFile* OrvPhotoFilesSort::getNextSelectedPhotoFile() {
  OrvViewPhotoFile* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void* OrvPhotoFilesSort::getSelectedObject(int n) {
  OrvViewPhotoFile* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void OrvPhotoFilesSort::addPhotoFile(int, OrvPhotoFile* file) {
  // A null or rejected item is skipped without any signal.
  if (!file || !accepts(file)) return;
  auto* entry = m_view.make();
  entry->setOrvPhotoFile(file);
  // The current comparator is passed so the new entry lands at its sorted place.
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvPhotoFilesSort::updatePhotoFile(int, OrvPhotoFile* file) {
  // Entries are matched by row id. The signal is emitted even when file is null or no entry is
  // listed.
  if (file) m_view.updated(file->m_dbImageInfo.id);
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvPhotoFilesSort::deletePhotoFile(OrvPhotoFile* file) {
  // Only the first entry with this id is removed, and photoFileDeleted fires only when one was
  // found.
  if (file && m_view.removeFirstWithKey(file->m_dbImageInfo.id)) emit photoFileDeleted();
  setNeedUpdate();
}

void OrvPhotoFilesSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvPhotoFilesSort::sortBy(PhotosSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  // resetModel fires only when the view reports that it sorted. force makes it sort again even
  // when the type and order are unchanged.
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoFilesSort::saveMemory() {
  // The view picks which entries to trim from the two counts. The callback only drops an item's
  // cached thumbnails and leaves the entry listed.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoFile* entry) {
    if (OrvPhotoFile* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}

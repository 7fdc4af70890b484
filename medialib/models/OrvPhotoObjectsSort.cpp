/*
 * A mixed view that lists local and online photo files and albums as one sequence, with each entry
 * tagged by whether it is a file and whether it is online. Entries are appended in the order they
 * arrive, not sorted. Updates and deletes find entries by a 64-bit key built from that kind and
 * the item's row id, so items of different kinds with equal ids never match each other. saveMemory
 * dispatches on the kind to drop cached data.
 */
#include "OrvPhotoObjectsSort.h"

#include "OnlinePhotoItems.h"

OrvPhotoObjectsSort::OrvPhotoObjectsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvViewPhotoObject*>("OrvViewPhotoObject*");
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoObjectsSort::~OrvPhotoObjectsSort() { clearPhotoObjects(); }

void OrvPhotoObjectsSort::clearPhotoObjects() {
  // Cleared under the view's update lock. The last-index and sweep counters restart at zero
  // together with the list.
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
}

int OrvPhotoObjectsSort::rowId(bool isFile, bool isOnline, const void* item) {
  // The two flags decide how the untyped pointer is cast, so they must match the pointer's real
  // type.
  if (isFile && !isOnline) return static_cast<const OrvPhotoFile*>(item)->m_dbImageInfo.id;
  if (!isFile && !isOnline) return static_cast<const OrvPhotoAlbum*>(item)->m_dbAlbumInfo.id;
  if (isFile) return onlineitems::rowId(static_cast<const OrvPhotoOnlineFile*>(item));
  return onlineitems::rowId(static_cast<const OrvPhotoOnlineAlbum*>(item));
}

qint64 OrvPhotoObjectsSort::keyOf(const Key& key) {
  // The kind takes two bits: file is 2 and online is 1. For example, an online file with row id 7
  // gives kind 3 and the key (3<<32)|7 = 12884901895. The id is cast to quint32 first, so a
  // negative id stays in the low 32 bits and cannot spill sign bits into the kind.
  const qint64 kind = (key.isFile ? 2 : 0) | (key.isOnline ? 1 : 0);
  return (kind << 32) | quint32(rowId(key.isFile, key.isOnline, key.item));
}

// An entry is found by its kind and its item's row id.
bool OrvPhotoObjectsSort::entryKey(const OrvViewPhotoObject& entry, qint64* key) {
  const void* item = nullptr;
  if (entry.isFile() && !entry.isOnline())
    item = entry.getOrvPhotoFile();
  else if (!entry.isFile() && !entry.isOnline())
    item = entry.getOrvPhotoAlbum();
  else if (entry.isFile())
    item = entry.getOrvPhotoOnlineFile();
  else
    item = entry.getOrvPhotoOnlineAlbum();
  // An entry whose item is null for its kind has no key, and nothing can match it.
  if (!item) return false;
  *key = keyOf({entry.isFile(), entry.isOnline(), item});
  return true;
}

void OrvPhotoObjectsSort::append(OrvViewPhotoObject* entry) {
  m_view.append(entry);
  setNeedUpdate();
  emit photoObjectAdded(entry);
}

void OrvPhotoObjectsSort::updateMatching(const Key& key) {
  if (!key.item) return;
  const int index = m_view.indexOfKey(keyOf(key));
  // Only the first entry with the key is signalled.
  if (index < 0) return;
  setNeedUpdate();
  emit photoObjectUpdated(m_view.peek(index));
}

// Every matching entry, from the last to the first, each as
// deletePhotoObjectByIndex removes it.
void OrvPhotoObjectsSort::deleteMatching(const Key& key) {
  if (!key.item) return;
  m_view.removeAllWithKey(keyOf(key), [this] { emit photoObjectDeleted(); });
}

void OrvPhotoObjectsSort::addPhotoFile(int, OrvPhotoFile* file) {
  auto* entry = new OrvViewPhotoObject(true, false);
  entry->setOrvPhotoFile(file);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoFile(int, OrvPhotoFile* file) {
  updateMatching({true, false, file});
}

void OrvPhotoObjectsSort::deletePhotoFile(OrvPhotoFile* file) {
  deleteMatching({true, false, file});
}

void OrvPhotoObjectsSort::addPhotoAlbum(int, OrvPhotoAlbum* album) {
  auto* entry = new OrvViewPhotoObject(false, false);
  entry->setOrvPhotoAlbum(album);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoAlbum(int, OrvPhotoAlbum* album) {
  updateMatching({false, false, album});
}

void OrvPhotoObjectsSort::deletePhotoAlbum(OrvPhotoAlbum* album) {
  deleteMatching({false, false, album});
}

void OrvPhotoObjectsSort::addPhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  auto* entry = new OrvViewPhotoObject(true, true);
  entry->setOrvPhotoOnlineFile(file);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  updateMatching({true, true, file});
}

void OrvPhotoObjectsSort::deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  deleteMatching({true, true, file});
}

void OrvPhotoObjectsSort::addPhotoOnlineAlbum(int, OrvPhotoOnlineAlbum* album) {
  auto* entry = new OrvViewPhotoObject(false, true);
  entry->setOrvPhotoOnlineAlbum(album);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoOnlineAlbum(int, OrvPhotoOnlineAlbum* album) {
  updateMatching({false, true, album});
}

void OrvPhotoObjectsSort::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  deleteMatching({false, true, album});
}

void OrvPhotoObjectsSort::deletePhotoObjectByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoObjectDeleted();
}

OrvViewPhotoObject* OrvPhotoObjectsSort::getNextSelectedPhotoObject() {
  return m_view.nextSelected();
}

void* OrvPhotoObjectsSort::getSelectedObject(int n) { return m_view.selectedEntry(n, true); }

void OrvPhotoObjectsSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoObject* entry) {
    // The four kinds are checked in order, and only the first non-null item has its memory
    // trimmed.
    if (entry->getOrvPhotoFile())
      entry->getOrvPhotoFile()->saveMemory();
    else if (entry->getOrvPhotoAlbum())
      entry->getOrvPhotoAlbum()->saveMemory();
    else if (entry->getOrvPhotoOnlineFile())
      onlineitems::saveMemory(entry->getOrvPhotoOnlineFile());
    else if (entry->getOrvPhotoOnlineAlbum())
      onlineitems::saveMemory(entry->getOrvPhotoOnlineAlbum());
  });
}

#include "OrvPhotoObjectsSort.h"

#include <QMutexLocker>

#include "OnlinePhotoItems.h"
#include "core/ViewAlgorithms.h"

OrvPhotoObjectsSort::OrvPhotoObjectsSort(QObject*)
  : QObject(nullptr)
{
  qRegisterMetaType<OrvViewPhotoObject*>("OrvViewPhotoObject*");
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoObjectsSort::~OrvPhotoObjectsSort()
{
  clearPhotoObjects();
}

void OrvPhotoObjectsSort::clearPhotoObjects()
{
  QMutexLocker locker(&m_needUpdateLock);
  qDeleteAll(m_entries);
  m_entries.clear();
  m_lastIndex = 0;
  m_sweep = 0;
}

bool OrvPhotoObjectsSort::sameItem(const OrvViewPhotoObject* entry, const Key& key)
{
  if (entry->isFile() != key.isFile || entry->isOnline() != key.isOnline)
    return false;
  if (key.isFile && !key.isOnline) {
    const auto* item = static_cast<const OrvPhotoFile*>(key.item);
    return entry->getOrvPhotoFile()
           && entry->getOrvPhotoFile()->m_dbImageInfo.id == item->m_dbImageInfo.id;
  }
  if (!key.isFile && !key.isOnline) {
    const auto* item = static_cast<const OrvPhotoAlbum*>(key.item);
    return entry->getOrvPhotoAlbum()
           && entry->getOrvPhotoAlbum()->m_dbAlbumInfo.id == item->m_dbAlbumInfo.id;
  }
  if (key.isFile)
    return entry->getOrvPhotoOnlineFile()
           && onlineitems::sameRow(entry->getOrvPhotoOnlineFile(),
                                   static_cast<const OrvPhotoOnlineFile*>(key.item));
  return entry->getOrvPhotoOnlineAlbum()
         && onlineitems::sameRow(entry->getOrvPhotoOnlineAlbum(),
                                 static_cast<const OrvPhotoOnlineAlbum*>(key.item));
}

void OrvPhotoObjectsSort::append(OrvViewPhotoObject* entry)
{
  m_entries.append(entry);
  setNeedUpdate();
  emit photoObjectAdded(entry);
}

void OrvPhotoObjectsSort::updateMatching(const Key& key)
{
  if (!key.item)
    return;
  for (OrvViewPhotoObject* entry : qAsConst(m_entries)) {
    if (sameItem(entry, key)) {
      setNeedUpdate();
      emit photoObjectUpdated(entry);
      return;
    }
  }
}

void OrvPhotoObjectsSort::deleteMatching(const Key& key)
{
  if (!key.item)
    return;
  for (int i = m_entries.size() - 1; i >= 0; --i) {
    if (i < m_entries.size() && sameItem(m_entries.at(i), key))
      deletePhotoObjectByIndex(i);
  }
}

void OrvPhotoObjectsSort::addPhotoFile(int, OrvPhotoFile* file)
{
  auto* entry = new OrvViewPhotoObject(true, false);
  entry->setOrvPhotoFile(file);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoFile(int, OrvPhotoFile* file)
{
  updateMatching({true, false, file});
}

void OrvPhotoObjectsSort::deletePhotoFile(OrvPhotoFile* file)
{
  deleteMatching({true, false, file});
}

void OrvPhotoObjectsSort::addPhotoAlbum(int, OrvPhotoAlbum* album)
{
  auto* entry = new OrvViewPhotoObject(false, false);
  entry->setOrvPhotoAlbum(album);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoAlbum(int, OrvPhotoAlbum* album)
{
  updateMatching({false, false, album});
}

void OrvPhotoObjectsSort::deletePhotoAlbum(OrvPhotoAlbum* album)
{
  deleteMatching({false, false, album});
}

void OrvPhotoObjectsSort::addPhotoOnlineFile(int, OrvPhotoOnlineFile* file)
{
  auto* entry = new OrvViewPhotoObject(true, true);
  entry->setOrvPhotoOnlineFile(file);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoOnlineFile(int, OrvPhotoOnlineFile* file)
{
  updateMatching({true, true, file});
}

void OrvPhotoObjectsSort::deletePhotoOnlineFile(OrvPhotoOnlineFile* file)
{
  deleteMatching({true, true, file});
}

void OrvPhotoObjectsSort::addPhotoOnlineAlbum(int, OrvPhotoOnlineAlbum* album)
{
  auto* entry = new OrvViewPhotoObject(false, true);
  entry->setOrvPhotoOnlineAlbum(album);
  append(entry);
}

void OrvPhotoObjectsSort::updatePhotoOnlineAlbum(int, OrvPhotoOnlineAlbum* album)
{
  updateMatching({false, true, album});
}

void OrvPhotoObjectsSort::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album)
{
  deleteMatching({false, true, album});
}

void OrvPhotoObjectsSort::deletePhotoObjectByIndex(int index)
{
  if (index < 0 || index >= m_entries.size())
    return;
  if (index == getFocusIndex())
    setFocusIndex(0);
  delete m_entries.takeAt(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoObjectDeleted();
}

int OrvPhotoObjectsSort::photoObjectsCount()
{
  return m_entries.size();
}

OrvViewPhotoObject* OrvPhotoObjectsSort::getOrvViewPhotoObject(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return m_entries.at(index);
}

int OrvPhotoObjectsSort::getFocusIndex()
{
  return viewalgo::focusIndex(m_entries, m_focus);
}

void OrvPhotoObjectsSort::setFocusIndex(int index)
{
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvPhotoObjectsSort::getSelectedPhotoObjectsCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoObject(i)->isSelect() ? 1 : 0;
  return count;
}

void OrvPhotoObjectsSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvViewPhotoObject* OrvPhotoObjectsSort::getNextSelectedPhotoObject()
{
  while (m_selectionCursor < m_entries.size()) {
    ++m_selectionCursor;
    OrvViewPhotoObject* entry = getOrvViewPhotoObject(m_selectionCursor);
    if (entry && entry->isSelect())
      return entry;
  }
  return nullptr;
}

QList<int> OrvPhotoObjectsSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvPhotoObjectsSort::getSelectedObjectCount()
{
  return getSelectedPhotoObjectsCount();
}

void* OrvPhotoObjectsSort::getSelectedObject(int n)
{
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvViewPhotoObject(selected.at(n)) : nullptr;
}

void OrvPhotoObjectsSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvPhotoObjectsSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvPhotoObjectsSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvPhotoObjectsSort::saveMemory()
{
  const auto release = [](OrvViewPhotoObject* entry) {
    if (entry->getOrvPhotoFile())
      entry->getOrvPhotoFile()->saveMemory();
    else if (entry->getOrvPhotoAlbum())
      entry->getOrvPhotoAlbum()->saveMemory();
    else if (entry->getOrvPhotoOnlineFile())
      onlineitems::saveMemory(entry->getOrvPhotoOnlineFile());
    else if (entry->getOrvPhotoOnlineAlbum())
      onlineitems::saveMemory(entry->getOrvPhotoOnlineAlbum());
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}

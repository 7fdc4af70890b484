#include "OrvPhotoObjectsSort.h"

#include "OnlinePhotoItems.h"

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
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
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
  m_view.append(entry);
  setNeedUpdate();
  emit photoObjectAdded(entry);
}

void OrvPhotoObjectsSort::updateMatching(const Key& key)
{
  if (!key.item)
    return;
  for (int i = 0; i < m_view.count(); ++i) {
    OrvViewPhotoObject* entry = m_view.peek(i);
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
  for (int i = m_view.count() - 1; i >= 0; --i) {
    if (i < m_view.count() && sameItem(m_view.peek(i), key))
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
  if (index < 0 || index >= m_view.count())
    return;
  m_view.removeAt(index);
  emit photoObjectDeleted();
}

OrvViewPhotoObject* OrvPhotoObjectsSort::getNextSelectedPhotoObject()
{
  return m_view.nextSelected();
}

void* OrvPhotoObjectsSort::getSelectedObject(int n)
{
  return m_view.selectedEntry(n, true);
}

void OrvPhotoObjectsSort::saveMemory()
{
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoObject* entry) {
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

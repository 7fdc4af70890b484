#include "OrvVideoPlaylistsSort.h"

#include <QMutexLocker>

OrvVideoPlaylistsSort::OrvVideoPlaylistsSort(QObject*)
  : QObject(nullptr)
{
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoPlaylistsSort::~OrvVideoPlaylistsSort()
{
  clearPhotoAlbums();
}

void OrvVideoPlaylistsSort::clearPhotoAlbums()
{
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
}

bool OrvVideoPlaylistsSort::MyLessThan(const OrvViewVideoPlaylist* a,
                                       const OrvViewVideoPlaylist* b, int key,
                                       Qt::SortOrder order)
{
  if (!a || !b || !a->getOrvPhotoAlbum() || !b->getOrvPhotoAlbum())
    return true;
  OrvVideoPlaylist* x = a->getOrvPhotoAlbum();
  OrvVideoPlaylist* y = b->getOrvPhotoAlbum();
  const bool up = order != Qt::DescendingOrder;
  int comparison = 0;
  switch (key) {
  case 1:
    comparison = QString::localeAwareCompare(x->m_dbPlaylistInfo.name, y->m_dbPlaylistInfo.name);
    break;
  case 2:
    return up ? x->m_dbPlaylistInfo.createTime < y->m_dbPlaylistInfo.createTime
              : x->m_dbPlaylistInfo.createTime > y->m_dbPlaylistInfo.createTime;
  case 5:
    comparison = int(x->getDuration() - y->getDuration());
    break;
  case 7:
    comparison = x->getPhotoFilesCount() - y->getPhotoFilesCount();
    break;
  default:
    return false;
  }
  return up ? comparison < 0 : comparison > 0;
}

bool OrvVideoPlaylistsSort::keyOf(const OrvViewVideoPlaylist& entry, int* id)
{
  if (!entry.getOrvPhotoAlbum())
    return false;
  *id = entry.getOrvPhotoAlbum()->m_dbPlaylistInfo.id;
  return true;
}

int OrvVideoPlaylistsSort::photoAlbumsCount()
{
  return m_view.count();
}

OrvViewVideoPlaylist* OrvVideoPlaylistsSort::getOrvViewPhotoAlbum(int index)
{
  return m_view.at(index);
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getOrvPhotoAlbum(int index)
{
  OrvViewVideoPlaylist* entry = getOrvViewPhotoAlbum(index);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

int OrvVideoPlaylistsSort::getFocusIndex()
{
  return m_view.focusIndex();
}

void OrvVideoPlaylistsSort::setFocusIndex(int index)
{
  m_view.setFocusIndex(index);
}

int OrvVideoPlaylistsSort::getSelectedPhotoAlbumsCount()
{
  return m_view.selectedCount(true);
}

void OrvVideoPlaylistsSort::resetSelectedEnum()
{
  m_view.cursor = -1;
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getNextSelectedPhotoAlbum()
{
  OrvViewVideoPlaylist* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

QList<int> OrvVideoPlaylistsSort::getAllSelectedIndex()
{
  return m_view.selectedIndexes();
}

int OrvVideoPlaylistsSort::getSelectedObjectCount()
{
  return getSelectedPhotoAlbumsCount();
}

void* OrvVideoPlaylistsSort::getSelectedObject(int n)
{
  return m_view.selectedEntry(n, true);
}

void OrvVideoPlaylistsSort::addPhotoAlbum(int index, OrvVideoPlaylist* playlist)
{
  if (!playlist)
    return;
  auto* entry = new OrvViewVideoPlaylist;
  entry->setOrvPhotoAlbum(playlist);
  if (m_sortKey == 0) {
    m_view.append(entry);
  } else {
    QMutexLocker locker(&m_listLock);
    const int key = m_sortKey;
    const Qt::SortOrder order = m_sortOrder;
    m_view.insertSorted(entry, [key, order](const OrvViewVideoPlaylist* a,
                                            const OrvViewVideoPlaylist* b) {
      return MyLessThan(a, b, key, order);
    });
  }
  setNeedUpdate();
  emit photoAlbumAdded(index, playlist);
}

void OrvVideoPlaylistsSort::updatePhotoAlbum(int index, OrvVideoPlaylist* playlist)
{
  if (!playlist || m_view.indexOfKey(playlist->m_dbPlaylistInfo.id) < 0)
    return;
  setNeedUpdate();
  emit photoAlbumUpdated(index, playlist);
}

void OrvVideoPlaylistsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist)
{
  if (!playlist || !m_view.removeFirstWithKey(playlist->m_dbPlaylistInfo.id))
    return;
  setNeedUpdate();
  emit photoAlbumDeleted(playlist);
}

void OrvVideoPlaylistsSort::sortBy(int key, Qt::SortOrder order, bool force)
{
  if (key == m_sortKey && order == m_sortOrder) {
    if (force)
      emit resetModel();
    return;
  }
  QMutexLocker locker(&m_listLock);
  m_sortKey = key;
  m_sortOrder = order;
  m_view.sort([key, order](const OrvViewVideoPlaylist* a, const OrvViewVideoPlaylist* b) {
    return MyLessThan(a, b, key, order);
  });
  emit resetModel();
}

void OrvVideoPlaylistsSort::setNeedUpdate()
{
  m_view.needUpdate.set();
}

void OrvVideoPlaylistsSort::clearNeedUpdate()
{
  m_view.needUpdate.clear();
}

bool OrvVideoPlaylistsSort::ifNeedUpdate()
{
  return m_view.needUpdate.take();
}

void OrvVideoPlaylistsSort::saveMemory()
{
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewVideoPlaylist* entry) {
    if (OrvVideoPlaylist* playlist = entry->getOrvPhotoAlbum())
      playlist->saveMemory();
  });
}

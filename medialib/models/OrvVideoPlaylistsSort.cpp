#include "OrvVideoPlaylistsSort.h"

#include <QMutexLocker>

OrvVideoPlaylistsSort::OrvVideoPlaylistsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoPlaylistsSort::~OrvVideoPlaylistsSort() { clearPhotoAlbums(); }

void OrvVideoPlaylistsSort::clearPhotoAlbums() {
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
}

bool OrvVideoPlaylistsSort::MyLessThan(const OrvViewVideoPlaylist* a, const OrvViewVideoPlaylist* b,
                                       int key, Qt::SortOrder order) {
  if (!a || !b || !a->getOrvPhotoAlbum() || !b->getOrvPhotoAlbum()) return true;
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

OrvVideoPlaylistsSort::Less OrvVideoPlaylistsSort::lessFor(int key, Qt::SortOrder order) {
  return [key, order](const OrvViewVideoPlaylist* a, const OrvViewVideoPlaylist* b) {
    return MyLessThan(a, b, key, order);
  };
}

bool OrvVideoPlaylistsSort::keyOf(const OrvViewVideoPlaylist& entry, int* id) {
  if (!entry.getOrvPhotoAlbum()) return false;
  *id = entry.getOrvPhotoAlbum()->m_dbPlaylistInfo.id;
  return true;
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getOrvPhotoAlbum(int index) {
  OrvViewVideoPlaylist* entry = getOrvViewPhotoAlbum(index);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getNextSelectedPhotoAlbum() {
  OrvViewVideoPlaylist* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

void* OrvVideoPlaylistsSort::getSelectedObject(int n) { return m_view.selectedEntry(n, true); }

void OrvVideoPlaylistsSort::addPhotoAlbum(int index, OrvVideoPlaylist* playlist) {
  if (!playlist) return;
  auto* entry = new OrvViewVideoPlaylist;
  entry->setOrvPhotoAlbum(playlist);
  if (m_sortKey == 0) {
    m_view.append(entry);
  } else {
    QMutexLocker locker(&m_listLock);
    m_view.insertSorted(entry, lessFor(m_sortKey, m_sortOrder));
  }
  setNeedUpdate();
  emit photoAlbumAdded(index, playlist);
}

void OrvVideoPlaylistsSort::updatePhotoAlbum(int index, OrvVideoPlaylist* playlist) {
  if (!playlist || m_view.indexOfKey(playlist->m_dbPlaylistInfo.id) < 0) return;
  setNeedUpdate();
  emit photoAlbumUpdated(index, playlist);
}

void OrvVideoPlaylistsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist) {
  if (!playlist || !m_view.removeFirstWithKey(playlist->m_dbPlaylistInfo.id)) return;
  setNeedUpdate();
  emit photoAlbumDeleted(playlist);
}

void OrvVideoPlaylistsSort::sortBy(int key, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortKey, m_sortOrder, key, order, force, Forced::OnlyResets,
                    lessFor(key, order), &m_listLock))
    emit resetModel();
}

void OrvVideoPlaylistsSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewVideoPlaylist* entry) {
    if (OrvVideoPlaylist* playlist = entry->getOrvPhotoAlbum()) playlist->saveMemory();
  });
}

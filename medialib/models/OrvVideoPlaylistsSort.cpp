#include "OrvVideoPlaylistsSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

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
  QMutexLocker locker(&m_needUpdateLock);
  qDeleteAll(m_entries);
  m_entries.clear();
  m_lastIndex = 0;
  m_sweep = 0;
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

int OrvVideoPlaylistsSort::photoAlbumsCount()
{
  return m_entries.size();
}

OrvViewVideoPlaylist* OrvVideoPlaylistsSort::getOrvViewPhotoAlbum(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return m_entries.at(index);
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getOrvPhotoAlbum(int index)
{
  OrvViewVideoPlaylist* entry = getOrvViewPhotoAlbum(index);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

int OrvVideoPlaylistsSort::getFocusIndex()
{
  return viewalgo::selectedFocusIndex(m_entries, m_focus,
                                      [this](int i) { return getOrvViewPhotoAlbum(i); });
}

void OrvVideoPlaylistsSort::setFocusIndex(int index)
{
  if (index < 0 || index >= m_entries.size() || index == getFocusIndex())
    return;
  if (m_focus >= 0 && m_focus < m_entries.size())
    m_entries[m_focus]->setFocus(false);
  m_entries[index]->setFocus(true);
  m_focus = index;
}

int OrvVideoPlaylistsSort::getSelectedPhotoAlbumsCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoAlbum(i)->isSelected() ? 1 : 0;
  return count;
}

void OrvVideoPlaylistsSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvVideoPlaylist* OrvVideoPlaylistsSort::getNextSelectedPhotoAlbum()
{
  const auto at = [this](int i) { return getOrvViewPhotoAlbum(i); };
  OrvViewVideoPlaylist* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

QList<int> OrvVideoPlaylistsSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvVideoPlaylistsSort::getSelectedObjectCount()
{
  return getSelectedPhotoAlbumsCount();
}

void* OrvVideoPlaylistsSort::getSelectedObject(int n)
{
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvViewPhotoAlbum(selected.at(n)) : nullptr;
}

int OrvVideoPlaylistsSort::indexOfId(int id) const
{
  for (int i = 0; i < m_entries.size(); ++i) {
    OrvVideoPlaylist* held = m_entries.at(i)->getOrvPhotoAlbum();
    if (held && held->m_dbPlaylistInfo.id == id)
      return i;
  }
  return -1;
}

void OrvVideoPlaylistsSort::addPhotoAlbum(int index, OrvVideoPlaylist* playlist)
{
  if (!playlist)
    return;
  auto* entry = new OrvViewVideoPlaylist;
  entry->setOrvPhotoAlbum(playlist);
  if (m_sortKey == 0) {
    m_entries.append(entry);
  } else {
    QMutexLocker locker(&m_listLock);
    const int key = m_sortKey;
    const Qt::SortOrder order = m_sortOrder;
    m_entries.insert(viewalgo::insertPosition(m_entries, entry,
                                              [key, order](const OrvViewVideoPlaylist* a,
                                                           const OrvViewVideoPlaylist* b) {
                                                return MyLessThan(a, b, key, order);
                                              }),
                     entry);
  }
  setNeedUpdate();
  emit photoAlbumAdded(index, playlist);
}

void OrvVideoPlaylistsSort::updatePhotoAlbum(int index, OrvVideoPlaylist* playlist)
{
  if (!playlist || indexOfId(playlist->m_dbPlaylistInfo.id) < 0)
    return;
  setNeedUpdate();
  emit photoAlbumUpdated(index, playlist);
}

void OrvVideoPlaylistsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist)
{
  const int index = playlist ? indexOfId(playlist->m_dbPlaylistInfo.id) : -1;
  if (index < 0)
    return;
  if (index == getFocusIndex())
    setFocusIndex(0);
  delete m_entries.takeAt(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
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
  viewalgo::stableSort(m_entries, [key, order](const OrvViewVideoPlaylist* a,
                                               const OrvViewVideoPlaylist* b) {
    return MyLessThan(a, b, key, order);
  });
  emit resetModel();
}

void OrvVideoPlaylistsSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvVideoPlaylistsSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvVideoPlaylistsSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvVideoPlaylistsSort::saveMemory()
{
  const auto release = [](OrvViewVideoPlaylist* entry) {
    if (OrvVideoPlaylist* playlist = entry->getOrvPhotoAlbum())
      playlist->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}

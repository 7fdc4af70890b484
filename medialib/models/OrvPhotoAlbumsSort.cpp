#include "OrvPhotoAlbumsSort.h"

#include <QMutexLocker>

#include "Tolvane.h"
#include "core/ViewAlgorithms.h"

namespace {

template <class Less>
bool albumLess(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b, Less less)
{
  OrvPhotoAlbum* x = a.getOrvPhotoAlbum();
  OrvPhotoAlbum* y = b.getOrvPhotoAlbum();
  return !x || !y || less(x, y);
}

bool byDate(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.createTime < y->m_dbAlbumInfo.createTime;
  });
}

bool byDateDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.createTime > y->m_dbAlbumInfo.createTime;
  });
}

bool byName(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.name, y->m_dbAlbumInfo.name) < 0;
  });
}

bool byNameDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.name, y->m_dbAlbumInfo.name) > 0;
  });
}

bool byDescription(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.description,
                                       y->m_dbAlbumInfo.description) < 0;
  });
}

bool byDescriptionDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.description,
                                       y->m_dbAlbumInfo.description) > 0;
  });
}

bool byRating(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.albumRating < y->m_dbAlbumInfo.albumRating;
  });
}

bool byRatingDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.albumRating > y->m_dbAlbumInfo.albumRating;
  });
}

bool byCount(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->getPhotoFilesCount() < y->getPhotoFilesCount();
  });
}

bool byCountDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b)
{
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->getPhotoFilesCount() > y->getPhotoFilesCount();
  });
}

} // namespace

OrvPhotoAlbumsSort::OrvPhotoAlbumsSort(QObject*)
  : QObject(nullptr)
{
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoAlbumsSort::~OrvPhotoAlbumsSort()
{
  for (const QMetaObject::Connection& connection : m_connections)
    disconnect(connection);
}

OrvPhotoAlbumsSort::Compare OrvPhotoAlbumsSort::comparator(AlbumsSortType type,
                                                           Qt::SortOrder order)
{
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
  case 1: return up ? byDate : byDateDown;
  case 2: return up ? byName : byNameDown;
  case 3: return up ? byDescription : byDescriptionDown;
  case 4: return up ? byRating : byRatingDown;
  case 5: return up ? byCount : byCountDown;
  default: return nullptr;
  }
}

void OrvPhotoAlbumsSort::setupDataWithAllAlbums(AlbumsSortType type, Qt::SortOrder order)
{
  Tolvane* root = getTolvane();
  if (root)
    setupDataWithAlbums(root->getOrvPhotoAlbums(), type, order);
}

void OrvPhotoAlbumsSort::setupDataWithAlbums(OrvPhotoAlbums* albums, AlbumsSortType type,
                                             Qt::SortOrder order)
{
  if (!albums)
    return;
  // A repeated set-up rebuilds the entries (sorted again, as they come in
  // the collection's order); the old connections go, so that each later
  // signal still arrives once.
  const bool repeated = !m_connections.isEmpty();
  for (const QMetaObject::Connection& connection : qAsConst(m_connections))
    disconnect(connection);
  m_connections.clear();
  albums->lockBuffer();
  QVector<OrvPhotoAlbum*> all;
  albums->copyBuffer(all);
  m_entries = QVector<OrvViewPhotoAlbum>(all.size());
  for (int i = 0; i < all.size(); ++i)
    m_entries[i].setOrvPhotoAlbum(all.at(i));
  m_lastIndex = 0;
  m_sweep = 0;
  m_connections << connect(albums, &OrvPhotoAlbums::photoAlbumAdded, this,
                           &OrvPhotoAlbumsSort::addPhotoAlbum)
                << connect(albums, &OrvPhotoAlbums::photoAlbumUpdated, this,
                           &OrvPhotoAlbumsSort::updatePhotoAlbum)
                << connect(albums, &OrvPhotoAlbums::photoAlbumDeleted, this,
                           &OrvPhotoAlbumsSort::deletePhotoAlbum);
  albums->unlockBuffer();
  // Sorted after unlocking: resetModel reaches the host's slots, which may
  // read the collection.
  sortBy(type, order, repeated);
}

int OrvPhotoAlbumsSort::photoAlbumsCount()
{
  return m_entries.size();
}

OrvViewPhotoAlbum* OrvPhotoAlbumsSort::getOrvViewPhotoAlbum(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

OrvPhotoAlbum* OrvPhotoAlbumsSort::getOrvPhotoAlbum(int index)
{
  OrvViewPhotoAlbum* entry = getOrvViewPhotoAlbum(index);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

int OrvPhotoAlbumsSort::getFocusIndex()
{
  return viewalgo::focusIndex(m_entries, m_focus);
}

void OrvPhotoAlbumsSort::setFocusIndex(int index)
{
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvPhotoAlbumsSort::getSelectedPhotoAlbumsCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoAlbum(i)->isSelected() ? 1 : 0;
  return count;
}

void OrvPhotoAlbumsSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvPhotoAlbum* OrvPhotoAlbumsSort::getNextSelectedPhotoAlbum()
{
  const auto at = [this](int i) { return getOrvViewPhotoAlbum(i); };
  OrvViewPhotoAlbum* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

QList<int> OrvPhotoAlbumsSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvPhotoAlbumsSort::getSelectedObjectCount()
{
  return getSelectedPhotoAlbumsCount();
}

void* OrvPhotoAlbumsSort::getSelectedObject(int n)
{
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvPhotoAlbum(selected.at(n)) : nullptr;
}

void OrvPhotoAlbumsSort::addPhotoAlbum(int index, OrvPhotoAlbum* album)
{
  OrvViewPhotoAlbum entry;
  entry.setOrvPhotoAlbum(album);
  if (m_sortType == 1 || m_sortType == 2 || m_sortType == 4)
    m_entries.insert(
        viewalgo::insertPosition(m_entries, entry, comparator(m_sortType, m_sortOrder)), entry);
  else if (m_sortType == 0)
    m_entries.append(entry);
  else
    m_entries.prepend(entry);
  setNeedUpdate();
  emit photoAlbumAdded(index, album);
}

void OrvPhotoAlbumsSort::updatePhotoAlbum(int index, OrvPhotoAlbum* album)
{
  setNeedUpdate();
  emit photoAlbumUpdated(index, album);
}

void OrvPhotoAlbumsSort::deletePhotoAlbum(OrvPhotoAlbum* album)
{
  for (int i = 0; album && i < m_entries.size(); ++i) {
    OrvPhotoAlbum* held = m_entries.at(i).getOrvPhotoAlbum();
    if (held && held->m_dbAlbumInfo.id == album->m_dbAlbumInfo.id) {
      if (i == getFocusIndex())
        setFocusIndex(0);
      m_entries.remove(i);
      viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
      break;
    }
  }
  setNeedUpdate();
  emit photoAlbumDeleted(album);
}

void OrvPhotoAlbumsSort::sortBy(AlbumsSortType type, Qt::SortOrder order, bool force)
{
  if (type == m_sortType && order == m_sortOrder && !force)
    return;
  if (Compare less = comparator(type, order))
    viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvPhotoAlbumsSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvPhotoAlbumsSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvPhotoAlbumsSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvPhotoAlbumsSort::saveMemory()
{
  const auto release = [](const OrvViewPhotoAlbum& entry) {
    if (OrvPhotoAlbum* album = entry.getOrvPhotoAlbum())
      album->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}

#include "OrvPhotoOnlineAlbumsSort.h"

#include <QMutexLocker>

#include "Tolvane.h"
#include "core/ViewAlgorithms.h"

namespace {

template <class Less>
bool albumLess(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b, Less less) {
  OrvPhotoOnlineAlbum* x = a.getOrvPhotoOnlineAlbum();
  OrvPhotoOnlineAlbum* y = b.getOrvPhotoOnlineAlbum();
  return !x || !y || less(x, y);
}

bool byDate(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->m_dbOnlineAlbumInfo.createTime < y->m_dbOnlineAlbumInfo.createTime;
  });
}

bool byDateDown(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->m_dbOnlineAlbumInfo.createTime > y->m_dbOnlineAlbumInfo.createTime;
  });
}

bool byName(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return QString::localeAwareCompare(x->m_dbOnlineAlbumInfo.name, y->m_dbOnlineAlbumInfo.name) <
           0;
  });
}

bool byNameDown(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return QString::localeAwareCompare(x->m_dbOnlineAlbumInfo.name, y->m_dbOnlineAlbumInfo.name) >
           0;
  });
}

bool byDescription(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return QString::localeAwareCompare(x->m_dbOnlineAlbumInfo.description,
                                       y->m_dbOnlineAlbumInfo.description) < 0;
  });
}

bool byDescriptionDown(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return QString::localeAwareCompare(x->m_dbOnlineAlbumInfo.description,
                                       y->m_dbOnlineAlbumInfo.description) > 0;
  });
}

bool byRating(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->m_dbOnlineAlbumInfo.albumRating < y->m_dbOnlineAlbumInfo.albumRating;
  });
}

bool byRatingDown(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->m_dbOnlineAlbumInfo.albumRating > y->m_dbOnlineAlbumInfo.albumRating;
  });
}

bool byCount(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->getPhotoOnlineFilesCount() < y->getPhotoOnlineFilesCount();
  });
}

bool byCountDown(const OrvViewPhotoOnlineAlbum& a, const OrvViewPhotoOnlineAlbum& b) {
  return albumLess(a, b, [](OrvPhotoOnlineAlbum* x, OrvPhotoOnlineAlbum* y) {
    return x->getPhotoOnlineFilesCount() > y->getPhotoOnlineFilesCount();
  });
}

}  // namespace

OrvPhotoOnlineAlbumsSort::OrvPhotoOnlineAlbumsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
}

OrvPhotoOnlineAlbumsSort::~OrvPhotoOnlineAlbumsSort() {
  for (const QMetaObject::Connection& connection : m_connections) disconnect(connection);
}

OrvPhotoOnlineAlbumsSort::Compare OrvPhotoOnlineAlbumsSort::comparator(OnlineAlbumsSortType type,
                                                                       Qt::SortOrder order) {
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
    case 1:
      return up ? byDate : byDateDown;
    case 2:
      return up ? byName : byNameDown;
    case 3:
      return up ? byDescription : byDescriptionDown;
    case 4:
      return up ? byRating : byRatingDown;
    case 5:
      return up ? byCount : byCountDown;
    default:
      return nullptr;
  }
}

void OrvPhotoOnlineAlbumsSort::setupDataWithAllOnlineAlbums(OnlineAlbumsSortType type,
                                                            Qt::SortOrder order) {
  Tolvane* root = getTolvane();
  if (root) setupDataWithOnlineAlbums(root->getOrvPhotoOnlineAlbums(), type, order);
}

void OrvPhotoOnlineAlbumsSort::setupDataWithOnlineAlbums(OrvPhotoOnlineAlbums* albums,
                                                         OnlineAlbumsSortType type,
                                                         Qt::SortOrder order) {
  if (!albums) return;
  // A repeated set-up rebuilds the entries (sorted again, as they come in
  // the collection's order); the old connections go, so that each later
  // signal still arrives once.
  const bool repeated = !m_connections.isEmpty();
  for (const QMetaObject::Connection& connection : qAsConst(m_connections))
    disconnect(connection);
  m_connections.clear();
  albums->lockBuffer();
  QVector<OrvPhotoOnlineAlbum*> all;
  albums->copyBuffer(all);
  m_entries = QVector<OrvViewPhotoOnlineAlbum>(all.size());
  for (int i = 0; i < all.size(); ++i) m_entries[i].setOrvPhotoOnlineAlbum(all.at(i));
  m_connections << connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumAdded, this,
                           &OrvPhotoOnlineAlbumsSort::addPhotoOnlineAlbum)
                << connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumUpdated, this,
                           &OrvPhotoOnlineAlbumsSort::updatePhotoOnlineAlbum)
                << connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumDeleted, this,
                           &OrvPhotoOnlineAlbumsSort::deletePhotoOnlineAlbum);
  albums->unlockBuffer();
  // Sorted after unlocking: resetModel reaches the host's slots, which may
  // read the collection.
  sortBy(type, order, repeated);
}

int OrvPhotoOnlineAlbumsSort::photoOnlineAlbumsCount() { return m_entries.size(); }

OrvViewPhotoOnlineAlbum* OrvPhotoOnlineAlbumsSort::getOrvViewPhotoOnlineAlbum(int index) {
  if (index < 0 || index >= m_entries.size()) return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbumsSort::getOrvPhotoOnlineAlbum(int index) {
  OrvViewPhotoOnlineAlbum* entry = getOrvViewPhotoOnlineAlbum(index);
  return entry ? entry->getOrvPhotoOnlineAlbum() : nullptr;
}

int OrvPhotoOnlineAlbumsSort::getFocusIndex() { return viewalgo::focusIndex(m_entries, m_focus); }

void OrvPhotoOnlineAlbumsSort::setFocusIndex(int index) {
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvPhotoOnlineAlbumsSort::getSelectedPhotoOnlineAlbumsCount() {
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoOnlineAlbum(i)->isSelected() ? 1 : 0;
  return count;
}

void OrvPhotoOnlineAlbumsSort::resetSelectedEnum() { m_selectionCursor = -1; }

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbumsSort::getNextSelectedPhotoOnlineAlbum() {
  const auto at = [this](int i) { return getOrvViewPhotoOnlineAlbum(i); };
  OrvViewPhotoOnlineAlbum* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoOnlineAlbum() : nullptr;
}

QList<int> OrvPhotoOnlineAlbumsSort::getAllSelectedIndex() {
  return viewalgo::selectedIndexes(m_entries);
}

int OrvPhotoOnlineAlbumsSort::getSelectedObjectCount() {
  return getSelectedPhotoOnlineAlbumsCount();
}

void* OrvPhotoOnlineAlbumsSort::getSelectedObject(int n) {
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvPhotoOnlineAlbum(selected.at(n)) : nullptr;
}

void OrvPhotoOnlineAlbumsSort::addPhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album) {
  if (!album) return;  // no entry ever holds a null album
  OrvViewPhotoOnlineAlbum entry;
  entry.setOrvPhotoOnlineAlbum(album);
  if (m_sortType == 1 || m_sortType == 2 || m_sortType == 4)
    m_entries.insert(
        viewalgo::insertPosition(m_entries, entry, comparator(m_sortType, m_sortOrder)), entry);
  else if (m_sortType == 0)
    m_entries.append(entry);
  else
    m_entries.prepend(entry);
  setNeedUpdate();
  emit photoOnlineAlbumAdded(index, album);
}

void OrvPhotoOnlineAlbumsSort::updatePhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album) {
  setNeedUpdate();
  emit photoOnlineAlbumUpdated(index, album);
}

void OrvPhotoOnlineAlbumsSort::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  for (int i = 0; album && i < m_entries.size(); ++i) {
    OrvPhotoOnlineAlbum* held = m_entries.at(i).getOrvPhotoOnlineAlbum();
    if (held && held->m_dbOnlineAlbumInfo.id == album->m_dbOnlineAlbumInfo.id) {
      if (i == getFocusIndex()) setFocusIndex(0);
      m_entries.remove(i);
      viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
      break;
    }
  }
  setNeedUpdate();
  emit photoOnlineAlbumDeleted(album);
}

void OrvPhotoOnlineAlbumsSort::sortBy(OnlineAlbumsSortType type, Qt::SortOrder order, bool force) {
  if (type == m_sortType && order == m_sortOrder && !force) return;
  if (Compare less = comparator(type, order)) viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvPhotoOnlineAlbumsSort::setNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvPhotoOnlineAlbumsSort::clearNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvPhotoOnlineAlbumsSort::ifNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvPhotoOnlineAlbumsSort::saveMemory() {
  const auto release = [](const OrvViewPhotoOnlineAlbum& entry) {
    if (OrvPhotoOnlineAlbum* album = entry.getOrvPhotoOnlineAlbum()) album->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}

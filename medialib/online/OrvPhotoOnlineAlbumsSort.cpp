#include "OrvPhotoOnlineAlbumsSort.h"

#include "Tolvane.h"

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
  for (const QMetaObject::Connection& connection : qAsConst(m_connections)) disconnect(connection);
  m_connections.clear();
  albums->lockBuffer();
  QVector<OrvPhotoOnlineAlbum*> all;
  albums->copyBuffer(all);
  m_view.clear();
  for (OrvPhotoOnlineAlbum* album : qAsConst(all)) {
    auto* entry = new OrvViewPhotoOnlineAlbum;
    entry->setOrvPhotoOnlineAlbum(album);
    m_view.append(entry);
  }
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

bool OrvPhotoOnlineAlbumsSort::keyOf(const OrvViewPhotoOnlineAlbum& entry, int* id) {
  if (!entry.getOrvPhotoOnlineAlbum()) return false;
  *id = entry.getOrvPhotoOnlineAlbum()->m_dbOnlineAlbumInfo.id;
  return true;
}

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbumsSort::getOrvPhotoOnlineAlbum(int index) {
  OrvViewPhotoOnlineAlbum* entry = getOrvViewPhotoOnlineAlbum(index);
  return entry ? entry->getOrvPhotoOnlineAlbum() : nullptr;
}

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbumsSort::getNextSelectedPhotoOnlineAlbum() {
  OrvViewPhotoOnlineAlbum* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoOnlineAlbum() : nullptr;
}

void* OrvPhotoOnlineAlbumsSort::getSelectedObject(int n) {
  OrvViewPhotoOnlineAlbum* entry = m_view.selectedEntry(n, true);
  return entry ? entry->getOrvPhotoOnlineAlbum() : nullptr;
}

void OrvPhotoOnlineAlbumsSort::addPhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album) {
  if (!album) return;  // no entry ever holds a null album
  auto* entry = new OrvViewPhotoOnlineAlbum;
  entry->setOrvPhotoOnlineAlbum(album);
  // Only these keys place a new album; the others add it unsorted.
  const bool placed = m_sortType == 1 || m_sortType == 2 || m_sortType == 4;
  m_view.insertNew(entry, placed ? comparator(m_sortType, m_sortOrder) : nullptr, m_sortType);
  setNeedUpdate();
  emit photoOnlineAlbumAdded(index, album);
}

void OrvPhotoOnlineAlbumsSort::updatePhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album) {
  if (album) m_view.updated(album->m_dbOnlineAlbumInfo.id);
  setNeedUpdate();
  emit photoOnlineAlbumUpdated(index, album);
}

void OrvPhotoOnlineAlbumsSort::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  if (album) m_view.removeFirstWithKey(album->m_dbOnlineAlbumInfo.id);
  setNeedUpdate();
  emit photoOnlineAlbumDeleted(album);
}

void OrvPhotoOnlineAlbumsSort::sortBy(OnlineAlbumsSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoOnlineAlbumsSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoOnlineAlbum* entry) {
    if (OrvPhotoOnlineAlbum* album = entry->getOrvPhotoOnlineAlbum()) album->saveMemory();
  });
}

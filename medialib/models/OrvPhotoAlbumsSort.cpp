#include "OrvPhotoAlbumsSort.h"

#include "Tolvane.h"

namespace {

template <class Less>
bool albumLess(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b, Less less) {
  OrvPhotoAlbum* x = a.getOrvPhotoAlbum();
  OrvPhotoAlbum* y = b.getOrvPhotoAlbum();
  return !x || !y || less(x, y);
}

bool byDate(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.createTime < y->m_dbAlbumInfo.createTime;
  });
}

bool byDateDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.createTime > y->m_dbAlbumInfo.createTime;
  });
}

bool byName(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.name, y->m_dbAlbumInfo.name) < 0;
  });
}

bool byNameDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.name, y->m_dbAlbumInfo.name) > 0;
  });
}

bool byDescription(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.description, y->m_dbAlbumInfo.description) <
           0;
  });
}

bool byDescriptionDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return QString::localeAwareCompare(x->m_dbAlbumInfo.description, y->m_dbAlbumInfo.description) >
           0;
  });
}

bool byRating(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.albumRating < y->m_dbAlbumInfo.albumRating;
  });
}

bool byRatingDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->m_dbAlbumInfo.albumRating > y->m_dbAlbumInfo.albumRating;
  });
}

bool byCount(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->getPhotoFilesCount() < y->getPhotoFilesCount();
  });
}

bool byCountDown(const OrvViewPhotoAlbum& a, const OrvViewPhotoAlbum& b) {
  return albumLess(a, b, [](OrvPhotoAlbum* x, OrvPhotoAlbum* y) {
    return x->getPhotoFilesCount() > y->getPhotoFilesCount();
  });
}

}  // namespace

OrvPhotoAlbumsSort::OrvPhotoAlbumsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoAlbumsSort::~OrvPhotoAlbumsSort() {
  for (const QMetaObject::Connection& connection : m_connections) disconnect(connection);
}

OrvPhotoAlbumsSort::Compare OrvPhotoAlbumsSort::comparator(AlbumsSortType type,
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

void OrvPhotoAlbumsSort::setupDataWithAllAlbums(AlbumsSortType type, Qt::SortOrder order) {
  Tolvane* root = getTolvane();
  if (root) setupDataWithAlbums(root->getOrvPhotoAlbums(), type, order);
}

void OrvPhotoAlbumsSort::setupDataWithAlbums(OrvPhotoAlbums* albums, AlbumsSortType type,
                                             Qt::SortOrder order) {
  if (!albums) return;
  // A repeated set-up rebuilds the entries (sorted again, as they come in
  // the collection's order); the old connections go, so that each later
  // signal still arrives once.
  const bool repeated = !m_connections.isEmpty();
  for (const QMetaObject::Connection& connection : qAsConst(m_connections)) disconnect(connection);
  m_connections.clear();
  albums->lockBuffer();
  QVector<OrvPhotoAlbum*> all;
  albums->copyBuffer(all);
  m_view.clear();
  for (OrvPhotoAlbum* album : qAsConst(all)) {
    auto* entry = new OrvViewPhotoAlbum;
    entry->setOrvPhotoAlbum(album);
    m_view.append(entry);
  }
  m_view.lastIndex = 0;
  m_view.sweep = 0;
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

bool OrvPhotoAlbumsSort::keyOf(const OrvViewPhotoAlbum& entry, int* id) {
  if (!entry.getOrvPhotoAlbum()) return false;
  *id = entry.getOrvPhotoAlbum()->m_dbAlbumInfo.id;
  return true;
}

OrvPhotoAlbum* OrvPhotoAlbumsSort::getOrvPhotoAlbum(int index) {
  OrvViewPhotoAlbum* entry = getOrvViewPhotoAlbum(index);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

OrvPhotoAlbum* OrvPhotoAlbumsSort::getNextSelectedPhotoAlbum() {
  OrvViewPhotoAlbum* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

void* OrvPhotoAlbumsSort::getSelectedObject(int n) {
  OrvViewPhotoAlbum* entry = m_view.selectedEntry(n, true);
  return entry ? entry->getOrvPhotoAlbum() : nullptr;
}

void OrvPhotoAlbumsSort::addPhotoAlbum(int index, OrvPhotoAlbum* album) {
  auto* entry = new OrvViewPhotoAlbum;
  entry->setOrvPhotoAlbum(album);
  // Only these keys place a new album; the others add it unsorted.
  const bool placed = m_sortType == 1 || m_sortType == 2 || m_sortType == 4;
  m_view.insertNew(entry, placed ? comparator(m_sortType, m_sortOrder) : nullptr, m_sortType);
  setNeedUpdate();
  emit photoAlbumAdded(index, album);
}

void OrvPhotoAlbumsSort::updatePhotoAlbum(int index, OrvPhotoAlbum* album) {
  if (album) m_view.updated(album->m_dbAlbumInfo.id);
  setNeedUpdate();
  emit photoAlbumUpdated(index, album);
}

void OrvPhotoAlbumsSort::deletePhotoAlbum(OrvPhotoAlbum* album) {
  if (album) m_view.removeFirstWithKey(album->m_dbAlbumInfo.id);
  setNeedUpdate();
  emit photoAlbumDeleted(album);
}

void OrvPhotoAlbumsSort::sortBy(AlbumsSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoAlbumsSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoAlbum* entry) {
    if (OrvPhotoAlbum* album = entry->getOrvPhotoAlbum()) album->saveMemory();
  });
}

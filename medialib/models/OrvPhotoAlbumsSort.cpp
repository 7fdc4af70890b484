/*
 * Provides a sorted, selectable view over the album collection. Each entry wraps an album pointer
 * and is ordered by keys taken from the album row and its photo count. setupDataWithAlbums fills
 * the view and connects to the collection's three signals. Their slots keep the view current and
 * pass the same signals on to the view's host. Sorting and memory saving are delegated to m_view.
 */
#include "OrvPhotoAlbumsSort.h"

#include "Tolvane.h"
#include "core/CollectionViewSetup.h"
#include "core/SharedSortKeys.h"

namespace {

// Adapts view entries to the shared album sort key table, which reads the album row and the member
// count.
struct Keys {
  using Entry = OrvViewPhotoAlbum;
  static OrvPhotoAlbum* itemOf(const Entry& entry) { return entry.getOrvPhotoAlbum(); }
  static constexpr const auto& table =
      sortkeys::AlbumRowKeys<OrvPhotoAlbum, DBAlbumInfo, &OrvPhotoAlbum::m_dbAlbumInfo,
                             &OrvPhotoAlbum::getPhotoFilesCount>::table;
};

}  // namespace

OrvPhotoAlbumsSort::OrvPhotoAlbumsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoAlbumsSort::~OrvPhotoAlbumsSort() {
  // Breaking the connections stops the collection's signals from reaching a destroyed view.
  for (const QMetaObject::Connection& connection : m_connections) disconnect(connection);
}

OrvPhotoAlbumsSort::Compare OrvPhotoAlbumsSort::comparator(AlbumsSortType type,
                                                           Qt::SortOrder order) {
  // Qt::AscendingOrder becomes true for the shared comparator; any other order sorts descending.
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

void OrvPhotoAlbumsSort::setupDataWithAllAlbums(AlbumsSortType type, Qt::SortOrder order) {
  Tolvane* root = getTolvane();
  if (root) setupDataWithAlbums(root->getOrvPhotoAlbums(), type, order);
}

void OrvPhotoAlbumsSort::setupDataWithAlbums(OrvPhotoAlbums* albums, AlbumsSortType type,
                                             Qt::SortOrder order) {
  if (!albums) return;
  const bool repeated = viewsetup::fillAndConnect(
      *albums, m_view, &OrvViewPhotoAlbum::setOrvPhotoAlbum, m_connections, [this, albums] {
        return viewsetup::Connections{connect(albums, &OrvPhotoAlbums::photoAlbumAdded, this,
                                              &OrvPhotoAlbumsSort::addPhotoAlbum),
                                      connect(albums, &OrvPhotoAlbums::photoAlbumUpdated, this,
                                              &OrvPhotoAlbumsSort::updatePhotoAlbum),
                                      connect(albums, &OrvPhotoAlbums::photoAlbumDeleted, this,
                                              &OrvPhotoAlbumsSort::deletePhotoAlbum)};
      });
  // Sorted after unlocking: resetModel reaches the host's slots, which may
  // read the collection.
  sortBy(type, order, repeated);
}

bool OrvPhotoAlbumsSort::keyOf(const OrvViewPhotoAlbum& entry, int* id) {
  // Returns false and leaves id untouched for an entry with no album.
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
  // A null album skips the view but still marks the view for update and re-emits the signal.
  if (album) m_view.updated(album->m_dbAlbumInfo.id);
  setNeedUpdate();
  emit photoAlbumUpdated(index, album);
}

void OrvPhotoAlbumsSort::deletePhotoAlbum(OrvPhotoAlbum* album) {
  // Only the first entry with the album's id is removed.
  if (album) m_view.removeFirstWithKey(album->m_dbAlbumInfo.id);
  setNeedUpdate();
  emit photoAlbumDeleted(album);
}

void OrvPhotoAlbumsSort::sortBy(AlbumsSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  // resetModel is emitted only when m_view reports that the order changed; SortsAgain makes a
  // forced call sort again.
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoAlbumsSort::saveMemory() {
  // m_view picks which entries to trim, using the cache and check counts; for each one, the
  // album's own saveMemory is called.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoAlbum* entry) {
    if (OrvPhotoAlbum* album = entry->getOrvPhotoAlbum()) album->saveMemory();
  });
}

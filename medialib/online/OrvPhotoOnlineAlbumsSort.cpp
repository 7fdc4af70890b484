/*
 * Keeps a sorted, selectable view of the online albums for display. setupDataWithOnlineAlbums
 * fills the view from an OrvPhotoOnlineAlbums list and connects to its added, updated and deleted
 * signals. From then on the slots below keep the view in step and pass each change on through this
 * object's own signals, and resetModel tells the host to reread after a resort. Entries point at
 * the list's albums, so the sort keys read the albums themselves.
 */
#include "OrvPhotoOnlineAlbumsSort.h"

#include "Tolvane.h"
#include "core/CollectionViewSetup.h"
#include "core/SharedSortKeys.h"

namespace {

// Adapter through which the shared comparator reaches an entry's album and the album key table,
// which reads the row and the member file count.
struct Keys {
  using Entry = OrvViewPhotoOnlineAlbum;
  static OrvPhotoOnlineAlbum* itemOf(const Entry& entry) { return entry.getOrvPhotoOnlineAlbum(); }
  static constexpr const auto& table =
      sortkeys::AlbumRowKeys<OrvPhotoOnlineAlbum, DBOnlineAlbumInfo,
                             &OrvPhotoOnlineAlbum::m_dbOnlineAlbumInfo,
                             &OrvPhotoOnlineAlbum::getPhotoOnlineFilesCount>::table;
};

}  // namespace

// The passed parent is not used; the object starts without one.
OrvPhotoOnlineAlbumsSort::OrvPhotoOnlineAlbumsSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
}

OrvPhotoOnlineAlbumsSort::~OrvPhotoOnlineAlbumsSort() {
  // Drops the connections to the list's signals so the list stops calling into this object.
  for (const QMetaObject::Connection& connection : m_connections) disconnect(connection);
}

OrvPhotoOnlineAlbumsSort::Compare OrvPhotoOnlineAlbumsSort::comparator(OnlineAlbumsSortType type,
                                                                       Qt::SortOrder order) {
  // Only Qt::AscendingOrder counts as ascending; any other order sorts descending.
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

void OrvPhotoOnlineAlbumsSort::setupDataWithAllOnlineAlbums(OnlineAlbumsSortType type,
                                                            Qt::SortOrder order) {
  Tolvane* root = getTolvane();
  // Does nothing when there is no root object.
  if (root) setupDataWithOnlineAlbums(root->getOrvPhotoOnlineAlbums(), type, order);
}

void OrvPhotoOnlineAlbumsSort::setupDataWithOnlineAlbums(OrvPhotoOnlineAlbums* albums,
                                                         OnlineAlbumsSortType type,
                                                         Qt::SortOrder order) {
  if (!albums) return;
  // fillAndConnect fills the view from the list, stores the connections the lambda makes in
  // m_connections, and reports whether this is a repeated setup. A repeat forces the sort below
  // even when the key and order are unchanged.
  const bool repeated = viewsetup::fillAndConnect(
      *albums, m_view, &OrvViewPhotoOnlineAlbum::setOrvPhotoOnlineAlbum, m_connections,
      [this, albums] {
        return viewsetup::Connections{
            connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumAdded, this,
                    &OrvPhotoOnlineAlbumsSort::addPhotoOnlineAlbum),
            connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumUpdated, this,
                    &OrvPhotoOnlineAlbumsSort::updatePhotoOnlineAlbum),
            connect(albums, &OrvPhotoOnlineAlbums::photoOnlineAlbumDeleted, this,
                    &OrvPhotoOnlineAlbumsSort::deletePhotoOnlineAlbum)};
      });
  // Sorted after unlocking: resetModel reaches the host's slots, which may
  // read the collection.
  sortBy(type, order, repeated);
}

// The key is the album's database id; an entry without an album has no key.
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
  // Albums read selected entries with true here, where the photo view passes false.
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
  // The index is passed on as received: it is the album's place in the list, not in this view.
  emit photoOnlineAlbumAdded(index, album);
}

void OrvPhotoOnlineAlbumsSort::updatePhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album) {
  // The entry is found by database id; a null album skips the view but the signal still goes out.
  if (album) m_view.updated(album->m_dbOnlineAlbumInfo.id);
  setNeedUpdate();
  emit photoOnlineAlbumUpdated(index, album);
}

void OrvPhotoOnlineAlbumsSort::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  // Removes the first entry with the album's id; the deleted signal is sent even when none
  // matched.
  if (album) m_view.removeFirstWithKey(album->m_dbOnlineAlbumInfo.id);
  setNeedUpdate();
  emit photoOnlineAlbumDeleted(album);
}

void OrvPhotoOnlineAlbumsSort::sortBy(OnlineAlbumsSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  // The host is told to reset only when the view's sortBy reports a change.
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoOnlineAlbumsSort::saveMemory() {
  // The view picks the entries to trim from the cache and check counts; for each one the callback
  // lets the album drop its own caches.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoOnlineAlbum* entry) {
    if (OrvPhotoOnlineAlbum* album = entry->getOrvPhotoOnlineAlbum()) album->saveMemory();
  });
}

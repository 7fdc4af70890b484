/*
 * Holds a sortable view over play lists that are owned elsewhere, with each entry wrapping one
 * play list pointer. Its add, update and delete slots follow the owning collection's signals, keep
 * the view in order and pass the signals on. The Keys table pairs each sort key number with how
 * two play lists compare under it. sortBy re-sorts through m_view and emits resetModel only when
 * m_view.sortBy returns true.
 */
#include "OrvVideoPlaylistsSort.h"

#include <QMutexLocker>

#include "core/SortKeys.h"

namespace {

// A sort key that reads Field from a play list's database record.
template <auto Field>
constexpr auto playlist = sortkeys::field<&OrvVideoPlaylist::m_dbPlaylistInfo, Field>;

struct Keys {
  using Entry = OrvViewVideoPlaylist;
  static OrvVideoPlaylist* itemOf(const Entry& entry) { return entry.getOrvPhotoAlbum(); }
  static constexpr sortkeys::Key<OrvVideoPlaylist> table[] = {
      {1, sortkeys::byText<playlist<&DBVideoPlayListInfo::name>>},
      {2, sortkeys::byValue<playlist<&DBVideoPlayListInfo::createTime>>},
      // The totals' difference cut to 32 bits: totals over 24 days apart wrap.
      {5, sortkeys::byIntDifference<&OrvVideoPlaylist::getDuration>},
      {7, sortkeys::byValue<&OrvVideoPlaylist::getPhotoFilesCount>},
  };
};

}  // namespace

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
  // Any order other than Qt::DescendingOrder sorts ascending.
  return sortkeys::less<Keys>(a, b, key, order != Qt::DescendingOrder);
}

OrvVideoPlaylistsSort::Less OrvVideoPlaylistsSort::lessFor(int key, Qt::SortOrder order) {
  return sortkeys::comparatorOrEqual<Keys>(key, order != Qt::DescendingOrder);
}

// Returns false for an entry with no play list, leaving *id as it was.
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
  // Key 0 keeps arrival order; any other key inserts the entry at its place under the current key
  // and order, holding m_listLock.
  if (m_sortKey == 0) {
    m_view.append(entry);
  } else {
    QMutexLocker locker(&m_listLock);
    m_view.insertSorted(entry, m_view.byEntry(lessFor(m_sortKey, m_sortOrder)));
  }
  setNeedUpdate();
  // Passes on the index it received from the owning collection, not the entry's position in this
  // view.
  emit photoAlbumAdded(index, playlist);
}

void OrvVideoPlaylistsSort::updatePhotoAlbum(int index, OrvVideoPlaylist* playlist) {
  // Play lists absent from this view are ignored, and no signal goes out.
  if (!playlist || m_view.indexOfKey(playlist->m_dbPlaylistInfo.id) < 0) return;
  setNeedUpdate();
  emit photoAlbumUpdated(index, playlist);
}

void OrvVideoPlaylistsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist) {
  // Only the first entry with that id is removed; nothing is emitted when none matched.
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
  // Entries handed to the callback have their play list asked to save memory; entries with no play
  // list are passed over.
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewVideoPlaylist* entry) {
    if (OrvVideoPlaylist* playlist = entry->getOrvPhotoAlbum()) playlist->saveMemory();
  });
}

/*
 * Keeps one list that mixes videos and play lists, each wrapped in an OrvViewVideoObj whose IsFile
 * flag tells which it holds. Entries are appended, or placed by the numbered sort keys, under
 * m_listLock, and listeners hear of changes through photoFileAdded, photoFileUpdated,
 * photoFileDeleted and resetModel. Each entry is found by a 64-bit key built from its kind and its
 * database id, so a video and a play list with the same id stay apart.
 */
#include "OrvVideoObjsSort.h"

#include "core/SortKeys.h"

namespace {

using sortkeys::field;

// Play lists go before videos (ascending); two of a kind compare by
// VideoLess or PlaylistLess.
template <sortkeys::ItemLess<OrvVideoFile> VideoLess,
          sortkeys::ItemLess<OrvVideoPlaylist> PlaylistLess>
bool playlistsThenVideos(const OrvViewVideoObj& a, const OrvViewVideoObj& b) {
  // For entries of different kinds, a is less exactly when it is the play list.
  if (a.IsFile() != b.IsFile()) return !a.IsFile();
  if (a.IsFile()) return sortkeys::itemsLess(a.getOrvPhotoFile(), b.getOrvPhotoFile(), VideoLess);
  return sortkeys::itemsLess(a.getOrvPhotoPlaylist(), b.getOrvPhotoPlaylist(), PlaylistLess);
}

struct Keys {
  using Entry = OrvViewVideoObj;
  // The entry is the item: it holds a video or a play list.
  static const OrvViewVideoObj* itemOf(const Entry& entry) { return &entry; }
  // Only keys 1 and 11 have rows; under 11 play lists compare with sortkeys::same, so the format
  // column orders the videos alone.
  static constexpr sortkeys::Key<const OrvViewVideoObj> table[] = {
      {1, playlistsThenVideos<
              sortkeys::byText<field<&OrvVideoFile::m_dbVideoInfo, &DBVideoInfo::name>>,
              sortkeys::byText<
                  field<&OrvVideoPlaylist::m_dbPlaylistInfo, &DBVideoPlayListInfo::name>>>},
      {11, playlistsThenVideos<
               sortkeys::byText<field<&OrvVideoFile::m_dbVideoInfo, &DBVideoInfo::format>>,
               sortkeys::same<OrvVideoPlaylist>>},
  };
};

}  // namespace

#include <QMutexLocker>

// The parent argument is not used; all three pointer types are registered so they can travel
// through queued signal connections.
OrvVideoObjsSort::OrvVideoObjsSort(QObject*, int userData)
  : QObject(nullptr), m_userData(userData) {
  qRegisterMetaType<OrvViewVideoObj*>("OrvViewVideoObj*");
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoObjsSort::~OrvVideoObjsSort() { clearPhotoFiles(); }

OrvVideoObjsSort& OrvVideoObjsSort::operator=(OrvVideoObjsSort& other) {
  if (this == &other) return *this;
  clearPhotoFiles();
  // A video entry always holds its video, a play-list entry its play list.
  const QVector<OrvVideoFile*> files = other.m_view.itemsOf(&OrvViewVideoObj::getOrvPhotoFile);
  const QVector<OrvVideoPlaylist*> playlists =
      other.m_view.itemsOf(&OrvViewVideoObj::getOrvPhotoPlaylist);
  // A null video at position i marks a play-list entry; both kinds are re-added through the add
  // methods, so this object's sort key places them.
  for (int i = 0; i < files.size(); ++i) {
    if (files.at(i))
      addPhotoFile(-1, files.at(i));
    else
      addPhotoAlbum(-1, playlists.at(i));
  }
  return *this;
}

bool OrvVideoObjsSort::MyLessThan(const OrvViewVideoObj* a, const OrvViewVideoObj* b, int key,
                                  Qt::SortOrder order) {
  return sortkeys::less<Keys>(a, b, key, order != Qt::DescendingOrder);
}

OrvVideoObjsSort::Less OrvVideoObjsSort::lessFor(int key, Qt::SortOrder order) {
  return sortkeys::comparatorOrEqual<Keys>(key, order != Qt::DescendingOrder);
}

// The kind goes in bit 32 and the id in the low 32 bits: video 5 gives 4294967301 and play list 5
// gives 5. Casting to quint32 keeps a negative id from spilling into the kind bit, so id -1
// becomes 4294967295.
qint64 OrvVideoObjsSort::key(bool isFile, int id) { return (qint64(isFile) << 32) | quint32(id); }

// Fails for an entry that lacks the item its kind calls for.
bool OrvVideoObjsSort::keyOf(const OrvViewVideoObj& entry, qint64* found) {
  if (entry.IsFile() && entry.getOrvPhotoFile()) {
    *found = key(true, entry.getOrvPhotoFile()->m_dbVideoInfo.id);
    return true;
  }
  if (!entry.IsFile() && entry.getOrvPhotoPlaylist()) {
    *found = key(false, entry.getOrvPhotoPlaylist()->m_dbPlaylistInfo.id);
    return true;
  }
  return false;
}

// Returns the view entry itself, not the video it wraps.
OrvViewVideoObj* OrvVideoObjsSort::getOrvPhotoFile(int index) { return getOrvViewPhotoFile(index); }

OrvViewVideoObj* OrvVideoObjsSort::getNextSelectedPhotoFile() { return m_view.nextSelected(); }

void* OrvVideoObjsSort::getSelectedObject(int n) { return m_view.selectedEntry(n, true); }

// No filter applies here; with no sort key the entry goes at the end, so the add methods ignore
// their index argument.
void OrvVideoObjsSort::addEntry(OrvViewVideoObj* entry) {
  {
    QMutexLocker locker(&m_listLock);
    if (m_sortKey == 0) {
      m_view.append(entry);
    } else {
      m_view.insertSorted(entry, m_view.byEntry(lessFor(m_sortKey, m_sortOrder)));
    }
  }
  setNeedUpdate();
  emit photoFileAdded(entry);
}

void OrvVideoObjsSort::addPhotoFile(int, OrvVideoFile* file) {
  if (!file) return;
  auto* entry = new OrvViewVideoObj(true);
  entry->setOrvPhotoFile(file);
  addEntry(entry);
}

void OrvVideoObjsSort::addPhotoAlbum(int, OrvVideoPlaylist* playlist) {
  if (!playlist) return;
  auto* entry = new OrvViewVideoObj(false);
  entry->setOrvPhotoFile(playlist);
  addEntry(entry);
}

// Emits the view entry found by the video's key, not the video.
void OrvVideoObjsSort::updatePhotoFile(int, OrvVideoFile* file) {
  const int index = file ? m_view.indexOfKey(key(true, file->m_dbVideoInfo.id)) : -1;
  if (index < 0) return;
  setNeedUpdate();
  emit photoFileUpdated(m_view.peek(index));
}

void OrvVideoObjsSort::updatePhotoAlbum(int, OrvVideoPlaylist* playlist) {
  const int index = playlist ? m_view.indexOfKey(key(false, playlist->m_dbPlaylistInfo.id)) : -1;
  if (index < 0) return;
  setNeedUpdate();
  emit photoFileUpdated(m_view.peek(index));
}

// Callers compute the id because videos and play lists keep it in different rows; a null item
// removes nothing.
template <class Item>
void OrvVideoObjsSort::deleteAll(bool isFile, Item* item, int id) {
  if (!item) return;
  QMutexLocker locker(&m_listLock);
  m_view.removeAllWithKey(key(isFile, id), [this] { emit photoFileDeleted(); });
}

void OrvVideoObjsSort::deletePhotoFile(OrvVideoFile* file) {
  deleteAll(true, file, file ? file->m_dbVideoInfo.id : 0);
}

void OrvVideoObjsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist) {
  deleteAll(false, playlist, playlist ? playlist->m_dbPlaylistInfo.id : 0);
}

void OrvVideoObjsSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  QMutexLocker locker(&m_listLock);
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvVideoObjsSort::sortBy(int key, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortKey, m_sortOrder, key, order, force, Forced::OnlyResets,
                    lessFor(key, order), &m_listLock))
    emit resetModel();
}

void OrvVideoObjsSort::clearPhotoFiles() {
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
}

// Each entry passed in frees memory in whichever item it holds.
void OrvVideoObjsSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewVideoObj* entry) {
    if (entry->getOrvPhotoFile())
      entry->getOrvPhotoFile()->saveMemory();
    else if (entry->getOrvPhotoPlaylist())
      entry->getOrvPhotoPlaylist()->saveMemory();
  });
}

/*
 * Keeps the collection of video play lists in memory and in step with the play list table.
 * loadRows reads rows into temporary play lists, and each one loads its own members. addPhotoAlbum
 * then lists a heap copy of it and emits photoAlbumAdded with its index. The ToDB, trash, restore
 * and empty methods change the database first and only then list, update or unlist the in-memory
 * copy, signalling each step. The list is guarded by the mutex of m_items, and lockBuffer and
 * unlockBuffer let a caller hold that mutex across several reads.
 */
#include "OrvVideoPlaylists.h"

#include <QMutexLocker>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"
#include "core/ModelThumbnails.h"

namespace {

using Columns = schema::VideoPlayList;

// Null when there is no database service or the service has no play list mapping table; otherwise
// the play list table.
VideoPlayListDB* listTable() {
  DatabaseService* service = getDatabaseService();
  return service && service->getVideoPlayListMappingDB() ? service->getVideoPlayListDB() : nullptr;
}

// fIsDeleted counts as set for any non-zero column value.
DBVideoPlayListInfo rowFrom(const modelsql::Row& row) {
  DBVideoPlayListInfo info;
  info.id = row.value(Columns::id).toInt();
  info.name = row.value(Columns::name).toString();
  info.description = row.value(Columns::description).toString();
  info.createTime = row.value(Columns::createTime).toDateTime();
  info.thumbnail = row.value(Columns::thumbnail).toByteArray();
  info.albumGUID = row.value(Columns::albumGUID).toString();
  info.modifyTime = row.value(Columns::modifyTime).toDateTime();
  info.fIsDeleted = row.value(Columns::fIsDeleted).toInt() != 0;
  info.rating = row.value(Columns::rating).toInt();
  return info;
}

}  // namespace

OrvVideoPlaylists::OrvVideoPlaylists(OrvVideoFiles* videos, QObject* parent)
  : QObject(parent), m_videos(videos) {
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoPlaylists::~OrvVideoPlaylists() { clearPhotoAlbums(); }

void OrvVideoPlaylists::clearPhotoAlbums() { m_items.lockedClear(); }

int OrvVideoPlaylists::photoAlbumsCount() { return m_items.lockedCount(); }

OrvVideoPlaylist* OrvVideoPlaylists::getAlbum(int n) { return m_items.lockedAt(n); }

OrvVideoPlaylist* OrvVideoPlaylists::findPhotoAlbumByID(int id) { return m_items.lockedWithId(id); }

// Must be paired with unlockBuffer; while it is held, other locked reads of the list wait.
void OrvVideoPlaylists::lockBuffer() { m_items.mutex().lock(); }

void OrvVideoPlaylists::unlockBuffer() { m_items.mutex().unlock(); }

void OrvVideoPlaylists::copyBuffer(QVector<OrvVideoPlaylist*>& out) { m_items.copyTo(out); }

int OrvVideoPlaylists::_addPhotoAlbum(OrvVideoPlaylist* playlist) {
  return m_items.append(playlist);
}

int OrvVideoPlaylists::_updatePhotoAlbum(OrvVideoPlaylist* playlist) {
  return m_items.lockedAssign(*playlist);
}

bool OrvVideoPlaylists::_deletePhotoAlbum(OrvVideoPlaylist* playlist) {
  OrvVideoPlaylist* stored = m_items.lockedUnlist(playlist->m_dbPlaylistInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes: without its member view,
  // cover and connections, so that deleted play lists neither hold memory
  // nor slow down every later video change.
  stored->letGoOfMembers();
  return true;
}

bool OrvVideoPlaylists::addPhotoAlbum(OrvVideoPlaylist* playlist) {
  // Held across the copy, the append and the signal, so no other locked change moves the list
  // between them.
  QMutexLocker locker(&m_items.mutex());
  // The list stores its own copy and the caller keeps playlist, which may be a stack object as in
  // loadRows. A failed allocation returns false and lists nothing.
  auto* copy = new (std::nothrow) OrvVideoPlaylist(m_videos);
  if (!copy) return false;
  *copy = *playlist;
  const int index = _addPhotoAlbum(copy);
  emit photoAlbumAdded(index, copy);
  return true;
}

bool OrvVideoPlaylists::updatePhotoAlbum(OrvVideoPlaylist* playlist) {
  const int index = _updatePhotoAlbum(playlist);
  // A negative index means no listed entry took the values, so no signal goes out; the result is
  // true either way.
  if (index >= 0) emit photoAlbumUpdated(index, getAlbum(index));
  return true;
}

bool OrvVideoPlaylists::deletePhotoAlbum(OrvVideoPlaylist* playlist) {
  // The signal carries the caller's pointer, not the unlisted stored copy, and goes out only when
  // an entry with that id was listed.
  if (_deletePhotoAlbum(playlist)) emit photoAlbumDeleted(playlist);
  return true;
}

void OrvVideoPlaylists::loadRows(const char* where, bool skipKnownIds) {
  VideoPlayListDB* table = listTable();
  if (!table) return;
  bool whole = false;
  const QVector<modelsql::Row> found = modelsql::rows(
      table, modelsql::forTable(table, schema::selectRows<Columns>(where)), {}, &whole);
  // whole comes back false when not every row could be read, which marks the collection as read in
  // part.
  if (!whole) m_readInPart = true;
  for (const modelsql::Row& row : found) {
    // With skipKnownIds set, a row whose id is already listed is passed over, so calling
    // loadTrashCan again adds only rows not yet listed.
    if (skipKnownIds && findPhotoAlbumByID(row.value(Columns::id).toInt())) continue;
    OrvVideoPlaylist playlist(m_videos);
    playlist.m_dbPlaylistInfo = rowFrom(row);
    playlist.loadAlbumInfoFromDatabase(m_videos);
    if (playlist.isReadInPart()) m_readInPart = true;
    addPhotoAlbum(&playlist);
  }
}

void OrvVideoPlaylists::loadAlbumsFromDatabase() {
  // m_loaded is set only once a table was there, so a call made before the database service is up
  // does nothing and a later call still reads.
  if (m_loaded || !listTable()) return;
  loadRows("where fIsDeleted=0 ", false);
  m_loaded = true;
}

void OrvVideoPlaylists::loadTrashCan() { loadRows("where fIsDeleted=1 ", true); }

bool OrvVideoPlaylists::addPhotoAlbumToDB(OrvVideoPlaylist* playlist) {
  // A null play list counts as success with nothing written.
  if (!playlist) return true;
  // A play list whose rows did not all reach the tables is neither listed
  // nor reported as added.
  if (!playlist->saveNew()) return false;
  addPhotoAlbum(playlist);
  return true;
}

bool OrvVideoPlaylists::updatePhotoAlbumToDB(OrvVideoPlaylist* playlist,
                                             QVPlaylistUpdateFlag mask) {
  if (!playlist) return true;
  // The listed copy is updated even when saving fails; the caller learns of the failure only from
  // the result.
  const bool saved = playlist->saveChanges(playlist, mask);
  updatePhotoAlbum(playlist);
  return saved;
}

bool OrvVideoPlaylists::sendPhotoAlbumToTrashcan(OrvVideoPlaylist* playlist) {
  const bool ok = playlist && collcore::trashRow(listTable(), playlist->m_dbPlaylistInfo.id);
  if (ok) deletePhotoAlbum(playlist);
  return ok;
}

bool OrvVideoPlaylists::RestorePhotoAlbumFromTrashcan(OrvVideoPlaylist* playlist) {
  const bool ok = playlist && collcore::restoreRow(listTable(), playlist->m_dbPlaylistInfo.id);
  if (ok) {
    deletePhotoAlbum(playlist);
    // Only the caller's object gets the flag cleared; the listed copy has just been unlisted.
    playlist->m_dbPlaylistInfo.fIsDeleted = false;
  }
  return ok;
}

bool OrvVideoPlaylists::EmptyPhotoAlbum(OrvVideoPlaylist* playlist, bool deleted) {
  if (!playlist || !collcore::eraseRow(listTable(), playlist->m_dbPlaylistInfo.id, deleted))
    return false;
  // Has to come before deletePhotoAlbum, because once unlisted the stored copy can no longer be
  // found by its id.
  if (OrvVideoPlaylist* stored = findPhotoAlbumByID(playlist->m_dbPlaylistInfo.id))
    stored->clearPhotoAlbumToDatabase();
  deletePhotoAlbum(playlist);
  return true;
}

void OrvVideoPlaylists::SetPlaylistBackground(QImage& background) {
  modelthumbs::playlistBackground() = background;
}

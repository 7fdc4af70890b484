#include "OrvVideoPlaylists.h"

#include <QMutexLocker>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "core/ModelThumbnails.h"

namespace {

VideoPlayListDB* listTable()
{
  DatabaseService* service = getDatabaseService();
  return service && service->getVideoPlayListMappingDB() ? service->getVideoPlayListDB() : nullptr;
}

DBVideoPlayListInfo rowFrom(const modelsql::Row& row)
{
  DBVideoPlayListInfo info;
  info.id = row.value(0).toInt();
  info.name = row.value(1).toString();
  info.description = row.value(2).toString();
  info.createTime = row.value(3).toDateTime();
  info.thumbnail = row.value(4).toByteArray();
  info.albumGUID = row.value(5).toString();
  info.modifyTime = row.value(6).toDateTime();
  info.fIsDeleted = row.value(7).toInt() != 0;
  info.rating = row.value(8).toInt();
  return info;
}

} // namespace

OrvVideoPlaylists::OrvVideoPlaylists(OrvVideoFiles* videos, QObject* parent)
  : QObject(parent),
    m_videos(videos)
{
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoPlaylists::~OrvVideoPlaylists()
{
  clearPhotoAlbums();
}

void OrvVideoPlaylists::clearPhotoAlbums()
{
  QMutexLocker locker(&m_lock);
  qDeleteAll(m_playlists);
  m_playlists.clear();
  qDeleteAll(m_removed);
  m_removed.clear();
}

int OrvVideoPlaylists::photoAlbumsCount()
{
  QMutexLocker locker(&m_lock);
  return m_playlists.size();
}

OrvVideoPlaylist* OrvVideoPlaylists::getAlbum(int n)
{
  QMutexLocker locker(&m_lock);
  return n >= 0 && n < m_playlists.size() ? m_playlists.at(n) : nullptr;
}

OrvVideoPlaylist* OrvVideoPlaylists::findPhotoAlbumByID(int id)
{
  for (int i = 0; i < photoAlbumsCount(); ++i) {
    OrvVideoPlaylist* playlist = getAlbum(i);
    if (playlist && playlist->m_dbPlaylistInfo.id == id)
      return playlist;
  }
  return nullptr;
}

void OrvVideoPlaylists::lockBuffer()
{
  m_lock.lock();
}

void OrvVideoPlaylists::unlockBuffer()
{
  m_lock.unlock();
}

void OrvVideoPlaylists::copyBuffer(QVector<OrvVideoPlaylist*>& out)
{
  out = m_playlists;
}

int OrvVideoPlaylists::_addPhotoAlbum(OrvVideoPlaylist* playlist)
{
  m_playlists.append(playlist);
  return m_playlists.size() - 1;
}

int OrvVideoPlaylists::_updatePhotoAlbum(OrvVideoPlaylist* playlist)
{
  for (int i = 0; i < photoAlbumsCount(); ++i) {
    OrvVideoPlaylist* stored = getAlbum(i);
    if (stored && stored->m_dbPlaylistInfo.id == playlist->m_dbPlaylistInfo.id) {
      QMutexLocker locker(&m_lock);
      *stored = *playlist;
      return i;
    }
  }
  return -1;
}

bool OrvVideoPlaylists::_deletePhotoAlbum(OrvVideoPlaylist* playlist)
{
  for (int i = 0; i < photoAlbumsCount(); ++i) {
    OrvVideoPlaylist* stored = getAlbum(i);
    if (stored && stored->m_dbPlaylistInfo.id == playlist->m_dbPlaylistInfo.id) {
      QMutexLocker locker(&m_lock);
      const int index = m_playlists.indexOf(stored);
      if (index < 0)
        return false;
      m_playlists.remove(index);
      m_removed.append(stored);
      return true;
    }
  }
  return false;
}

bool OrvVideoPlaylists::addPhotoAlbum(OrvVideoPlaylist* playlist)
{
  QMutexLocker locker(&m_lock);
  auto* copy = new (std::nothrow) OrvVideoPlaylist(m_videos);
  if (!copy)
    return false;
  *copy = *playlist;
  const int index = _addPhotoAlbum(copy);
  emit photoAlbumAdded(index, copy);
  return true;
}

bool OrvVideoPlaylists::updatePhotoAlbum(OrvVideoPlaylist* playlist)
{
  const int index = _updatePhotoAlbum(playlist);
  if (index >= 0)
    emit photoAlbumUpdated(index, getAlbum(index));
  return true;
}

bool OrvVideoPlaylists::deletePhotoAlbum(OrvVideoPlaylist* playlist)
{
  if (_deletePhotoAlbum(playlist))
    emit photoAlbumDeleted(playlist);
  return true;
}

void OrvVideoPlaylists::loadRows(const char* sql, bool skipKnownIds)
{
  VideoPlayListDB* table = listTable();
  if (!table)
    return;
  for (const modelsql::Row& row : modelsql::rows(table, modelsql::forTable(table, sql))) {
    if (skipKnownIds && findPhotoAlbumByID(row.value(0).toInt()))
      continue;
    OrvVideoPlaylist playlist(m_videos);
    playlist.m_dbPlaylistInfo = rowFrom(row);
    playlist.loadAlbumInfoFromDatabase(m_videos);
    addPhotoAlbum(&playlist);
  }
}

void OrvVideoPlaylists::loadAlbumsFromDatabase()
{
  if (m_loaded || !listTable())
    return;
  loadRows("select * from %1 where fIsDeleted=0 ", false);
  m_loaded = true;
}

void OrvVideoPlaylists::loadTrashCan()
{
  loadRows("select * from %1 where fIsDeleted=1 ", true);
}

bool OrvVideoPlaylists::addPhotoAlbumToDB(OrvVideoPlaylist* playlist)
{
  if (playlist) {
    playlist->saveNewAlbumToDatabase();
    addPhotoAlbum(playlist);
  }
  return true;
}

bool OrvVideoPlaylists::updatePhotoAlbumToDB(OrvVideoPlaylist* playlist, QVPlaylistUpdateFlag mask)
{
  if (!playlist)
    return true;
  playlist->updatePhotoAlbumToDatabase(playlist, mask);
  return updatePhotoAlbum(playlist);
}

bool OrvVideoPlaylists::sendPhotoAlbumToTrashcan(OrvVideoPlaylist* playlist)
{
  VideoPlayListDB* table = listTable();
  if (!table || !playlist)
    return false;
  const bool ok = modelsql::exec(
      table, modelsql::forTable(table, "update %1 set fIsDeleted=1 where id=%2")
                 .arg(playlist->m_dbPlaylistInfo.id));
  if (ok)
    deletePhotoAlbum(playlist);
  return ok;
}

bool OrvVideoPlaylists::RestorePhotoAlbumFromTrashcan(OrvVideoPlaylist* playlist)
{
  VideoPlayListDB* table = listTable();
  if (!table || !playlist)
    return false;
  const bool ok = modelsql::exec(
      table, modelsql::forTable(table, "update %1 set fIsDeleted=0 where fIsDeleted=1 and id=%2")
                 .arg(playlist->m_dbPlaylistInfo.id));
  if (ok) {
    deletePhotoAlbum(playlist);
    playlist->m_dbPlaylistInfo.fIsDeleted = false;
  }
  return ok;
}

bool OrvVideoPlaylists::EmptyPhotoAlbum(OrvVideoPlaylist* playlist, bool deleted)
{
  VideoPlayListDB* table = listTable();
  if (!table || !playlist)
    return false;
  const bool ok = modelsql::exec(
      table, modelsql::forTable(table, "delete from %1 where fIsDeleted=%2 and id=%3")
                 .arg(deleted ? 1 : 0)
                 .arg(playlist->m_dbPlaylistInfo.id));
  if (!ok)
    return false;
  if (OrvVideoPlaylist* stored = findPhotoAlbumByID(playlist->m_dbPlaylistInfo.id))
    stored->clearPhotoAlbumToDatabase();
  deletePhotoAlbum(playlist);
  return true;
}

void OrvVideoPlaylists::SetPlaylistBackground(QImage& background)
{
  modelthumbs::playlistBackground() = background;
}

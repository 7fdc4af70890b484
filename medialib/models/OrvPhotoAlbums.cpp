#include "OrvPhotoAlbums.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "DatabaseService.h"
#include "core/ModelSql.h"

namespace {

struct AlbumTables {
  AlbumInfoDB* info = nullptr;
  AlbumFileListDB* members = nullptr;

  bool fetch()
  {
    DatabaseService* service = getDatabaseService();
    if (!service)
      return false;
    info = service->getAlbumInfoDB();
    members = service->getAlbumFileListDB();
    return info && members;
  }
};

DBAlbumInfo rowFromQuery(const QSqlQuery& query)
{
  DBAlbumInfo row;
  row.id = query.value(0).toInt();
  row.name = query.value(1).toString();
  row.description = query.value(2).toString();
  row.createTime = query.value(3).toDateTime();
  row.thumbnail = query.value(4).toByteArray();
  row.albumGUID = query.value(5).toString();
  row.modifyTime = query.value(6).toDateTime();
  row.fIsDeleted = query.value(7).toBool();
  row.albumRating = query.value(8).toInt();
  row.category = query.value(9).toString();
  row.ssDuration = query.value(10).toInt();
  row.ssColor = query.value(11).toInt();
  row.ssTransition = query.value(12).toInt();
  row.ssFIsMusicOn = query.value(13).toBool();
  row.ssMusicCount = query.value(14).toInt();
  row.ssMusicFullPathList = query.value(15).toString();
  row.ssFIsRepeated = query.value(16).toBool();
  row.ssFIsShuffled = query.value(17).toBool();
  return row;
}

} // namespace

OrvPhotoAlbums::OrvPhotoAlbums(OrvPhotoFiles* photoFiles, QObject* parent)
  : QObject(parent),
    m_photoFiles(photoFiles)
{
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoAlbums::~OrvPhotoAlbums()
{
  clearPhotoAlbums();
}

void OrvPhotoAlbums::clearPhotoAlbums()
{
  QMutexLocker locker(&m_lock);
  qDeleteAll(m_albums);
  m_albums.clear();
  qDeleteAll(m_removed);
  m_removed.clear();
}

int OrvPhotoAlbums::photoAlbumsCount()
{
  QMutexLocker locker(&m_lock);
  return m_albums.size();
}

OrvPhotoAlbum* OrvPhotoAlbums::getAlbum(int n)
{
  QMutexLocker locker(&m_lock);
  return n >= 0 && n < m_albums.size() ? m_albums.at(n) : nullptr;
}

void OrvPhotoAlbums::lockBuffer()
{
  m_lock.lock();
}

void OrvPhotoAlbums::unlockBuffer()
{
  m_lock.unlock();
}

void OrvPhotoAlbums::copyBuffer(QVector<OrvPhotoAlbum*>& out)
{
  out = m_albums;
}

int OrvPhotoAlbums::_addPhotoAlbum(OrvPhotoAlbum* album)
{
  m_albums.append(album);
  return m_albums.size() - 1;
}

int OrvPhotoAlbums::_updatePhotoAlbum(OrvPhotoAlbum* album)
{
  for (int i = 0; i < photoAlbumsCount(); ++i) {
    OrvPhotoAlbum* stored = getAlbum(i);
    if (stored && stored->m_dbAlbumInfo.id == album->m_dbAlbumInfo.id) {
      QMutexLocker locker(&m_lock);
      *stored = *album;
      return i;
    }
  }
  return -1;
}

bool OrvPhotoAlbums::_deletePhotoAlbum(OrvPhotoAlbum* album)
{
  for (int i = 0; i < photoAlbumsCount(); ++i) {
    OrvPhotoAlbum* stored = getAlbum(i);
    if (stored && stored->m_dbAlbumInfo.id == album->m_dbAlbumInfo.id) {
      QMutexLocker locker(&m_lock);
      const int index = m_albums.indexOf(stored);
      if (index < 0)
        return false;
      m_albums.remove(index);
      m_removed.append(stored);
      return true;
    }
  }
  return false;
}

bool OrvPhotoAlbums::addPhotoAlbum(OrvPhotoAlbum* album)
{
  QMutexLocker locker(&m_lock);
  auto* copy = new (std::nothrow) OrvPhotoAlbum(m_photoFiles);
  if (!copy)
    return false;
  *copy = *album;
  if (QCoreApplication* app = QCoreApplication::instance())
    copy->moveToThread(app->thread());
  const int index = _addPhotoAlbum(copy);
  emit photoAlbumAdded(index, copy);
  return true;
}

bool OrvPhotoAlbums::updatePhotoAlbum(OrvPhotoAlbum* album)
{
  const int index = _updatePhotoAlbum(album);
  emit photoAlbumUpdated(index, getAlbum(index));
  return true;
}

bool OrvPhotoAlbums::deletePhotoAlbum(OrvPhotoAlbum* album)
{
  _deletePhotoAlbum(album);
  emit photoAlbumDeleted(album);
  return true;
}

bool OrvPhotoAlbums::loadRows(const char* sql, CIsLoadCancled* cancel, bool noRepair)
{
  AlbumTables tables;
  if (!tables.fetch())
    return false;
  // The rows are read to the end first: an unfinished read on the AlbumInfo
  // connection would keep the member repairs (another connection to the
  // same file) from being written.
  QVector<DBAlbumInfo> found;
  {
    QSqlQuery rows = modelsql::run(tables.info, modelsql::forTable(tables.info, sql));
    while (rows.next())
      found << rowFromQuery(rows);
  }
  for (const DBAlbumInfo& row : found) {
    OrvPhotoAlbum album(m_photoFiles);
    album.m_dbAlbumInfo = row;
    album.loadAlbumInfoFromDatabase(m_photoFiles, noRepair, nullptr);
    if (album.getPhotoFilesCount() == 0)
      continue;
    addPhotoAlbum(&album);
    if (cancel && cancel->isLoadCanceled())
      break;
  }
  return true;
}

void OrvPhotoAlbums::loadAlbumsFromDatabase(CIsLoadCancled* cancel)
{
  if (m_loaded)
    return;
  if (loadRows("select * from %1 where fIsDeleted=0 ", cancel, cancel != nullptr))
    m_loaded = true;
}

void OrvPhotoAlbums::loadDeletedAlbumsFromDatabase()
{
  loadRows("select * from %1 where fIsDeleted=1 ", nullptr, true);
}

bool OrvPhotoAlbums::addPhotoAlbumToDB(OrvPhotoAlbum* album)
{
  if (!album)
    return true;
  album->saveNewAlbumToDatabase();
  AlbumTables tables;
  if (!tables.fetch())
    return false;
  QSqlQuery found = modelsql::run(
      tables.info, modelsql::forTable(tables.info, "select id from %1 where albumGUID=? "),
      {album->m_dbAlbumInfo.albumGUID});
  if (found.next())
    album->m_dbAlbumInfo.id = found.value(0).toInt();
  addPhotoAlbum(album);
  return true;
}

bool OrvPhotoAlbums::updatePhotoAlbumToDB(OrvPhotoAlbum* album, QAlbumUpdateFlag flags)
{
  if (album)
    album->updatePhotoAlbumToDatabase(album, flags);
  return album ? updatePhotoAlbum(album) : false;
}

bool OrvPhotoAlbums::setDeletedFlag(OrvPhotoAlbum* album, bool deleted)
{
  AlbumTables tables;
  if (!album || !tables.fetch())
    return false;
  const bool ok = modelsql::exec(
      tables.info, modelsql::forTable(tables.info, "update %1 set fIsDeleted=%2 where id=%3")
                       .arg(deleted ? QStringLiteral("1") : QStringLiteral("0"))
                       .arg(album->m_dbAlbumInfo.id));
  if (ok)
    deletePhotoAlbum(album);
  return ok;
}

bool OrvPhotoAlbums::sendPhotoAlbumToTrashcan(OrvPhotoAlbum* album)
{
  return setDeletedFlag(album, true);
}

bool OrvPhotoAlbums::restorePhotoAlbumToLib(OrvPhotoAlbum* album)
{
  return setDeletedFlag(album, false);
}

bool OrvPhotoAlbums::deletePhotoAlbumFromDB(OrvPhotoAlbum* album)
{
  AlbumTables tables;
  if (!album || !tables.fetch())
    return false;
  if (!modelsql::exec(tables.info, modelsql::forTable(tables.info, "delete from %1 where id=%2")
                                       .arg(album->m_dbAlbumInfo.id)))
    return false;
  QVector<int> ids;
  QSqlQuery rows = modelsql::run(
      tables.members, modelsql::forTable(tables.members, "select id from %1 where albumGUID=?"),
      {album->m_dbAlbumInfo.albumGUID});
  while (rows.next())
    ids << rows.value(0).toInt();
  for (int id : ids)
    modelsql::exec(tables.members,
                   modelsql::forTable(tables.members, "delete from %1 where id=%2").arg(id));
  deletePhotoAlbum(album);
  return true;
}

void OrvPhotoAlbums::threadOpenConnection()
{
  AlbumTables tables;
  if (!tables.fetch())
    return;
  tables.info->openConnection();
  tables.members->openConnection();
}

void OrvPhotoAlbums::threadCloseConnection()
{
  AlbumTables tables;
  if (!tables.fetch())
    return;
  tables.info->closeConnection();
  tables.members->closeConnection();
}

void OrvPhotoAlbums::beginTransaction()
{
  AlbumTables t;
  if (t.fetch())
    modelsql::beginTransaction(t.info, t.members);
}

void OrvPhotoAlbums::endTransaction()
{
  AlbumTables t;
  if (t.fetch())
    modelsql::commit(t.info, t.members);
}

void OrvPhotoAlbums::synchronousOff()
{
  AlbumTables t;
  if (t.fetch())
    modelsql::execEach(QStringLiteral("PRAGMA synchronous = 0"), t.info, t.members);
}

void OrvPhotoAlbums::synchronousOn()
{
  AlbumTables t;
  if (t.fetch())
    modelsql::execEach(QStringLiteral("PRAGMA synchronous = 2"), t.info, t.members);
}

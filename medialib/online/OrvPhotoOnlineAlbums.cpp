#include "OrvPhotoOnlineAlbums.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "DatabaseService.h"
#include "core/ModelSql.h"

namespace {

struct AlbumTables {
  OnlineAlbumInfoDB* info = nullptr;
  OnlineAlbumFileListDB* members = nullptr;

  bool fetch() {
    DatabaseService* service = getDatabaseService();
    if (!service) return false;
    info = service->getOnlineAlbumInfoDB();
    members = service->getOnlineAlbumFileListDB();
    return info && members;
  }
};

DBOnlineAlbumInfo rowFromQuery(const QSqlQuery& query) {
  DBOnlineAlbumInfo row;
  row.id = query.value(0).toInt();
  row.name = query.value(1).toString();
  row.description = query.value(2).toString();
  row.createTime = query.value(3).toDateTime();
  row.thumbnail = query.value(4).toByteArray();
  row.albumGUID = query.value(5).toString();
  row.modifyTime = query.value(6).toDateTime();
  row.fIsDeleted = query.value(7).toBool();
  row.albumRating = query.value(8).toInt();
  row.albumId = query.value(9).toString();
  row.category = query.value(10).toString();
  return row;
}

}  // namespace

OrvPhotoOnlineAlbums::OrvPhotoOnlineAlbums(OrvPhotoOnlineFiles* photoFiles, QObject* parent)
    : QObject(parent), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
}

OrvPhotoOnlineAlbums::~OrvPhotoOnlineAlbums() { clearPhotoOnlineAlbums(); }

void OrvPhotoOnlineAlbums::clearPhotoOnlineAlbums() {
  QMutexLocker locker(&m_lock);
  qDeleteAll(m_albums);
  m_albums.clear();
  qDeleteAll(m_removed);
  m_removed.clear();
}

int OrvPhotoOnlineAlbums::photoOnlineAlbumsCount() {
  QMutexLocker locker(&m_lock);
  return m_albums.size();
}

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbums::getOnlineAlbum(int n) {
  QMutexLocker locker(&m_lock);
  return n >= 0 && n < m_albums.size() ? m_albums.at(n) : nullptr;
}

void OrvPhotoOnlineAlbums::lockBuffer() { m_lock.lock(); }

void OrvPhotoOnlineAlbums::unlockBuffer() { m_lock.unlock(); }

void OrvPhotoOnlineAlbums::copyBuffer(QVector<OrvPhotoOnlineAlbum*>& out) { out = m_albums; }

int OrvPhotoOnlineAlbums::_addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  m_albums.append(album);
  return m_albums.size() - 1;
}

int OrvPhotoOnlineAlbums::_updatePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  for (int i = 0; i < photoOnlineAlbumsCount(); ++i) {
    OrvPhotoOnlineAlbum* stored = getOnlineAlbum(i);
    if (stored && stored->m_dbOnlineAlbumInfo.id == album->m_dbOnlineAlbumInfo.id) {
      QMutexLocker locker(&m_lock);
      *stored = *album;
      return i;
    }
  }
  return -1;
}

bool OrvPhotoOnlineAlbums::_deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  for (int i = 0; i < photoOnlineAlbumsCount(); ++i) {
    OrvPhotoOnlineAlbum* stored = getOnlineAlbum(i);
    if (stored && stored->m_dbOnlineAlbumInfo.id == album->m_dbOnlineAlbumInfo.id) {
      QMutexLocker locker(&m_lock);
      const int index = m_albums.indexOf(stored);
      if (index < 0) return false;
      m_albums.remove(index);
      m_removed.append(stored);
      return true;
    }
  }
  return false;
}

bool OrvPhotoOnlineAlbums::addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  QMutexLocker locker(&m_lock);
  auto* copy = new (std::nothrow) OrvPhotoOnlineAlbum(m_photoFiles);
  if (!copy) return false;
  *copy = *album;
  if (QCoreApplication* app = QCoreApplication::instance()) copy->moveToThread(app->thread());
  const int index = _addPhotoOnlineAlbum(copy);
  emit photoOnlineAlbumAdded(index, copy);
  return true;
}

bool OrvPhotoOnlineAlbums::updatePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  const int index = _updatePhotoOnlineAlbum(album);
  emit photoOnlineAlbumUpdated(index, getOnlineAlbum(index));
  return true;
}

bool OrvPhotoOnlineAlbums::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  _deletePhotoOnlineAlbum(album);
  emit photoOnlineAlbumDeleted(album);
  return true;
}

bool OrvPhotoOnlineAlbums::loadRows(const char* sql, CIsLoadCancled* cancel, bool noRepair) {
  AlbumTables tables;
  if (!tables.fetch()) return false;
  // The rows are read to the end first: an unfinished read on the OnlineAlbumInfo
  // connection would keep the member repairs (another connection to the
  // same file) from being written.
  QVector<DBOnlineAlbumInfo> found;
  {
    QSqlQuery rows = modelsql::run(tables.info, modelsql::forTable(tables.info, sql));
    while (rows.next()) found << rowFromQuery(rows);
  }
  for (const DBOnlineAlbumInfo& row : found) {
    OrvPhotoOnlineAlbum album(m_photoFiles);
    album.m_dbOnlineAlbumInfo = row;
    album.loadOnlineAlbumInfoFromDatabase(m_photoFiles, noRepair, nullptr);
    if (album.getPhotoOnlineFilesCount() == 0) continue;
    addPhotoOnlineAlbum(&album);
    if (cancel && cancel->isLoadCanceled()) break;
  }
  return true;
}

void OrvPhotoOnlineAlbums::loadOnlineAlbumsFromDatabase(CIsLoadCancled* cancel) {
  if (m_loaded) return;
  if (loadRows("select * from %1 where fIsDeleted=0 ", cancel, cancel != nullptr)) m_loaded = true;
}

void OrvPhotoOnlineAlbums::loadDeletedOnlineAlbumsFromDatabase() {
  loadRows("select * from %1 where fIsDeleted=1 ", nullptr, true);
}

bool OrvPhotoOnlineAlbums::addPhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album) {
  if (!album) return true;
  album->saveNewOnlineAlbumToDatabase();
  AlbumTables tables;
  if (!tables.fetch()) return false;
  QSqlQuery found = modelsql::run(
      tables.info, modelsql::forTable(tables.info, "select id from %1 where albumGUID=? "),
      {album->m_dbOnlineAlbumInfo.albumGUID});
  if (found.next()) album->m_dbOnlineAlbumInfo.id = found.value(0).toInt();
  addPhotoOnlineAlbum(album);
  return true;
}

bool OrvPhotoOnlineAlbums::updatePhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album,
                                                      QOnlineAlbumUpdateFlag flags) {
  if (album) album->updatePhotoOnlineAlbumToDatabase(album, flags);
  return album ? updatePhotoOnlineAlbum(album) : false;
}

bool OrvPhotoOnlineAlbums::setDeletedFlag(OrvPhotoOnlineAlbum* album, bool deleted) {
  AlbumTables tables;
  if (!album || !tables.fetch()) return false;
  const bool ok = modelsql::exec(
      tables.info, modelsql::forTable(tables.info, "update %1 set fIsDeleted=%2 where id=%3")
                       .arg(deleted ? QStringLiteral("1") : QStringLiteral("0"))
                       .arg(album->m_dbOnlineAlbumInfo.id));
  if (ok) deletePhotoOnlineAlbum(album);
  return ok;
}

bool OrvPhotoOnlineAlbums::sendPhotoOnlineAlbumToTrashcan(OrvPhotoOnlineAlbum* album) {
  return setDeletedFlag(album, true);
}

bool OrvPhotoOnlineAlbums::restorePhotoOnlineAlbumToLib(OrvPhotoOnlineAlbum* album) {
  return setDeletedFlag(album, false);
}

bool OrvPhotoOnlineAlbums::deletePhotoOnlineAlbumFromDB(OrvPhotoOnlineAlbum* album) {
  AlbumTables tables;
  if (!album || !tables.fetch()) return false;
  if (!modelsql::exec(tables.info, modelsql::forTable(tables.info, "delete from %1 where id=%2")
                                       .arg(album->m_dbOnlineAlbumInfo.id)))
    return false;
  QVector<int> ids;
  QSqlQuery rows = modelsql::run(
      tables.members, modelsql::forTable(tables.members, "select id from %1 where albumGUID=?"),
      {album->m_dbOnlineAlbumInfo.albumGUID});
  while (rows.next()) ids << rows.value(0).toInt();
  for (int id : ids)
    modelsql::exec(tables.members,
                   modelsql::forTable(tables.members, "delete from %1 where id=%2").arg(id));
  deletePhotoOnlineAlbum(album);
  return true;
}

void OrvPhotoOnlineAlbums::threadOpenConnection() {
  AlbumTables tables;
  if (!tables.fetch()) return;
  tables.info->openConnection();
  tables.members->openConnection();
}

void OrvPhotoOnlineAlbums::threadCloseConnection() {
  AlbumTables tables;
  if (!tables.fetch()) return;
  tables.info->closeConnection();
  tables.members->closeConnection();
}

void OrvPhotoOnlineAlbums::beginTransaction() {
  AlbumTables t;
  if (t.fetch()) modelsql::beginTransaction(t.info, t.members);
}

void OrvPhotoOnlineAlbums::endTransaction() {
  AlbumTables t;
  if (t.fetch()) modelsql::commit(t.info, t.members);
}

void OrvPhotoOnlineAlbums::synchronousOff() {
  AlbumTables t;
  if (t.fetch()) modelsql::execEach(QStringLiteral("PRAGMA synchronous = 0"), t.info, t.members);
}

void OrvPhotoOnlineAlbums::synchronousOn() {
  AlbumTables t;
  if (t.fetch()) modelsql::execEach(QStringLiteral("PRAGMA synchronous = 2"), t.info, t.members);
}

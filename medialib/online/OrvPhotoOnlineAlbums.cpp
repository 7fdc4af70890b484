/*
 * Keeps the in-memory list of online albums and mirrors it to the album tables. Loading reads
 * OnlineAlbumInfo rows and builds each album with its member files from the shared
 * OrvPhotoOnlineFiles. It lists a copy of every album that has at least one file. Adds, updates
 * and deletes go to the tables first and then to the list, and each list change sends an added,
 * updated or deleted signal that views such as the sort object follow. The list's mutex guards it:
 * lockBuffer and unlockBuffer let a caller hold it across several reads, and addPhotoOnlineAlbum
 * holds it while it emits.
 */
#include "OrvPhotoOnlineAlbums.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/ServiceTables.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

namespace {

using AlbumTables = collcore::AlbumTables<&DatabaseService::getOnlineAlbumInfoDB,
                                          &DatabaseService::getOnlineAlbumFileListDB>;

using Columns = schema::OnlineAlbumInfo;

// A whole row of OnlineAlbumInfo.
DBOnlineAlbumInfo rowFromQuery(const QSqlQuery& query) {
  // Shared album columns are read by the common helper; only albumId and category are specific to
  // online albums.
  DBOnlineAlbumInfo row;
  collcore::readSharedAlbumColumns<Columns>(query, row);
  row.albumId = query.value(Columns::albumId).toString();
  row.category = query.value(Columns::category).toString();
  return row;
}

}  // namespace

OrvPhotoOnlineAlbums::OrvPhotoOnlineAlbums(OrvPhotoOnlineFiles* photoFiles, QObject* parent)
  : QObject(parent), m_photoFiles(photoFiles) {
  // Registered so the album pointer can be carried by queued signals between threads.
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
}

OrvPhotoOnlineAlbums::~OrvPhotoOnlineAlbums() { clearPhotoOnlineAlbums(); }

void OrvPhotoOnlineAlbums::clearPhotoOnlineAlbums() { m_items.lockedClear(); }

int OrvPhotoOnlineAlbums::photoOnlineAlbumsCount() { return m_items.lockedCount(); }

OrvPhotoOnlineAlbum* OrvPhotoOnlineAlbums::getOnlineAlbum(int n) { return m_items.lockedAt(n); }

void OrvPhotoOnlineAlbums::lockBuffer() { m_items.mutex().lock(); }

void OrvPhotoOnlineAlbums::unlockBuffer() { m_items.mutex().unlock(); }

void OrvPhotoOnlineAlbums::copyBuffer(QVector<OrvPhotoOnlineAlbum*>& out) { m_items.copyTo(out); }

// Called with the list's mutex already held, as addPhotoOnlineAlbum does.
int OrvPhotoOnlineAlbums::_addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  return m_items.append(album);
}

int OrvPhotoOnlineAlbums::_updatePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  // Copies the given album's content onto the listed one and returns its index, which
  // updatePhotoOnlineAlbum reports.
  return m_items.lockedAssign(*album);
}

bool OrvPhotoOnlineAlbums::_deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  // Found by database id; false when no listed album has that id.
  OrvPhotoOnlineAlbum* stored = m_items.lockedUnlist(album->m_dbOnlineAlbumInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes: without its member view and
  // connections, so that deleted albums neither hold memory nor slow down
  // every later photo change.
  stored->letGoOfMembers();
  return true;
}

// Lists a new copy, never the caller's object, so callers may pass albums on the stack as loadRows
// does. The copy is moved to the application's thread, whichever thread loads, so its slots run
// there.
bool OrvPhotoOnlineAlbums::addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  QMutexLocker locker(&m_items.mutex());
  // An allocation failure returns false instead of throwing and leaves the list unchanged.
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
  // The signal carries the listed album at the returned index, not the caller's object.
  emit photoOnlineAlbumUpdated(index, getOnlineAlbum(index));
  return true;
}

bool OrvPhotoOnlineAlbums::deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) {
  _deletePhotoOnlineAlbum(album);
  // Sent even when the album was not listed, and with the caller's pointer rather than the stored
  // one.
  emit photoOnlineAlbumDeleted(album);
  return true;
}

// Returns false only when the tables cannot be fetched. A query that does not run or stops early
// still returns true but sets m_readInPart, and albums already found are still built.
bool OrvPhotoOnlineAlbums::loadRows(const char* where, CIsLoadCancled* cancel, bool noRepair) {
  AlbumTables tables;
  if (!tables.fetch()) return false;
  // The rows are read to the end first: an unfinished read on the OnlineAlbumInfo
  // connection would keep the member repairs (another connection to the
  // same file) from being written.
  QVector<DBOnlineAlbumInfo> found;
  {
    const QString sql = modelsql::forTable(tables.info, schema::selectRows<Columns>(where));
    bool ran = false;
    QSqlQuery rows = modelsql::run(tables.info, sql, {}, &ran);
    while (rows.next()) found << rowFromQuery(rows);
    if (!(ran && modelsql::readToEnd(rows, sql))) m_readInPart = true;
  }
  for (const DBOnlineAlbumInfo& row : found) {
    OrvPhotoOnlineAlbum album(m_photoFiles);
    album.m_dbOnlineAlbumInfo = row;
    // Each album loads its member rows here, after the row query has been read to its end;
    // noRepair is passed on unchanged.
    album.loadOnlineAlbumInfoFromDatabase(m_photoFiles, noRepair, nullptr);
    if (album.isReadInPart()) m_readInPart = true;
    // Albums with no member files are never listed.
    if (album.getPhotoOnlineFilesCount() == 0) continue;
    addPhotoOnlineAlbum(&album);
    // Cancel is checked after each album is added, so albums listed before it stay in the list.
    if (cancel && cancel->isLoadCanceled()) break;
  }
  return true;
}

void OrvPhotoOnlineAlbums::loadOnlineAlbumsFromDatabase(CIsLoadCancled* cancel) {
  if (m_loaded) return;
  // Only a successful fetch marks the list loaded, so a failed call is tried again next time.
  // Member repairs run only without a cancel object, because noRepair is then false.
  if (loadRows("where fIsDeleted=0 ", cancel, cancel != nullptr)) m_loaded = true;
}

void OrvPhotoOnlineAlbums::loadDeletedOnlineAlbumsFromDatabase() {
  // Deleted albums go into the same list and leave m_loaded unchanged.
  loadRows("where fIsDeleted=1 ", nullptr, true);
}

bool OrvPhotoOnlineAlbums::addPhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album) {
  // A null album counts as success and changes nothing.
  if (!album) return true;
  // An album whose rows did not all reach the tables is neither listed
  // nor reported as added.
  if (!album->saveNew()) return false;
  addPhotoOnlineAlbum(album);
  return true;
}

bool OrvPhotoOnlineAlbums::updatePhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album,
                                                      QOnlineAlbumUpdateFlag flags) {
  if (!album) return false;
  // The listed album is refreshed and the update signal sent whether or not the save worked; the
  // return value reports only the save.
  const bool saved = album->saveChanges(album, flags);
  updatePhotoOnlineAlbum(album);
  return saved;
}

bool OrvPhotoOnlineAlbums::setDeletedFlag(OrvPhotoOnlineAlbum* album, bool deleted) {
  AlbumTables tables;
  if (!album || !tables.fetch()) return false;
  // Trashing and restoring both take the album out of this list once the flag is written.
  const bool ok = tables.setDeleted(album->m_dbOnlineAlbumInfo.id, deleted);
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
  // The album row and its member rows are erased together, keyed by id and GUID; on failure the
  // list is left as it is.
  if (!tables.eraseWithMembers(album->m_dbOnlineAlbumInfo.id, album->m_dbOnlineAlbumInfo.albumGUID))
    return false;
  deletePhotoOnlineAlbum(album);
  return true;
}

void OrvPhotoOnlineAlbums::threadOpenConnection() { AlbumTables::list().openConnections(); }

void OrvPhotoOnlineAlbums::threadCloseConnection() { AlbumTables::list().closeConnections(); }

// Transactions and the synchronous setting cover the info table and the member-list table
// together.
void OrvPhotoOnlineAlbums::beginTransaction() { AlbumTables::list().beginTransaction(); }

void OrvPhotoOnlineAlbums::endTransaction() { AlbumTables::list().commit(); }

void OrvPhotoOnlineAlbums::synchronousOff() { AlbumTables::list().setSynchronous(false); }

void OrvPhotoOnlineAlbums::synchronousOn() { AlbumTables::list().setSynchronous(true); }

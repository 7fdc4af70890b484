/*
 * Holds the collection of all photo albums. It loads AlbumInfo rows with their members, keeps
 * owned album copies in m_items, and emits added, updated and deleted signals for the sort views.
 * Add, flag and erase write to the tables first and change the in-memory list only on success;
 * update changes the list whatever the save returned. Albums are copied in on add, so callers keep
 * their own objects. The connection, transaction and synchronous switches forward to the album
 * table list.
 */
#include "OrvPhotoAlbums.h"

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

using AlbumTables =
    collcore::AlbumTables<&DatabaseService::getAlbumInfoDB, &DatabaseService::getAlbumFileListDB>;

using Columns = schema::AlbumInfo;

// A whole row of AlbumInfo.
DBAlbumInfo rowFromQuery(const QSqlQuery& query) {
  DBAlbumInfo row;
  // The helper reads the columns shared with other album tables; the slide show columns below are
  // specific to AlbumInfo.
  collcore::readSharedAlbumColumns<Columns>(query, row);
  row.category = query.value(Columns::category).toString();
  row.ssDuration = query.value(Columns::ssDuration).toInt();
  row.ssColor = query.value(Columns::ssColor).toInt();
  row.ssTransition = query.value(Columns::ssTransition).toInt();
  row.ssFIsMusicOn = query.value(Columns::ssFIsMusicOn).toBool();
  row.ssMusicCount = query.value(Columns::ssMusicCount).toInt();
  row.ssMusicFullPathList = query.value(Columns::ssMusicFullPathList).toString();
  row.ssFIsRepeated = query.value(Columns::ssFIsRepeated).toBool();
  row.ssFIsShuffled = query.value(Columns::ssFIsShuffled).toBool();
  return row;
}

}  // namespace

OrvPhotoAlbums::OrvPhotoAlbums(OrvPhotoFiles* photoFiles, QObject* parent)
  : QObject(parent), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
}

OrvPhotoAlbums::~OrvPhotoAlbums() { clearPhotoAlbums(); }

void OrvPhotoAlbums::clearPhotoAlbums() { m_items.lockedClear(); }

int OrvPhotoAlbums::photoAlbumsCount() { return m_items.lockedCount(); }

OrvPhotoAlbum* OrvPhotoAlbums::getAlbum(int n) { return m_items.lockedAt(n); }

// Must be paired with unlockBuffer on the same thread, because the collection mutex is locked and
// unlocked directly.
void OrvPhotoAlbums::lockBuffer() { m_items.mutex().lock(); }

void OrvPhotoAlbums::unlockBuffer() { m_items.mutex().unlock(); }

void OrvPhotoAlbums::copyBuffer(QVector<OrvPhotoAlbum*>& out) { m_items.copyTo(out); }

int OrvPhotoAlbums::_addPhotoAlbum(OrvPhotoAlbum* album) { return m_items.append(album); }

int OrvPhotoAlbums::_updatePhotoAlbum(OrvPhotoAlbum* album) { return m_items.lockedAssign(*album); }

bool OrvPhotoAlbums::_deletePhotoAlbum(OrvPhotoAlbum* album) {
  // The album is found by row id; false when no listed album has that id.
  OrvPhotoAlbum* stored = m_items.lockedUnlist(album->m_dbAlbumInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes: without its member view and
  // connections, so that deleted albums neither hold memory nor slow down
  // every later photo change.
  stored->letGoOfMembers();
  return true;
}

bool OrvPhotoAlbums::addPhotoAlbum(OrvPhotoAlbum* album) {
  // The mutex is held across the copy, the append and the emit, so directly connected slots run
  // while it is locked.
  QMutexLocker locker(&m_items.mutex());
  // The copy is built on this collection's photo files so its connections go to them, then takes
  // the album's row and members by assignment.
  auto* copy = new (std::nothrow) OrvPhotoAlbum(m_photoFiles);
  if (!copy) return false;
  *copy = *album;
  // The copy gets the application thread's affinity, whichever thread built it.
  if (QCoreApplication* app = QCoreApplication::instance()) copy->moveToThread(app->thread());
  const int index = _addPhotoAlbum(copy);
  emit photoAlbumAdded(index, copy);
  return true;
}

bool OrvPhotoAlbums::updatePhotoAlbum(OrvPhotoAlbum* album) {
  const int index = _updatePhotoAlbum(album);
  emit photoAlbumUpdated(index, getAlbum(index));
  return true;
}

bool OrvPhotoAlbums::deletePhotoAlbum(OrvPhotoAlbum* album) {
  _deletePhotoAlbum(album);
  // The signal is sent even when the album was not listed.
  emit photoAlbumDeleted(album);
  return true;
}

bool OrvPhotoAlbums::loadRows(const char* where, CIsLoadCancled* cancel, bool noRepair) {
  AlbumTables tables;
  if (!tables.fetch()) return false;
  // The rows are read to the end first: an unfinished read on the AlbumInfo
  // connection would keep the member repairs (another connection to the
  // same file) from being written.
  QVector<DBAlbumInfo> found;
  {
    const QString sql = modelsql::forTable(tables.info, schema::selectRows<Columns>(where));
    bool ran = false;
    QSqlQuery rows = modelsql::run(tables.info, sql, {}, &ran);
    while (rows.next()) found << rowFromQuery(rows);
    // A failed exec or an incomplete read marks the collection as read in part, but the rows
    // already read are still used.
    if (!(ran && modelsql::readToEnd(rows, sql))) m_readInPart = true;
  }
  for (const DBAlbumInfo& row : found) {
    OrvPhotoAlbum album(m_photoFiles);
    album.m_dbAlbumInfo = row;
    album.loadAlbumInfoFromDatabase(m_photoFiles, noRepair, nullptr);
    if (album.isReadInPart()) m_readInPart = true;
    // Albums with no resolved member photos are not listed.
    if (album.getPhotoFilesCount() == 0) continue;
    // addPhotoAlbum copies the stack album, which is destroyed at the end of the iteration.
    addPhotoAlbum(&album);
    // Cancel is checked only after a listed album, so the current album is always added first.
    if (cancel && cancel->isLoadCanceled()) break;
  }
  return true;
}

void OrvPhotoAlbums::loadAlbumsFromDatabase(CIsLoadCancled* cancel) {
  if (m_loaded) return;
  // Loads once: after a successful load, later calls do nothing. Member repairs are turned off
  // whenever a cancel object is given.
  if (loadRows("where fIsDeleted=0 ", cancel, cancel != nullptr)) m_loaded = true;
}

void OrvPhotoAlbums::loadDeletedAlbumsFromDatabase() {
  // Deleted albums are read on each call, without repairs and without the load-once guard, and are
  // appended to the same list.
  loadRows("where fIsDeleted=1 ", nullptr, true);
}

bool OrvPhotoAlbums::addPhotoAlbumToDB(OrvPhotoAlbum* album) {
  // A null album counts as success with nothing done.
  if (!album) return true;
  // An album whose rows did not all reach the tables is neither listed
  // nor reported as added.
  if (!album->saveNew()) return false;
  addPhotoAlbum(album);
  return true;
}

bool OrvPhotoAlbums::updatePhotoAlbumToDB(OrvPhotoAlbum* album, QAlbumUpdateFlag flags) {
  if (!album) return false;
  // The album saves onto itself, so its row and stored ids end up as the new values.
  const bool saved = album->saveChanges(album, flags);
  updatePhotoAlbum(album);
  return saved;
}

bool OrvPhotoAlbums::setDeletedFlag(OrvPhotoAlbum* album, bool deleted) {
  AlbumTables tables;
  if (!album || !tables.fetch()) return false;
  const bool ok = tables.setDeleted(album->m_dbAlbumInfo.id, deleted);
  // Both directions remove the album from this list and emit deletion on success, trashed and
  // restored albums alike.
  if (ok) deletePhotoAlbum(album);
  return ok;
}

bool OrvPhotoAlbums::sendPhotoAlbumToTrashcan(OrvPhotoAlbum* album) {
  return setDeletedFlag(album, true);
}

bool OrvPhotoAlbums::restorePhotoAlbumToLib(OrvPhotoAlbum* album) {
  return setDeletedFlag(album, false);
}

bool OrvPhotoAlbums::deletePhotoAlbumFromDB(OrvPhotoAlbum* album) {
  AlbumTables tables;
  if (!album || !tables.fetch()) return false;
  if (!tables.eraseWithMembers(album->m_dbAlbumInfo.id, album->m_dbAlbumInfo.albumGUID))
    return false;
  deletePhotoAlbum(album);
  return true;
}

void OrvPhotoAlbums::threadOpenConnection() { AlbumTables::list().openConnections(); }

void OrvPhotoAlbums::threadCloseConnection() { AlbumTables::list().closeConnections(); }

// endTransaction commits what beginTransaction started on the album tables.
void OrvPhotoAlbums::beginTransaction() { AlbumTables::list().beginTransaction(); }

void OrvPhotoAlbums::endTransaction() { AlbumTables::list().commit(); }

void OrvPhotoAlbums::synchronousOff() { AlbumTables::list().setSynchronous(false); }

void OrvPhotoAlbums::synchronousOn() { AlbumTables::list().setSynchronous(true); }

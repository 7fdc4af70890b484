/*
 * Keeps the in-memory list of online photos and writes them to OnlineImageInfo and the four online
 * thumbnail tables. Loads read rows straight into listed copies. Saves write the tables first and
 * then change the list, and each list change sends an added, updated or deleted signal that views
 * such as the sort object follow. The list's mutex guards it, with lockBuffer and unlockBuffer for
 * callers that read several items at once; OrvPhotoOnlineAlbums hands this list to each album it
 * loads.
 */
#include "OrvPhotoOnlineFiles.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include <new>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/ServiceTables.h"
#include "core/ModelSql.h"
#include "core/PictureColumns.h"
#include "db/TableSchemas.h"

namespace {

// Null when there is no database service; every caller then returns early or fails.
OnlineImageInfoDB* infoTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getOnlineImageInfoDB() : nullptr;
}

// OnlineImageInfo and the four online thumbnail tables.
using OnlineTables = collcore::PictureTables<&DatabaseService::getOnlineImageInfoDB,
                                             &DatabaseService::getOnlineImageThumbnailMiniDB,
                                             &DatabaseService::getOnlineImageThumbnailSmallDB,
                                             &DatabaseService::getOnlineImageThumbnailMediumDB,
                                             &DatabaseService::getOnlineImageThumbnailLargeDB>;

using Columns = schema::OnlineImageInfo;

// A whole row of OnlineImageInfo.
DBOnlineImageInfo rowFromQuery(const QSqlQuery& query) {
  // Shared picture columns come from the common helper; the rest are the online-only fields.
  DBOnlineImageInfo info;
  picturecolumns::readSharedColumns<Columns>(query, info);
  info.category = query.value(Columns::category).toString();
  info.imageId = query.value(Columns::imageId).toString();
  info.syncUrl = query.value(Columns::syncUrl).toString();
  info.faceDetected = query.value(Columns::faceDetected).toBool();
  info.fIsDeleted = query.value(Columns::fIsDeleted).toBool();
  info.fIsEdited = query.value(Columns::fIsEdited).toBool();
  info.originalPath = query.value(Columns::originalPath).toString();
  info.fIsLocalLost = query.value(Columns::fIsLocalLost).toBool();
  return info;
}

}  // namespace

OrvPhotoOnlineFiles::OrvPhotoOnlineFiles(QObject* parent) : QObject(parent) {
  qRegisterMetaType<OrvPhotoOnlineFile*>("OrvPhotoOnlineFile*");
}

OrvPhotoOnlineFiles::~OrvPhotoOnlineFiles() { clearPhotoOnlineFiles(); }

void OrvPhotoOnlineFiles::clearPhotoOnlineFiles() { m_items.lockedClear(); }

int OrvPhotoOnlineFiles::photoOnlineFilesCount() { return m_items.lockedCount(); }

OrvPhotoOnlineFile* OrvPhotoOnlineFiles::getPhotoOnlineFile(int index) {
  return m_items.lockedAt(index);
}

int OrvPhotoOnlineFiles::getPhotoOnlineFileIndex(QString& fullPath) {
  // Matches full paths exactly, under the list's lock.
  return m_items.lockedIndexWhere([&fullPath](const OrvPhotoOnlineFile& file) {
    return file.m_dbOnlineImageInfo.fullPath == fullPath;
  });
}

OrvPhotoOnlineFile* OrvPhotoOnlineFiles::findPhotoOnlineFile(QString& fullPath) {
  return getPhotoOnlineFile(getPhotoOnlineFileIndex(fullPath));
}

OrvPhotoOnlineFile* OrvPhotoOnlineFiles::findPhotoOnlineFileByID(int id) {
  return m_items.lockedWithId(id);
}

// Called with the list's mutex already held, as addPhotoOnlineFile does.
int OrvPhotoOnlineFiles::_addPhotoOnlineFile(OrvPhotoOnlineFile* file) {
  return m_items.append(file);
}

int OrvPhotoOnlineFiles::_updatePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  // Copies the given file's content onto the listed one and returns its index for the update
  // signal.
  return m_items.lockedAssign(*file);
}

bool OrvPhotoOnlineFiles::_deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  // Found by database id; false when no listed file has it.
  OrvPhotoOnlineFile* stored = m_items.lockedUnlist(file->m_dbOnlineImageInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes, but without its decoded
  // thumbnails (the thumbnail tables keep them): a big delete would
  // otherwise hold hundreds of megabytes.
  stored->saveMemory();
  return true;
}

// Lists a heap copy, so callers may pass items on the stack; the added signal is sent while the
// lock is still held.
bool OrvPhotoOnlineFiles::addPhotoOnlineFile(OrvPhotoOnlineFile* file) {
  QMutexLocker locker(&m_items.mutex());
  // An allocation failure returns false and leaves the list unchanged.
  auto* copy = new (std::nothrow) OrvPhotoOnlineFile;
  if (!copy) return false;
  *copy = *file;
  const int index = _addPhotoOnlineFile(copy);
  emit photoOnlineFileAdded(index, copy);
  return true;
}

bool OrvPhotoOnlineFiles::updatePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  const int index = _updatePhotoOnlineFile(file);
  // The signal carries the listed file at the returned index, not the caller's object.
  emit photoOnlineFileUpdated(index, getPhotoOnlineFile(index));
  return true;
}

bool OrvPhotoOnlineFiles::deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  // The deleted signal goes out even when nothing was listed, with the caller's pointer.
  _deletePhotoOnlineFile(file);
  emit photoOnlineFileDeleted(file);
  return true;
}

void OrvPhotoOnlineFiles::lockBuffer() { m_items.mutex().lock(); }

void OrvPhotoOnlineFiles::unlockBuffer() { m_items.mutex().unlock(); }

void OrvPhotoOnlineFiles::copyBuffer(QVector<OrvPhotoOnlineFile*>& files) { m_items.copyTo(files); }

void OrvPhotoOnlineFiles::copyBuffer(QList<OrvPhotoOnlineFile*>& files) { m_items.copyTo(files); }

// Always an empty list.
QStringList OrvPhotoOnlineFiles::getAllPhotoOnlineFilesTagList() { return QStringList(); }

void OrvPhotoOnlineFiles::threadOpenConnection() { OnlineTables::list().openConnections(); }

void OrvPhotoOnlineFiles::threadCloseConnection() { OnlineTables::list().closeConnections(); }

// Streams rows into the list one at a time, each one copied by addPhotoOnlineFile.
void OrvPhotoOnlineFiles::loadRows(const char* where, CIsLoadCancled* cancel) {
  OnlineImageInfoDB* table = infoTable();
  if (!table) return;
  const QString sql = modelsql::forTable(table, schema::selectRows<Columns>(where));
  bool ran = false;
  QSqlQuery query = modelsql::run(table, sql, {}, &ran);
  bool canceled = false;
  // Cancel is checked after each add, so the row in hand is listed before the loop stops.
  while (!canceled && query.next()) {
    OrvPhotoOnlineFile item;
    item.m_dbOnlineImageInfo = rowFromQuery(query);
    addPhotoOnlineFile(&item);
    canceled = cancel && cancel->isLoadCanceled();
  }
  // A query that did not run or stopped before its end sets m_readInPart; rows already listed
  // stay.
  if (!(ran && modelsql::readToEnd(query, sql))) m_readInPart = true;
}

void OrvPhotoOnlineFiles::loadOnlineImageInfoFromDatabase(CIsLoadCancled* cancel) {
  // Live and deleted photos go into the same list.
  loadRows("where fIsDeleted=0 ", cancel);
}

void OrvPhotoOnlineFiles::loadDeletedOnlineImageInfoFromDatabase() {
  loadRows("where fIsDeleted=1 ", nullptr);
}

bool OrvPhotoOnlineFiles::saveMiniThumbnail(DBOnlineImageThumbnail& thumbnail) {
  return OnlineTables::saveMini(thumbnail);
}

bool OrvPhotoOnlineFiles::saveSmallThumbnail(DBOnlineImageThumbnail& thumbnail) {
  return OnlineTables::saveSmall(thumbnail);
}

bool OrvPhotoOnlineFiles::saveMediumThumbnail(DBOnlineImageThumbnail& thumbnail) {
  return OnlineTables::saveMedium(thumbnail);
}

bool OrvPhotoOnlineFiles::saveLargeThumbnail(DBOnlineImageThumbnail& thumbnail) {
  return OnlineTables::saveLarge(thumbnail);
}

bool OrvPhotoOnlineFiles::saveFourThumbnails(DBOnlineImageThumbnail& mini,
                                             DBOnlineImageThumbnail& small,
                                             DBOnlineImageThumbnail& medium,
                                             DBOnlineImageThumbnail& large) {
  // All four saves run even when an earlier one fails, so one bad table does not keep the others
  // from being written; the result is true only if all four worked.
  const bool miniSaved = saveMiniThumbnail(mini);
  const bool smallSaved = saveSmallThumbnail(small);
  const bool mediumSaved = saveMediumThumbnail(medium);
  const bool largeSaved = saveLargeThumbnail(large);
  return miniSaved && smallSaved && mediumSaved && largeSaved;
}

bool OrvPhotoOnlineFiles::addPhotoOnlineFileToDB(DBOnlineImageInfo& info,
                                                 DBOnlineImageThumbnail& mini,
                                                 DBOnlineImageThumbnail& small,
                                                 DBOnlineImageThumbnail& medium,
                                                 DBOnlineImageThumbnail& large) {
  OnlineImageInfoDB* table = infoTable();
  if (!table) return false;
  // Looks for an existing row with the same full path. If one is found, it is rewritten in full
  // only when its modify date or size differs, e.g. a stored size of 1000 against 1200. On that
  // path the thumbnails are not saved, and true is returned whether or not anything changed.
  const QVector<modelsql::Row> found = modelsql::rows(
      table,
      modelsql::forTable(table, "select mediaModifyDate, id, fileSize from %1 where fullPath=?"),
      {info.fullPath});
  if (!found.isEmpty()) {
    const modelsql::Row& row = found.first();
    // Compared to the millisecond, the precision the row is written with.
    if (row.value("mediaModifyDate").toDateTime() != info.mediaModifyDate ||
        row.value("fileSize").toLongLong() != info.fileSize) {
      // The stored id is used so that the update reaches the existing row.
      info.id = row.value("id").toInt();
      OrvPhotoOnlineFile item;
      item.m_dbOnlineImageInfo = info;
      updatePhotoOnlineFileToDB(&item, OnlinePhotoUpdate::All);
    }
    return true;
  }
  // A new path writes the thumbnails first, without checking their result, and then the row.
  saveFourThumbnails(mini, small, medium, large);
  table->insertRecord(&info);
  const QVector<modelsql::Row> ids = modelsql::rows(
      table, modelsql::forTable(table, "select id from %1 where fullPath=?"), {info.fullPath});
  // The id given by the table is read back by full path, and the file is listed only then; if that
  // lookup finds nothing the call still returns true without listing it.
  if (!ids.isEmpty()) {
    info.id = ids.first().value("id").toInt();
    OrvPhotoOnlineFile item;
    item.m_dbOnlineImageInfo = info;
    addPhotoOnlineFile(&item);
  }
  return true;
}

bool OrvPhotoOnlineFiles::updatePhotoOnlineFileToDB(OrvPhotoOnlineFile* file,
                                                    QOnlinePhotoUpdateFlag mask) {
  OnlineImageInfoDB* table = infoTable();
  if (!table || !file) return false;
  // The columns are chosen by mask and bound by position, and the row is picked by id; the list
  // and its signal change only when the statement ran.
  modelsql::UpdateStatement update(table->getTableName());
  picturecolumns::addColumns(update, file->m_dbOnlineImageInfo, mask,
                             picturecolumns::Positions::Bound);
  const bool ok = modelsql::exec(table, update.sql(file->m_dbOnlineImageInfo.id), update.values());
  if (ok) updatePhotoOnlineFile(file);
  return ok;
}

bool OrvPhotoOnlineFiles::setDeletedFlag(OrvPhotoOnlineFile* file, bool deleted) {
  OnlineImageInfoDB* table = infoTable();
  if (!table || !file) return false;
  // Trashing and restoring both take the file out of the list once the flag is written.
  const bool ok = collcore::setDeleted(table, file->m_dbOnlineImageInfo.id, deleted);
  if (ok) deletePhotoOnlineFile(file);
  return ok;
}

bool OrvPhotoOnlineFiles::sendPhotoOnlineFileToTrashcan(OrvPhotoOnlineFile* file) {
  return setDeletedFlag(file, true);
}

bool OrvPhotoOnlineFiles::restorePhotoOnlineFileToLib(OrvPhotoOnlineFile* file) {
  return setDeletedFlag(file, false);
}

bool OrvPhotoOnlineFiles::deletePhotoOnlineFileFromDB(OrvPhotoOnlineFile* file) {
  OnlineTables tables;
  if (!file || !tables.fetch()) return false;
  const DBOnlineImageInfo row = file->m_dbOnlineImageInfo;
  // The id and full path select the info row and its thumbnail rows; on failure the list stays as
  // it is.
  if (!tables.eraseWithThumbnails(row.id, row.fullPath)) return false;
  deletePhotoOnlineFile(file);
  return true;
}

bool OrvPhotoOnlineFiles::restoreDBImageInfo4LostOnlineFile(OrvPhotoOnlineFile* file,
                                                            DBOnlineImageThumbnail& mini,
                                                            DBOnlineImageThumbnail& small,
                                                            DBOnlineImageThumbnail& medium,
                                                            DBOnlineImageThumbnail& large) {
  // Thumbnails are written first; if any of the four fails, the row and the cache stay as they
  // were.
  if (!file || !saveFourThumbnails(mini, small, medium, large)) return false;
  // Drops the decoded thumbnails so the next read loads the new ones from the tables.
  file->saveMemory();
  // The row is rewritten in full; true is returned whatever this update gives.
  updatePhotoOnlineFileToDB(file, OnlinePhotoUpdate::All);
  return true;
}

// Transactions and the synchronous setting cover the info table and all four thumbnail tables
// together.
void OrvPhotoOnlineFiles::beginTransaction() { OnlineTables::list().beginTransaction(); }

void OrvPhotoOnlineFiles::endTransaction() { OnlineTables::list().commit(); }

void OrvPhotoOnlineFiles::synchronousOff() { OnlineTables::list().setSynchronous(false); }

void OrvPhotoOnlineFiles::synchronousOn() { OnlineTables::list().setSynchronous(true); }

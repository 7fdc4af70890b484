/*
 * Keeps the in-memory list of photo items and mirrors it against the ImageInfo table and its four
 * thumbnail tables. Loads turn query rows into items and add them one by one. Database writes
 * (insert, revive, refresh, update, trash, restore, erase, edited-path changes) change the row
 * first and then the list, and each list change emits a signal with the listed item or its index.
 * The list owns copies of the added items, guarded by one mutex, which lockBuffer and unlockBuffer
 * also expose to callers that walk the result of copyBuffer.
 */
#include "OrvPhotoFiles.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/ServiceTables.h"
#include "core/FileRows.h"
#include "core/ModelSql.h"
#include "core/PictureColumns.h"
#include "db/TableSchemas.h"
#include "OrvPhotoAddresses.h"
#include "OrvPhotoTags.h"
#include "Tolvane.h"

namespace {

// Null when the database service is not available. Each caller of this helper returns early on
// null.
ImageInfoDB* imageTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getImageInfoDB() : nullptr;
}

// The ImageInfo table and the four thumbnail tables.
using PhotoTables = collcore::PictureTables<
    &DatabaseService::getImageInfoDB, &DatabaseService::getImageThumbnailMiniDB,
    &DatabaseService::getImageThumbnailSmallDB, &DatabaseService::getImageThumbnailMediumDB,
    &DatabaseService::getImageThumbnailLargeDB>;

using picturecolumns::flagText;

using Columns = schema::ImageInfo;

// A whole row of ImageInfo.
DBImageInfo rowFromQuery(const QSqlQuery& query) {
  // The columns shared with the other picture kinds are read first, then the photo-only flags and
  // the original path.
  DBImageInfo info;
  picturecolumns::readSharedColumns<Columns>(query, info);
  info.faceDetected = query.value(Columns::faceDetected).toBool();
  info.fIsDeleted = query.value(Columns::fIsDeleted).toBool();
  info.fIsEdited = query.value(Columns::fIsEdited).toBool();
  info.originalPath = query.value(Columns::originalPath).toString();
  info.fIsPhotoRoll = query.value(Columns::fIsPhotoRoll).toBool();
  info.fIsLocalLost = query.value(Columns::fIsLocalLost).toBool();
  return info;
}

// A changed file's facts go to its stored row info.id; the user's columns
// stay, in the row and in the listed item, which takes the row as stored.
bool refreshChangedPhoto(OrvPhotoFiles& files, ImageInfoDB* table, DBImageInfo& info) {
  // If the refresh fails, the list is left untouched.
  if (!filerows::refreshPicture<Columns>(table, info, rowFromQuery)) return false;
  // A temporary item carries the refreshed row. updatePhotoFile hands it to the list's locked
  // assign and signals the listed item at the index returned.
  OrvPhotoFile item;
  item.m_dbImageInfo = info;
  files.updatePhotoFile(&item);
  return true;
}

}  // namespace

OrvPhotoFiles::OrvPhotoFiles(QObject* parent) : QObject(parent) {
  // Registering the pointer type lets signals that carry OrvPhotoFile* cross threads through
  // queued connections.
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
}

OrvPhotoFiles::~OrvPhotoFiles() { clearPhotoFiles(); }

void OrvPhotoFiles::clearPhotoFiles() { m_items.lockedClear(); }

int OrvPhotoFiles::photoFilesCount() { return m_items.lockedCount(); }

OrvPhotoFile* OrvPhotoFiles::getPhotoFile(int index) { return m_items.lockedAt(index); }

int OrvPhotoFiles::getPhotoFileIndex(const QString& fullPath) {
  return m_items.lockedIndexWhere(
      [&fullPath](const OrvPhotoFile& file) { return file.m_dbImageInfo.fullPath == fullPath; });
}

OrvPhotoFile* OrvPhotoFiles::findPhotoFile(const QString& fullPath) {
  return getPhotoFile(getPhotoFileIndex(fullPath));
}

OrvPhotoFile* OrvPhotoFiles::findPhotoFileByID(int id) { return m_items.lockedWithId(id); }

int OrvPhotoFiles::_addPhotoFile(OrvPhotoFile* file) { return m_items.append(file); }

int OrvPhotoFiles::_updatePhotoFile(OrvPhotoFile* file) { return m_items.lockedAssign(*file); }

bool OrvPhotoFiles::_deletePhotoFile(OrvPhotoFile* file) {
  // The item is unlisted by row id, not by pointer, so any item with the same id can be passed to
  // find the listed one.
  OrvPhotoFile* stored = m_items.lockedUnlist(file->m_dbImageInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes, but without its decoded
  // thumbnails: a big delete would otherwise hold hundreds of megabytes.
  stored->saveMemory();
  return true;
}

bool OrvPhotoFiles::addPhotoFile(OrvPhotoFile* file) {
  // The mutex is held across the allocation, the append and the emit. _addPhotoFile appends
  // without locking, and directly connected slots run while the list is still locked.
  QMutexLocker locker(&m_items.mutex());
  // Default construction followed by assignment copies only the row info. The listed copy
  // therefore starts with no cached thumbnails or people names, whatever the source item holds.
  auto* copy = new (std::nothrow) OrvPhotoFile;
  if (!copy) return false;
  *copy = *file;
  const int index = _addPhotoFile(copy);
  emit photoFileAdded(index, copy);
  return true;
}

bool OrvPhotoFiles::updatePhotoFile(OrvPhotoFile* file) {
  const int index = _updatePhotoFile(file);
  // The signal carries the listed item at the returned index, not the caller's item.
  emit photoFileUpdated(index, getPhotoFile(index));
  return true;
}

bool OrvPhotoFiles::updatePhotoFile4FaceDetected(OrvPhotoFile*) { return true; }

bool OrvPhotoFiles::deletePhotoFile(OrvPhotoFile* file) {
  _deletePhotoFile(file);
  emit photoFileDeleted(file);
  return true;
}

void OrvPhotoFiles::lockBuffer() { m_items.mutex().lock(); }

void OrvPhotoFiles::unlockBuffer() { m_items.mutex().unlock(); }

void OrvPhotoFiles::copyBuffer(QVector<OrvPhotoFile*>& files) { m_items.copyTo(files); }

void OrvPhotoFiles::copyBuffer(QList<OrvPhotoFile*>& files) { m_items.copyTo(files); }

QStringList OrvPhotoFiles::getAllPhotoFilesTagList() { return QStringList(); }

QStringList OrvPhotoFiles::getAllPhotoFilesPlaceList() { return QStringList(); }

// Opens the info table and all four thumbnail tables together. Closing goes through the same table
// list.
void OrvPhotoFiles::threadOpenConnection() { PhotoTables::list().openConnections(); }

void OrvPhotoFiles::threadCloseConnection() { PhotoTables::list().closeConnections(); }

void OrvPhotoFiles::loadRows(const char* where, CIsLoadCancled* cancel, bool skipKnownIds) {
  ImageInfoDB* table = imageTable();
  if (!table) return;
  const QString sql = modelsql::forTable(table, schema::selectRows<Columns>(where));
  bool ran = false;
  QSqlQuery query = modelsql::run(table, sql, {}, &ran);
  bool canceled = false;
  // Cancellation is checked only after a row has been added. A canceled load keeps the rows
  // already listed and leaves the rest unread.
  while (!canceled && query.next()) {
    // With skipKnownIds, a row whose id is already listed is skipped, so loading the photo roll
    // into a filled list adds only rows not yet there.
    if (skipKnownIds && findPhotoFileByID(query.value(Columns::id).toInt())) continue;
    OrvPhotoFile item;
    item.m_dbImageInfo = rowFromQuery(query);
    addPhotoFile(&item);
    canceled = cancel && cancel->isLoadCanceled();
  }
  // If the query did not run, or readToEnd reports false (a cancel included), m_readInPart is set.
  // Nothing here clears it.
  if (!(ran && modelsql::readToEnd(query, sql))) m_readInPart = true;
}

void OrvPhotoFiles::loadImageInfoFromDatabase(CIsLoadCancled* cancel) {
  loadRows("where fIsDeleted=0", cancel, false);
}

void OrvPhotoFiles::loadDeletedImageInfoFromDatabase() {
  loadRows("where fIsDeleted=1 ", nullptr, false);
}

void OrvPhotoFiles::loadPhotoRoll() {
  loadRows("where fIsDeleted=0 and fIsPhotoRoll=1", nullptr, true);
}

bool OrvPhotoFiles::saveMiniThumbnail(DBImageThumbnail& thumbnail) {
  return PhotoTables::saveMini(thumbnail);
}

bool OrvPhotoFiles::saveSmallThumbnail(DBImageThumbnail& thumbnail) {
  return PhotoTables::saveSmall(thumbnail);
}

bool OrvPhotoFiles::saveMediumThumbnail(DBImageThumbnail& thumbnail) {
  return PhotoTables::saveMedium(thumbnail);
}

bool OrvPhotoFiles::saveLargeThumbnail(DBImageThumbnail& thumbnail) {
  return PhotoTables::saveLarge(thumbnail);
}

bool OrvPhotoFiles::saveFourThumbnails(DBImageThumbnail& mini, DBImageThumbnail& small,
                                       DBImageThumbnail& medium, DBImageThumbnail& large) {
  // Each size is saved even when an earlier one fails, so one bad table does not keep the others
  // out. The result is true only when all four saves succeed.
  const bool miniSaved = saveMiniThumbnail(mini);
  const bool smallSaved = saveSmallThumbnail(small);
  const bool mediumSaved = saveMediumThumbnail(medium);
  const bool largeSaved = saveLargeThumbnail(large);
  return miniSaved && smallSaved && mediumSaved && largeSaved;
}

bool OrvPhotoFiles::addPhotoFileToDB(DBImageInfo& info, DBImageThumbnail& mini,
                                     DBImageThumbnail& small, DBImageThumbnail& medium,
                                     DBImageThumbnail& large) {
  ImageInfoDB* table = imageTable();
  if (!table) return false;
  // The path is looked up first. A trashed row is revived, an unchanged current row is left alone,
  // a changed current row is refreshed, and only an unknown path is inserted.
  QSqlQuery found = modelsql::run(
      table,
      modelsql::forTable(
          table, "select mediaModifyDate, fIsDeleted, id, fileSize from %1 where fullPath=?"),
      {info.fullPath});
  if (found.next()) {
    const int id = found.value(QStringLiteral("id")).toInt();
    if (found.value(QStringLiteral("fIsDeleted")).toInt() != 0) {
      info.id = id;
      // A revived row keeps its stored id but is listed with the caller's info. No thumbnails are
      // saved on this path.
      if (!collcore::setDeleted(table, id, false)) return false;
      OrvPhotoFile item;
      item.m_dbImageInfo = info;
      addPhotoFile(&item);
      return true;
    }
    // An unchanged file means no write and no list change, and the call still counts as a success.
    if (filerows::unchanged(found.value(QStringLiteral("mediaModifyDate")),
                            found.value(QStringLiteral("fileSize")), info.mediaModifyDate,
                            info.fileSize, true))
      return true;
    // The lookup is finished before the refresh writes the same table, so this read is not left
    // open during the write.
    found.finish();
    info.id = id;
    return refreshChangedPhoto(*this, table, info);
  }
  // A row not stored is no photo added, whatever the thumbnails did.
  saveFourThumbnails(mini, small, medium, large);
  if (!table->insertRecord(&info)) return false;
  // The new id is read back by path. If that read finds nothing, the row stays stored but no item
  // is listed, and the call still returns true.
  QSqlQuery idQuery = modelsql::run(
      table, modelsql::forTable(table, "select id from %1 where fullPath=?"), {info.fullPath});
  if (idQuery.next()) {
    info.id = idQuery.value(0).toInt();
    OrvPhotoFile item;
    item.m_dbImageInfo = info;
    addPhotoFile(&item);
  }
  return true;
}

// Works like addPhotoFileToDB, except that it ignores the deleted flag of a stored row and does
// not list a newly inserted row.
bool OrvPhotoFiles::_savePhotoFileToDB(DBImageInfo& info, DBImageThumbnail& mini,
                                       DBImageThumbnail& small, DBImageThumbnail& medium,
                                       DBImageThumbnail& large) {
  ImageInfoDB* table = imageTable();
  if (!table) return false;
  QSqlQuery found = modelsql::run(
      table,
      modelsql::forTable(table, "select mediaModifyDate, id, fileSize from %1 where fullPath=?"),
      {info.fullPath});
  if (found.next()) {
    if (!filerows::unchanged(found.value(QStringLiteral("mediaModifyDate")),
                             found.value(QStringLiteral("fileSize")), info.mediaModifyDate,
                             info.fileSize, true)) {
      info.id = found.value(QStringLiteral("id")).toInt();
      found.finish();
      return refreshChangedPhoto(*this, table, info);
    }
    return true;
  }
  saveFourThumbnails(mini, small, medium, large);
  return table->insertRecord(&info);
}

bool OrvPhotoFiles::updatePhotoFileToDB(OrvPhotoFile* file, QPhotoUpdateFlag mask) {
  ImageInfoDB* table = imageTable();
  if (!table || !file) return false;
  modelsql::UpdateStatement update(table->getTableName());
  // Only the columns chosen by mask go into the statement, which is keyed by the item's row id.
  picturecolumns::addColumns(update, file->m_dbImageInfo, mask, picturecolumns::Positions::Text);
  const bool ok = modelsql::exec(table, update.sql(file->m_dbImageInfo.id), update.values());
  // The list changes only after the write has succeeded.
  if (ok) updatePhotoFile(file);
  return ok;
}

bool OrvPhotoFiles::setDeletedFlag(OrvPhotoFile* file, bool deleted) {
  ImageInfoDB* table = imageTable();
  if (!table || !file) return false;
  const bool ok = collcore::setDeleted(table, file->m_dbImageInfo.id, deleted);
  // The loads give a collection either current or trashed rows, so a flip of the flag in either
  // direction takes the item out of this list.
  if (ok) deletePhotoFile(file);
  return ok;
}

bool OrvPhotoFiles::sendPhotoFileToTrashcan(OrvPhotoFile* file) {
  return setDeletedFlag(file, true);
}

bool OrvPhotoFiles::restorePhotoFileToLib(OrvPhotoFile* file) {
  return setDeletedFlag(file, false);
}

// The row, the tag counts and the address count live in one file and go in
// one transaction: a delete stopped part way (another program holding the
// catalogue) would otherwise leave counts that no photo accounts for. The
// thumbnails, in files of their own, go once that is committed for good:
// inside a worker's batch, once the batch is.
bool OrvPhotoFiles::deletePhotoFileFromDB(OrvPhotoFile* file) {
  PhotoTables tables;
  DatabaseService* service = getDatabaseService();
  if (!file || !tables.fetch() || !service->getTagListDB() || !service->getAddrListDB())
    return false;
  // A copy of the row, so the id, tags, address and path used here and after the transaction do
  // not depend on the listed item.
  const DBImageInfo row = file->m_dbImageInfo;
  Tolvane* root = getTolvane();
  OrvPhotoTags* tags = root ? root->getOrvPhotoTags() : nullptr;
  OrvPhotoAddresses* addresses = root ? root->getOrvPhotoAddresses() : nullptr;
  const bool erased = modelsql::allOrNothing(tables.info, [&] {
    if (!tables.eraseRow(row.id)) return false;
    // A missing tags or addresses object skips its step instead of failing. An empty tag string or
    // address has nothing to count down.
    if (tags && !row.mediaTag.isEmpty() && !tags->deletePhotoTagsOf(row.mediaTag)) return false;
    return !addresses || row.address.isEmpty() || addresses->deletePhotoAddressOf(row.address);
  });
  if (!erased) return false;
  tables.eraseThumbnailsOnceCommitted(row.fullPath);
  deletePhotoFile(file);
  return true;
}

bool OrvPhotoFiles::saveModifiedPhoto(OrvPhotoFile* file, QString& newPath, bool backToOriginal,
                                      DBImageThumbnail& mini, DBImageThumbnail& small,
                                      DBImageThumbnail& medium, DBImageThumbnail& large) {
  ImageInfoDB* table = imageTable();
  if (!table || !file) return false;
  DBImageInfo& row = file->m_dbImageInfo;
  const bool edited = !backToOriginal;
  modelsql::UpdateStatement update(table->getTableName());
  update.bound("fullPath", newPath);
  update.literal("fIsEdited", flagText(edited));
  const bool ok = modelsql::exec(table, update.sql(row.id), update.values());
  // Must run before fullPath is overwritten. Going back to the original clears originalPath.
  // Otherwise the path the row held before this edit becomes the original.
  row.originalPath = backToOriginal ? QString() : row.fullPath;
  row.fullPath = newPath;
  row.fIsEdited = edited;
  // The old image's cached pixmaps are dropped, so the next thumbnail read decodes what the saves
  // below store.
  file->saveMemory();
  saveFourThumbnails(mini, small, medium, large);
  if (ok) updatePhotoFile(file);
  return ok;
}

bool OrvPhotoFiles::restoreDBImageInfo4LostImageFile(OrvPhotoFile* file, DBImageThumbnail& mini,
                                                     DBImageThumbnail& small,
                                                     DBImageThumbnail& medium,
                                                     DBImageThumbnail& large) {
  // Thumbnails are stored first. The returned value comes from the thumbnail saves and the null
  // check only.
  if (!file || !saveFourThumbnails(mini, small, medium, large)) return false;
  file->saveMemory();
  updatePhotoFileToDB(file, PhotoUpdate::All);
  return true;
}

// The transaction spans the info table and the four thumbnail tables together.
void OrvPhotoFiles::beginTransaction() { PhotoTables::list().beginTransaction(); }

void OrvPhotoFiles::endTransaction() { PhotoTables::list().commit(); }

void OrvPhotoFiles::synchronousOff() { PhotoTables::list().setSynchronous(false); }

void OrvPhotoFiles::synchronousOn() { PhotoTables::list().setSynchronous(true); }

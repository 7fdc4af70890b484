/*
 * Keeps the in-memory list of video items and mirrors it against the VideoInfo table, where one
 * file can have several rows told apart by mark-in and mark-out. A background service fills in
 * metadata and thumbnails: it pulls work through GetNextFileToDO and reports through
 * completeVideoInfo. Results are queued under the list mutex and merged into every listed item of
 * the row by mergeCompletedReads on the collection's thread. Items that leave the list stay
 * allocated without their thumbnail bytes and carry a flag, so adding them again reads the bytes
 * back from the row.
 */
#include "OrvVideoFiles.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/FileRows.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"
#include "VideoBackgroundService.h"

#include <algorithm>

namespace {

VideoInfoDB* videoTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getVideoInfoDB() : nullptr;
}

using Columns = schema::VideoInfo;

// A whole row of VideoInfo.
DBVideoInfo rowFrom(const modelsql::Row& row) {
  DBVideoInfo info;
  info.id = row.value(Columns::id).toInt();
  info.name = row.value(Columns::name).toString();
  info.description = row.value(Columns::description).toString();
  info.fullPath = row.value(Columns::fullPath).toString();
  info.fileSize = qint64(row.value(Columns::fileSize).toULongLong());
  info.format = row.value(Columns::format).toString();
  info.createDate = row.value(Columns::createDate).toDateTime();
  info.accessDate = row.value(Columns::accessDate).toDateTime();
  info.modifyDate = row.value(Columns::modifyDate).toDateTime();
  info.rating = row.value(Columns::rating).toInt();
  info.resolutionX = row.value(Columns::resolutionX).toInt();
  info.resolutionY = row.value(Columns::resolutionY).toInt();
  info.duration = row.value(Columns::duration).toInt();
  info.aspectRatioX = row.value(Columns::aspectRatioX).toInt();
  info.aspectRatioY = row.value(Columns::aspectRatioY).toInt();
  info.artist = row.value(Columns::artist).toString();
  info.genre = row.value(Columns::genre).toString();
  info.thumbnail = row.value(Columns::thumbnail).toByteArray();
  info.year = row.value(Columns::year).toInt();
  info.lastPlayed = row.value(Columns::lastPlayed).toDateTime();
  info.mostPlayed = row.value(Columns::mostPlayed).toInt();
  // Flags are stored as integers, and any non-zero value counts as set.
  info.fIsDeleted = row.value(Columns::fIsDeleted).toInt() != 0;
  info.fIsEdited = row.value(Columns::fIsEdited).toInt() != 0;
  info.originalPath = row.value(Columns::originalPath).toString();
  info.fIsCaptured = row.value(Columns::fIsCaptured).toInt() != 0;
  info.markIn = row.value(Columns::markIn).toInt();
  info.markOut = row.value(Columns::markOut).toInt();
  return info;
}

// Flags are written as the literals 1 and 0.
QString flagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// Dates are written with milliseconds: the upserts compare to the
// millisecond, so a date cut to seconds would look changed forever.
QString dateText(const QDateTime& date) { return date.toString(Qt::ISODateWithMs); }

void addColumns(modelsql::UpdateStatement& update, const DBVideoInfo& row, QVFileUpdateFlag mask) {
  using namespace VideoUpdate;
  // Numbers and flags go in as literal text, while names, dates, paths, duration and the thumbnail
  // are bound as values.
  if (mask & Name) update.bound("name", row.name);
  if (mask & FileSize) update.literal("fileSize", QString::number(row.fileSize));
  if (mask & ModifyDate) update.bound("modifyDate", dateText(row.modifyDate));
  if (mask & Rating) update.literal("rating", QString::number(row.rating));
  if (mask & Description) update.bound("description", row.description);
  if (mask & Artist) update.bound("artist", row.artist);
  if (mask & Genre) update.bound("genre", row.genre);
  if (mask & Year) update.literal("year", QString::number(row.year));
  if (mask & LastPlayed) update.bound("lastPlayed", dateText(row.lastPlayed));
  if (mask & MostPlayed) update.literal("mostPlayed", QString::number(row.mostPlayed));
  if (mask & IsDeleted) update.literal("fIsDeleted", flagText(row.fIsDeleted));
  if (mask & IsEdited) update.literal("fIsEdited", flagText(row.fIsEdited));
  if (mask & OriginalPath) update.bound("originalPath", row.originalPath);
  if (mask & Duration) update.bound("duration", row.duration);
  if (mask & Thumbnail) update.bound("thumbnail", row.thumbnail);
  // One mask bit covers all four size and aspect columns.
  if (mask & ResolutionAspect) {
    update.literal("resolutionX", QString::number(row.resolutionX));
    update.literal("resolutionY", QString::number(row.resolutionY));
    update.literal("aspectRatioX", QString::number(row.aspectRatioX));
    update.literal("aspectRatioY", QString::number(row.aspectRatioY));
  }
}

// The columns that the video information service reads.
constexpr QVFileUpdateFlag kServiceColumns = VideoUpdate::Artist | VideoUpdate::Genre |
                                             VideoUpdate::Year | VideoUpdate::Duration |
                                             VideoUpdate::Thumbnail | VideoUpdate::ResolutionAspect;

// Must copy the same fields that kServiceColumns writes, so a merged item matches its stored row.
void copyServiceColumns(const DBVideoInfo& from, DBVideoInfo& to) {
  to.artist = from.artist;
  to.genre = from.genre;
  to.year = from.year;
  to.duration = from.duration;
  to.thumbnail = from.thumbnail;
  to.resolutionX = from.resolutionX;
  to.resolutionY = from.resolutionY;
  to.aspectRatioX = from.aspectRatioX;
  to.aspectRatioY = from.aspectRatioY;
}

bool writeColumns(VideoInfoDB* table, const DBVideoInfo& row, QVFileUpdateFlag mask) {
  modelsql::UpdateStatement update(table->getTableName());
  addColumns(update, row, mask);
  return modelsql::exec(table, update.sql(row.id), update.values());
}

// The stored rows of info's file and marks, with what the upserts compare.
QVector<modelsql::Row> storedRowsOf(VideoInfoDB* table, const DBVideoInfo& info) {
  // A row is identified by path plus both marks, so the whole file and each marked part are
  // separate rows.
  return modelsql::rows(table,
                        modelsql::forTable(table,
                                           "select id, modifyDate, fileSize, fIsDeleted from %1 "
                                           "where fullPath=? and markIn=? and markOut=? "),
                        {info.fullPath, info.markIn, info.markOut});
}

bool unchangedFile(const modelsql::Row& stored, const DBVideoInfo& info) {
  return filerows::unchanged(stored.value("modifyDate"), stored.value("fileSize"), info.modifyDate,
                             info.fileSize, false);
}

// Negative marks at both ends mean the row covers the whole file.
bool isWholeFile(const DBVideoInfo& row) { return row.markIn < 0 && row.markOut < 0; }

// The thumbnail bytes stored in the row id; null when it has none.
QByteArray storedThumbnail(int id) {
  VideoInfoDB* table = videoTable();
  if (!table) return QByteArray();
  const QVector<modelsql::Row> found =
      modelsql::rows(table, modelsql::forTable(table, "select thumbnail from %1 where id=?"), {id});
  // No row and a null column both give a null array. addPhotoFile treats that as a missing
  // thumbnail and queues the video for the service.
  return found.isEmpty() ? QByteArray() : found.first().value("thumbnail").toByteArray();
}

// A changed file's facts go to its stored row info.id; the user's columns
// stay, in the row and in the listed items, which take the row as stored.
bool refreshChangedVideo(OrvVideoFiles& files, VideoInfoDB* table, DBVideoInfo& info) {
  // If the refresh fails, the list is left untouched. Otherwise a temporary item carries the
  // refreshed row into updatePhotoFile.
  if (!filerows::refreshVideo(table, info)) return false;
  OrvVideoFile item;
  item.setDBImageInfo(info);
  files.updatePhotoFile(&item);
  return true;
}

}  // namespace

OrvVideoFiles::OrvVideoFiles(QObject* parent)
  : QObject(parent), m_service(new VideoBackgroundService(this)) {
  // Registering the pointer type lets signals that carry OrvVideoFile* cross threads through
  // queued connections.
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
}

OrvVideoFiles::~OrvVideoFiles() {
  // The service goes first: its thread must not reach items being freed.
  delete m_service;
  m_service = nullptr;
  clearPhotoFiles();
}

void OrvVideoFiles::clearPhotoFiles() { m_items.lockedClear(); }

int OrvVideoFiles::photoFilesCount() { return m_items.lockedCount(); }

OrvVideoFile* OrvVideoFiles::getPhotoFile(int index) { return m_items.lockedAt(index); }

int OrvVideoFiles::getPhotoFileIndex(const QString& fullPath) {
  return m_items.lockedIndexWhere([&fullPath](const OrvVideoFile& file) {
    // Only whole-file rows match a path, so a marked part never answers for its file.
    return file.m_dbVideoInfo.fullPath == fullPath && isWholeFile(file.m_dbVideoInfo);
  });
}

OrvVideoFile* OrvVideoFiles::findPhotoFile(const QString& fullPath) {
  return getPhotoFile(getPhotoFileIndex(fullPath));
}

OrvVideoFile* OrvVideoFiles::findPhotoFileByID(int id) { return m_items.lockedWithId(id); }

int OrvVideoFiles::_addPhotoFile(OrvVideoFile* file) { return m_items.append(file); }

int OrvVideoFiles::_updatePhotoFile(OrvVideoFile* file) { return m_items.lockedAssign(*file); }

bool OrvVideoFiles::_deletePhotoFile(OrvVideoFile* file) {
  // The item is unlisted and stripped under one lock, because the service's thread also reads
  // listed items.
  QMutexLocker locker(&m_items.mutex());
  OrvVideoFile* stored = m_items.unlist(file->m_dbVideoInfo.id);
  if (!stored) return false;
  // Kept allocated until the collection goes, but without its thumbnail
  // bytes (the row keeps them): a big delete would otherwise hold hundreds
  // of megabytes. Dropped under the lock, as other threads read items.
  stored->m_dbVideoInfo.thumbnail = QByteArray();
  stored->m_thumbnailDropped = true;
  return true;
}

bool OrvVideoFiles::addPhotoFile(OrvVideoFile* file) {
  // A video that left another collection (the trash's, the library's) comes
  // without the thumbnail bytes its row holds: they are read back rather
  // than decoded from the file again, which may be gone.
  const bool refill = file->m_thumbnailDropped;
  // The stored bytes are read before the lock is taken, so the database read does not block other
  // threads using the list.
  const QByteArray stored = refill ? storedThumbnail(file->m_dbVideoInfo.id) : QByteArray();
  QMutexLocker locker(&m_items.mutex());
  // Copy construction carries every field over, flags included, and the refill then replaces the
  // dropped bytes.
  auto* copy = new (std::nothrow) OrvVideoFile(*file);
  if (!copy) return false;
  if (refill) {
    copy->m_dbVideoInfo.thumbnail = stored;
    copy->m_thumbnailDropped = false;
  }
  // Checked once, on add. Nothing in this file updates the flag later.
  copy->m_fileExists = QFileInfo::exists(copy->m_dbVideoInfo.fullPath);
  const int index = _addPhotoFile(copy);
  // A current video with no thumbnail bytes is marked not done and the service is restarted so it
  // gets read. Trashed videos are never queued.
  if (copy->m_dbVideoInfo.thumbnail.isNull() && !copy->m_dbVideoInfo.fIsDeleted) {
    copy->m_infoDone = false;
    if (m_service) m_service->Restart();
  }
  emit photoFileAdded(index, copy);
  return true;
}

bool OrvVideoFiles::updatePhotoFile(OrvVideoFile* file) {
  const int index = _updatePhotoFile(file);
  // A negative index from the assign means no listed item took the row, and then no signal is
  // sent.
  if (index >= 0) emit photoFileUpdated(index, getPhotoFile(index));
  return true;
}

bool OrvVideoFiles::deletePhotoFile(OrvVideoFile* file) {
  if (!_deletePhotoFile(file)) return false;
  emit photoFileDeleted(file);
  return true;
}

OrvVideoFile* OrvVideoFiles::GetNextFileToDO() {
  QMutexLocker locker(&m_items.mutex());
  for (OrvVideoFile* file : m_items.items()) {
    // An item is handed out only if it is not done and no completed read for its id is still
    // waiting to be merged. This keeps it from being handed out twice between a report and the
    // merge.
    if (!file->m_infoDone && !isCompleted(file->m_dbVideoInfo.id)) {
      // The service gets a separate heap copy, so its read works apart from the listed item, which
      // may change or leave the list meanwhile.
      auto* copy = new (std::nothrow) OrvVideoFile(*file);
      if (copy && m_service) m_service->Restart();
      return copy;
    }
  }
  // Null means no video is left to read.
  return nullptr;
}

void OrvVideoFiles::completeVideoInfo(const OrvVideoFile& item, bool read) {
  const int id = item.m_dbVideoInfo.id;
  {
    QMutexLocker locker(&m_items.mutex());
    const OrvVideoFile* listed = m_items.firstWithId(id);
    if (!listed) return;  // it left the collection during the read
    if (listed->m_dbVideoInfo.fIsDeleted)
      read = false;  // it left the library: its row takes nothing
  }
  // A failed write still marks the video done in memory, so that the same
  // video is not read again at once, over and over.
  VideoInfoDB* table = videoTable();
  // The write runs outside the lock, so database work never holds the list. A missing table or a
  // failed write turns the result into not read.
  if (read && (!table || !writeColumns(table, item.m_dbVideoInfo, kServiceColumns))) read = false;
  {
    QMutexLocker locker(&m_items.mutex());
    // A read that was not written is still queued, so the merge marks the item done without
    // copying any columns.
    m_completed.append({item.m_dbVideoInfo, read});
  }
  // With the default connection this runs directly when called on the object's thread and is
  // posted to that thread otherwise. One merge can take several queued reads, and a later call
  // then finds the queue empty.
  QMetaObject::invokeMethod(this, [this] { mergeCompletedReads(); });
}

bool OrvVideoFiles::isCompleted(int id) const {
  // A linear scan of the waiting reads. The caller must hold the list mutex, as GetNextFileToDO
  // does.
  return std::any_of(m_completed.cbegin(), m_completed.cend(),
                     [id](const CompletedRead& done) { return done.info.id == id; });
}

// Runs on the collection's thread. Every listed item of a row (a row loaded
// twice is listed twice) takes its result.
void OrvVideoFiles::mergeCompletedReads() {
  QVector<int> merged;
  {
    QMutexLocker locker(&m_items.mutex());
    for (const CompletedRead& done : qAsConst(m_completed)) {
      for (OrvVideoFile* stored : m_items.allWithId(done.info.id)) {
        if (done.read) copyServiceColumns(done.info, stored->m_dbVideoInfo);
        stored->m_infoDone = true;
        merged << m_items.indexOf(stored);
      }
    }
    m_completed.clear();
  }
  // The indices are collected under the lock and signalled after it is released, so slots can lock
  // the list again.
  for (int index : qAsConst(merged)) emit photoFileUpdated(index, getPhotoFile(index));
}

void OrvVideoFiles::lockBuffer() { m_items.mutex().lock(); }

void OrvVideoFiles::unlockBuffer() { m_items.mutex().unlock(); }

void OrvVideoFiles::copyBuffer(QVector<OrvVideoFile*>& files) { m_items.copyTo(files); }

void OrvVideoFiles::copyBuffer(QList<OrvVideoFile*>& files) { m_items.copyTo(files); }

void OrvVideoFiles::threadOpenConnection() {
  if (VideoInfoDB* table = videoTable()) table->openConnection();
}

void OrvVideoFiles::threadCloseConnection() {
  if (VideoInfoDB* table = videoTable()) table->closeConnection();
}

void OrvVideoFiles::loadRows(const char* where, bool withCaptured, bool skipKnownIds) {
  VideoInfoDB* table = videoTable();
  if (!table) return;
  // Read to the end first, so that the service's writes are not held up by
  // an open read.
  bool whole = false;
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, schema::selectRows<Columns>(where)), {}, &whole)) {
    // With skipKnownIds, a row whose id is already listed is skipped, so the roll and the trash
    // can be reloaded into a filled list.
    if (skipKnownIds && findPhotoFileByID(row.value(Columns::id).toInt())) continue;
    OrvVideoFile item;
    item.m_dbVideoInfo = rowFrom(row);
    // The roll load forces fIsCaptured on its items, while the other loads keep the stored value.
    if (!withCaptured) item.m_dbVideoInfo.fIsCaptured = true;
    addPhotoFile(&item);
  }
  // Set when the read did not cover every row. Nothing here clears it.
  if (!whole) m_readInPart = true;
}

void OrvVideoFiles::loadImageInfoFromDatabase() { loadRows("where fIsDeleted=0 ", true, false); }

void OrvVideoFiles::loadVideoRoll() {
  loadRows("where fIsCaptured=1 and fIsDeleted=0 ", false, true);
}

void OrvVideoFiles::loadTrashCan() { loadRows("where fIsDeleted=1", true, true); }

bool OrvVideoFiles::addPhotoFileToDB(DBVideoInfo& info) {
  VideoInfoDB* table = videoTable();
  if (!table) return false;
  // Only the first stored row for this path and these marks is considered.
  const QVector<modelsql::Row> found = storedRowsOf(table, info);
  if (!found.isEmpty()) {
    const modelsql::Row& row = found.first();
    // A trashed row is revived and listed. A current row is refreshed only when its date or size
    // changed, and left alone otherwise.
    if (row.value("fIsDeleted").toInt() != 0) {
      info.id = row.value("id").toInt();
      if (collcore::setDeleted(table, info.id, false)) {
        OrvVideoFile item;
        item.setDBImageInfo(info);
        addPhotoFile(&item);
      }
    } else if (!unchangedFile(row, info)) {
      info.id = row.value("id").toInt();
      refreshChangedVideo(*this, table, info);
    }
    return true;
  }
  // A new row is listed only when insertRecord succeeds.
  if (table->insertRecord(&info)) {
    OrvVideoFile item;
    item.setDBImageInfo(info);
    addPhotoFile(&item);
  }
  return true;
}

// Works like addPhotoFileToDB, except that it never revives a trashed row and never lists an
// inserted one.
bool OrvVideoFiles::_savePhotoFileToDB(DBVideoInfo& info) {
  VideoInfoDB* table = videoTable();
  if (!table) return false;
  const QVector<modelsql::Row> found = storedRowsOf(table, info);
  if (found.isEmpty()) {
    table->insertRecord(&info);
    return true;
  }
  const modelsql::Row& row = found.first();
  if (!unchangedFile(row, info)) {
    info.id = row.value("id").toInt();
    refreshChangedVideo(*this, table, info);
  }
  return true;
}

bool OrvVideoFiles::updatePhotoFileToDB(OrvVideoFile* file, QVFileUpdateFlag mask) {
  VideoInfoDB* table = videoTable();
  if (!table || !file) return false;
  const bool ok = writeColumns(table, file->m_dbVideoInfo, mask);
  if (ok) updatePhotoFile(file);
  return ok;
}

bool OrvVideoFiles::sendPhotoFileToTrashcan(OrvVideoFile* file) {
  // The item is unlisted before its flag is flipped. When file is the listed item itself, it now
  // carries m_thumbnailDropped, so adding it to another collection reads its thumbnail back from
  // the row.
  const bool ok = file && collcore::trashRow(videoTable(), file->m_dbVideoInfo.id);
  if (ok) {
    deletePhotoFile(file);
    file->m_dbVideoInfo.fIsDeleted = true;
  }
  return ok;
}

bool OrvVideoFiles::RestorePhotoFileFromTrashcan(OrvVideoFile* file) {
  const bool ok = file && collcore::restoreRow(videoTable(), file->m_dbVideoInfo.id);
  if (ok) {
    deletePhotoFile(file);
    file->m_dbVideoInfo.fIsDeleted = false;
  }
  return ok;
}

bool OrvVideoFiles::EmptyPhotoFile(OrvVideoFile* file, bool deleted) {
  // deleted is passed through to the erase, and the item leaves the list only when the erase
  // succeeds.
  const bool ok = file && collcore::eraseRow(videoTable(), file->m_dbVideoInfo.id, deleted);
  if (ok) deletePhotoFile(file);
  return ok;
}

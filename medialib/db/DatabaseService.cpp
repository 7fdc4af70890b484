/*
 * One process-wide service owns every table object and opens and closes them as a set, either the
 * photo tables or the video tables. Initialize opens all connections of the chosen set, then
 * creates missing tables and indexes; UnInitialize closes the same set. The set a thread opened is
 * pushed onto a per-thread stack. Each UnInitialize must therefore run on the thread of its
 * Initialize and pairs with the latest one there, even when another thread has switched m_mode in
 * the meantime.
 */
#include "DatabaseService.h"

#include <QMutexLocker>

#include "CommonFunc.h"

namespace {

DatabaseService theDatabaseService;

}  // namespace

// Always the address of the static instance, so it is never null.
DatabaseService* getDatabaseService() { return &theDatabaseService; }

// Starts in photo mode until the first Initialize. UnInitialize does not read m_mode; it pops the
// calling thread's own mode instead.
DatabaseService::DatabaseService() : m_mode(true) {}

DatabaseService::~DatabaseService() = default;

QVector<SQLiteDatabase*> DatabaseService::photoTables(TableOrder order) {
  const QVector<SQLiteDatabase*> local = {&m_albumFileListDB,
                                          &m_albumInfoDB,
                                          &m_imageInfoDB,
                                          &m_imageThumbnailMiniDB,
                                          &m_imageThumbnailSmallDB,
                                          &m_imageThumbnailMediumDB,
                                          &m_imageThumbnailLargeDB,
                                          &m_imageFaceInfoDB,
                                          &m_peopleFaceDB,
                                          &m_peopleGroupDB,
                                          &m_peopleGroupPeopleListDB,
                                          &m_peopleInfoDB};
  const QVector<SQLiteDatabase*> online = {
      &m_onlineAlbumFileListDB,       &m_onlineAlbumInfoDB,
      &m_onlineImageInfoDB,           &m_onlineImageThumbnailMiniDB,
      &m_onlineImageThumbnailSmallDB, &m_onlineImageThumbnailMediumDB,
      &m_onlineImageThumbnailLargeDB};
  const QVector<SQLiteDatabase*> tagsAndAddresses = {&m_addrListDB, &m_tagListDB};
  // Opening puts the online tables before the address and tag tables, closing puts them after, and
  // the local tables come first either way.
  if (order == OpeningOrder) return local + online + tagsAndAddresses;
  return local + tagsAndAddresses + online;
}

QVector<SQLiteDatabase*> DatabaseService::videoTables() {
  return {&m_videoInfoDB, &m_videoPlayListDB, &m_videoPlayListMappingDB};
}

void DatabaseService::Initialize(bool photo) {
  // A database that another connection holds locked costs one wait in all,
  // not one per statement.
  SQLiteDatabase::OperationWait wait;
  m_mode = photo;
  pushMode(photo);
  const QVector<SQLiteDatabase*> tables = photo ? photoTables(OpeningOrder) : videoTables();
  // All connections of the set are opened before any table is created.
  for (SQLiteDatabase* table : tables) table->openConnection();
  if (photo) {
    createPhotoTables();
  } else {
    for (SQLiteDatabase* table : tables) table->createTable();
    // A new video is looked up by its path; files made before the index
    // get it here.
    m_videoInfoDB.createIndex();
  }
}

void DatabaseService::createPhotoTables() {
  m_albumFileListDB.createTable();
  m_albumInfoDB.createTable();
  m_imageInfoDB.createTable();
  m_imageInfoDB.createIndex();
  // The casts give the braced list one element type, which the range-for needs.
  for (ImageThumbnailDB* thumbnails : {static_cast<ImageThumbnailDB*>(&m_imageThumbnailMiniDB),
                                       static_cast<ImageThumbnailDB*>(&m_imageThumbnailSmallDB),
                                       static_cast<ImageThumbnailDB*>(&m_imageThumbnailMediumDB),
                                       static_cast<ImageThumbnailDB*>(&m_imageThumbnailLargeDB)}) {
    thumbnails->createTable();
    thumbnails->createIndex();
  }
  m_imageFaceInfoDB.createTable();
  m_peopleFaceDB.createTable();
  m_peopleGroupDB.createTable();
  m_peopleGroupPeopleListDB.createTable();
  m_peopleInfoDB.createTable();
  m_addrListDB.createTable();
  m_addrListDB.createIndex();
  m_tagListDB.createTable();
  m_tagListDB.createIndex();
  m_onlineAlbumFileListDB.createTable();
  m_onlineAlbumInfoDB.createTable();
  m_onlineImageInfoDB.createTable();
  m_onlineImageInfoDB.createIndex();
  for (OnlineImageThumbnailDB* thumbnails :
       {static_cast<OnlineImageThumbnailDB*>(&m_onlineImageThumbnailMiniDB),
        static_cast<OnlineImageThumbnailDB*>(&m_onlineImageThumbnailSmallDB),
        static_cast<OnlineImageThumbnailDB*>(&m_onlineImageThumbnailMediumDB),
        static_cast<OnlineImageThumbnailDB*>(&m_onlineImageThumbnailLargeDB)}) {
    thumbnails->createTable();
    thumbnails->createIndex();
  }
}

void DatabaseService::UnInitialize() {
  // A thread with no pushed mode closes the photo set.
  const QVector<SQLiteDatabase*> tables = popMode() ? photoTables(ClosingOrder) : videoTables();
  for (SQLiteDatabase* table : tables) table->closeConnection();
}

void DatabaseService::pushMode(bool photo) {
  QMutexLocker locker(&m_modeLock);
  // The mode is appended, not replaced, so nested Initialize calls on one thread unwind in reverse
  // order.
  m_threadModes[QueryCurrentThreadId()].append(photo);
}

bool DatabaseService::popMode() {
  QMutexLocker locker(&m_modeLock);
  const quint32 threadId = QueryCurrentThreadId();
  auto it = m_threadModes.find(threadId);
  if (it == m_threadModes.end()) return true;
  const bool photo = it->takeLast();
  // An emptied stack is dropped, so the map keeps only threads that still have an open Initialize.
  if (it->isEmpty()) m_threadModes.erase(it);
  return photo;
}

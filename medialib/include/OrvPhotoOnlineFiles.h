// The in-memory model of the photos of online albums over OnlineImageInfo
// and the four online thumbnail tables. The library only stores and
// returns what the host gives it: nothing here fetches or uploads photos.
#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "CIsLoadCancled.h"
#include "DBOnlineImageInfo.h"
#include "DBOnlineImageThumbnail.h"
#include "OrvPhotoOnlineFile.h"
#include "core/ItemStore.h"
#include "core/PictureMask.h"

// Columns that updatePhotoOnlineFileToDB() writes; the bits of the local
// photo mask. fullPath, category, imageId and syncUrl are never rewritten.
using QOnlinePhotoUpdateFlag = quint32;
namespace OnlinePhotoUpdate {
using namespace picturecolumns;
}

inline int onlinePhotoRowId(const OrvPhotoOnlineFile& file) { return file.m_dbOnlineImageInfo.id; }

// Owns deep copies of its items; one non-recursive mutex guards the list.
// photoOnlineFileAdded is emitted while the mutex is held (a directly
// connected slot must not call a locking operation of the collection);
// Updated and Deleted after unlocking. A removed item is unlisted but stays
// allocated until the collection is destroyed, so views and the host can
// still read it while they handle photoOnlineFileDeleted.
//
// Database operations run on the calling thread's connections, opened with
// threadOpenConnection() on that thread.
class OrvPhotoOnlineFiles : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoOnlineFiles(QObject* parent = nullptr);
  ~OrvPhotoOnlineFiles() override;

  int photoOnlineFilesCount();
  OrvPhotoOnlineFile* getPhotoOnlineFile(int index);
  OrvPhotoOnlineFile* findPhotoOnlineFile(QString& fullPath);
  int getPhotoOnlineFileIndex(QString& fullPath);
  OrvPhotoOnlineFile* findPhotoOnlineFileByID(int id);

  bool addPhotoOnlineFile(OrvPhotoOnlineFile* file);
  bool updatePhotoOnlineFile(OrvPhotoOnlineFile* file);
  bool deletePhotoOnlineFile(OrvPhotoOnlineFile* file);

  void lockBuffer();
  void unlockBuffer();
  // Call between lockBuffer() and unlockBuffer().
  void copyBuffer(QVector<OrvPhotoOnlineFile*>& files);
  void copyBuffer(QList<OrvPhotoOnlineFile*>& files);
  QStringList getAllPhotoOnlineFilesTagList();

  void threadOpenConnection();
  void threadCloseConnection();
  void loadOnlineImageInfoFromDatabase(CIsLoadCancled* cancel);
  void loadDeletedOnlineImageInfoFromDatabase();
  // True once a load stopped on a failed step (a damaged page, a lock):
  // the collection then holds only part of the stored rows.
  bool isReadInPart() const { return m_readInPart; }

  bool addPhotoOnlineFileToDB(DBOnlineImageInfo& info, DBOnlineImageThumbnail& mini,
                              DBOnlineImageThumbnail& small, DBOnlineImageThumbnail& medium,
                              DBOnlineImageThumbnail& large);
  bool updatePhotoOnlineFileToDB(OrvPhotoOnlineFile* file, QOnlinePhotoUpdateFlag mask);
  bool sendPhotoOnlineFileToTrashcan(OrvPhotoOnlineFile* file);
  bool restorePhotoOnlineFileToLib(OrvPhotoOnlineFile* file);
  bool deletePhotoOnlineFileFromDB(OrvPhotoOnlineFile* file);
  bool restoreDBImageInfo4LostOnlineFile(OrvPhotoOnlineFile* file, DBOnlineImageThumbnail& mini,
                                         DBOnlineImageThumbnail& small,
                                         DBOnlineImageThumbnail& medium,
                                         DBOnlineImageThumbnail& large);

  void beginTransaction();
  void endTransaction();
  void synchronousOff();
  void synchronousOn();

 signals:
  void photoOnlineFileAdded(int index, OrvPhotoOnlineFile* file);
  void photoOnlineFileUpdated(int index, OrvPhotoOnlineFile* file);
  void photoOnlineFileDeleted(OrvPhotoOnlineFile* file);
  // Declared for hosts; never emitted.
  void isLoadDatabaseCanceled(bool& canceled);

 private:
  int _addPhotoOnlineFile(OrvPhotoOnlineFile* file);
  int _updatePhotoOnlineFile(OrvPhotoOnlineFile* file);
  bool _deletePhotoOnlineFile(OrvPhotoOnlineFile* file);
  bool saveMiniThumbnail(DBOnlineImageThumbnail& thumbnail);
  bool saveSmallThumbnail(DBOnlineImageThumbnail& thumbnail);
  bool saveMediumThumbnail(DBOnlineImageThumbnail& thumbnail);
  bool saveLargeThumbnail(DBOnlineImageThumbnail& thumbnail);
  bool saveFourThumbnails(DBOnlineImageThumbnail& mini, DBOnlineImageThumbnail& small,
                          DBOnlineImageThumbnail& medium, DBOnlineImageThumbnail& large);
  // Lists the whole OnlineImageInfo rows that where (the clause after the table) picks.
  void loadRows(const char* where, CIsLoadCancled* cancel);
  bool setDeletedFlag(OrvPhotoOnlineFile* file, bool deleted);
  void clearPhotoOnlineFiles();

  collcore::ItemStore<OrvPhotoOnlineFile, &onlinePhotoRowId> m_items;
  bool m_readInPart = false;
};

Q_DECLARE_METATYPE(OrvPhotoOnlineFile*)

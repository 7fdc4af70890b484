// The in-memory model of the local photo library over ImageInfo and the
// four thumbnail tables.
#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "CIsLoadCancled.h"
#include "DBImageInfo.h"
#include "DBImageThumbnail.h"
#include "OrvPhotoFile.h"
#include "core/ItemStore.h"
#include "core/PictureMask.h"

// Columns that updatePhotoFileToDB() writes (PhotoUpdate::Name, ...,
// PhotoUpdate::All); fullPath and fIsPhotoRoll are never rewritten.
using QPhotoUpdateFlag = quint32;
namespace PhotoUpdate {
using namespace picturecolumns;
}

inline int photoRowId(const OrvPhotoFile& file) { return file.m_dbImageInfo.id; }

// Owns deep copies of its items. Any thread may call the list operations;
// one non-recursive mutex guards the list (not the items).
//
// photoFileAdded is emitted while the mutex is held: a slot connected
// directly must not call a locking operation of the same collection.
// photoFileUpdated and photoFileDeleted are emitted after unlocking.
//
// A removed item is no longer listed but stays allocated until the
// collection is destroyed, so views and the host can still read it while
// they handle photoFileDeleted.
//
// Database operations run on the calling thread's connections, opened with
// threadOpenConnection() on that thread.
class OrvPhotoFiles : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoFiles(QObject* parent = nullptr);
  ~OrvPhotoFiles() override;

  int photoFilesCount();
  OrvPhotoFile* getPhotoFile(int index);
  OrvPhotoFile* findPhotoFile(const QString& fullPath);
  int getPhotoFileIndex(const QString& fullPath);
  OrvPhotoFile* findPhotoFileByID(int id);

  // Stores a copy of file (row only) and emits photoFileAdded.
  bool addPhotoFile(OrvPhotoFile* file);
  // The stored item with file's id takes file's row; always true.
  bool updatePhotoFile(OrvPhotoFile* file);
  bool updatePhotoFile4FaceDetected(OrvPhotoFile* file);
  // Unlists the stored item with file's id; emits photoFileDeleted(file)
  // whether or not one matched. Always true.
  bool deletePhotoFile(OrvPhotoFile* file);

  void lockBuffer();
  void unlockBuffer();
  // Call between lockBuffer() and unlockBuffer().
  void copyBuffer(QVector<OrvPhotoFile*>& files);
  void copyBuffer(QList<OrvPhotoFile*>& files);

  QStringList getAllPhotoFilesTagList();
  QStringList getAllPhotoFilesPlaceList();

  void threadOpenConnection();
  void threadCloseConnection();

  void loadImageInfoFromDatabase(CIsLoadCancled* cancel);
  void loadDeletedImageInfoFromDatabase();
  void loadPhotoRoll();
  // True once a load stopped on a failed step (a damaged page, a lock):
  // the collection then holds only part of the stored rows.
  bool isReadInPart() const { return m_readInPart; }

  bool addPhotoFileToDB(DBImageInfo& info, DBImageThumbnail& mini, DBImageThumbnail& small,
                        DBImageThumbnail& medium, DBImageThumbnail& large);
  bool _savePhotoFileToDB(DBImageInfo& info, DBImageThumbnail& mini, DBImageThumbnail& small,
                          DBImageThumbnail& medium, DBImageThumbnail& large);
  bool updatePhotoFileToDB(OrvPhotoFile* file, QPhotoUpdateFlag mask);
  bool sendPhotoFileToTrashcan(OrvPhotoFile* file);
  bool restorePhotoFileToLib(OrvPhotoFile* file);
  bool deletePhotoFileFromDB(OrvPhotoFile* file);
  bool saveModifiedPhoto(OrvPhotoFile* file, QString& newPath, bool backToOriginal,
                         DBImageThumbnail& mini, DBImageThumbnail& small, DBImageThumbnail& medium,
                         DBImageThumbnail& large);
  bool restoreDBImageInfo4LostImageFile(OrvPhotoFile* file, DBImageThumbnail& mini,
                                        DBImageThumbnail& small, DBImageThumbnail& medium,
                                        DBImageThumbnail& large);

  void beginTransaction();
  void endTransaction();
  void synchronousOff();
  void synchronousOn();

 signals:
  void photoFileAdded(int index, OrvPhotoFile* file);
  void photoFileUpdated(int index, OrvPhotoFile* file);
  void photoFileDeleted(OrvPhotoFile* file);
  // Declared for hosts; never emitted.
  void isLoadDatabaseCanceled(bool& canceled);

 private:
  int _addPhotoFile(OrvPhotoFile* file);
  int _updatePhotoFile(OrvPhotoFile* file);
  bool _deletePhotoFile(OrvPhotoFile* file);
  bool saveMiniThumbnail(DBImageThumbnail& thumbnail);
  bool saveSmallThumbnail(DBImageThumbnail& thumbnail);
  bool saveMediumThumbnail(DBImageThumbnail& thumbnail);
  bool saveLargeThumbnail(DBImageThumbnail& thumbnail);
  bool saveFourThumbnails(DBImageThumbnail& mini, DBImageThumbnail& small, DBImageThumbnail& medium,
                          DBImageThumbnail& large);
  // Lists the whole ImageInfo rows that where (the clause after the table) picks.
  void loadRows(const char* where, CIsLoadCancled* cancel, bool skipKnownIds);
  bool setDeletedFlag(OrvPhotoFile* file, bool deleted);
  void clearPhotoFiles();

  // Looked up by id through a hash (the first listed item of an id);
  // assumes a listed item's id is not changed in place.
  collcore::ItemStore<OrvPhotoFile, &photoRowId> m_items;
  bool m_readInPart = false;
};

Q_DECLARE_METATYPE(OrvPhotoFile*)

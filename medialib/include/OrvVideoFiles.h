// The in-memory model of the library's videos over the VideoInfo table.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVector>

#include "DBVideoInfo.h"
#include "OrvVideoFile.h"
#include "core/ItemStore.h"

class VideoBackgroundService;

inline int videoRowId(const OrvVideoFile& file) { return file.m_dbVideoInfo.id; }

// Columns that updatePhotoFileToDB() writes. VideoUpdate::All (0xFFFFFF)
// leaves resolution and aspect ratio alone; ResolutionAspect (outside All)
// writes those four columns too.
using QVFileUpdateFlag = quint32;
namespace VideoUpdate {
enum : quint32 {
  Name = 0x1,
  FileSize = 0x2,
  ModifyDate = 0x4,
  Rating = 0x8,
  Description = 0x10,
  Artist = 0x20,
  Genre = 0x40,
  Year = 0x80,
  LastPlayed = 0x100,
  MostPlayed = 0x200,
  IsDeleted = 0x400,
  IsEdited = 0x800,
  OriginalPath = 0x1000,
  Thumbnail = 0x2000,
  Duration = 0x4000,
  All = 0xFFFFFF,
  ResolutionAspect = 0x1000000,
};
}

// The collection pattern of OrvPhotoFiles (owned copies, one non-recursive
// mutex, photoFileAdded under the lock, removed items kept allocated until
// the collection goes). Each collection owns a VideoBackgroundService that
// completes videos stored without a thumbnail; photoFileUpdated is then
// emitted on the service's thread.
class OrvVideoFiles : public QObject {
  Q_OBJECT

 public:
  explicit OrvVideoFiles(QObject* parent = nullptr);
  ~OrvVideoFiles() override;

  int photoFilesCount();
  OrvVideoFile* getPhotoFile(int index);
  // The whole-file row of the path (markIn and markOut negative), or null.
  OrvVideoFile* findPhotoFile(const QString& fullPath);
  int getPhotoFileIndex(const QString& fullPath);
  OrvVideoFile* findPhotoFileByID(int id);

  // Stores a complete copy; a live copy without thumbnail becomes pending
  // and wakes the service.
  bool addPhotoFile(OrvVideoFile* file);
  // Emits photoFileUpdated only when an item with file's id is stored.
  bool updatePhotoFile(OrvVideoFile* file);
  // Emits photoFileDeleted only when an item with file's id was stored, and
  // returns whether one was.
  bool deletePhotoFile(OrvVideoFile* file);
  // A heap copy of the first pending item (the caller deletes it), or null.
  OrvVideoFile* GetNextFileToDO();
  // The video information service's result for item's video; read is false
  // when nothing could be read. Called on the service's thread. Writes only
  // the columns the service reads, and only while the video is listed and
  // not deleted, so that edits and trashing done during the read stay. The
  // stored items take the result and the done flag on the collection's
  // thread, where views read them (photoFileUpdated is emitted there).
  void completeVideoInfo(const OrvVideoFile& item, bool read);

  void lockBuffer();
  void unlockBuffer();
  void copyBuffer(QVector<OrvVideoFile*>& files);
  void copyBuffer(QList<OrvVideoFile*>& files);

  void threadOpenConnection();
  void threadCloseConnection();
  void loadImageInfoFromDatabase();
  void loadVideoRoll();
  void loadTrashCan();
  // True once a load stopped on a failed step (a damaged page, a lock):
  // the collection then holds only part of the stored rows.
  bool isReadInPart() const { return m_readInPart; }
  bool addPhotoFileToDB(DBVideoInfo& info);
  bool _savePhotoFileToDB(DBVideoInfo& info);
  bool updatePhotoFileToDB(OrvVideoFile* file, QVFileUpdateFlag mask);
  bool sendPhotoFileToTrashcan(OrvVideoFile* file);
  bool RestorePhotoFileFromTrashcan(OrvVideoFile* file);
  bool EmptyPhotoFile(OrvVideoFile* file, bool deleted);

 signals:
  void photoFileAdded(int index, OrvVideoFile* file);
  void photoFileUpdated(int index, OrvVideoFile* file);
  void photoFileDeleted(OrvVideoFile* file);

 private:
  int _addPhotoFile(OrvVideoFile* file);
  int _updatePhotoFile(OrvVideoFile* file);
  bool _deletePhotoFile(OrvVideoFile* file);
  void clearPhotoFiles();
  // Lists the whole VideoInfo rows that where (the clause after the table)
  // picks; without withCaptured each is listed as captured.
  void loadRows(const char* where, bool withCaptured, bool skipKnownIds);
  bool isCompleted(int id) const;
  void mergeCompletedReads();

  collcore::ItemStore<OrvVideoFile, &videoRowId> m_items;
  VideoBackgroundService* m_service;
  bool m_readInPart = false;
  // Service results waiting for the collection's thread; GetNextFileToDO
  // passes their videos over.
  struct CompletedRead {
    DBVideoInfo info;
    bool read;
  };
  QVector<CompletedRead> m_completed;  // guarded by m_items.mutex()
};

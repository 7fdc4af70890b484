// The in-memory collection of online albums over OnlineAlbumInfo and
// OnlineAlbumFileList.
#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>

#include "CIsLoadCancled.h"
#include "OrvPhotoOnlineAlbum.h"
#include "core/ItemStore.h"

inline int onlineAlbumRowId(const OrvPhotoOnlineAlbum& album) {
  return album.m_dbOnlineAlbumInfo.id;
}

// Follows the collection pattern of OrvPhotoOnlineFiles: owned deep copies, one
// non-recursive mutex over the list, photoOnlineAlbumAdded emitted under the
// lock, Updated and Deleted after it. Every stored album lives on the
// application object's thread. A removed album stays allocated until the
// collection is destroyed.
class OrvPhotoOnlineAlbums : public QObject {
  Q_OBJECT

 public:
  OrvPhotoOnlineAlbums(OrvPhotoOnlineFiles* photoFiles, QObject* parent = nullptr);
  ~OrvPhotoOnlineAlbums() override;

  // Live albums with at least one member in the online photo collection;
  // runs once.
  void loadOnlineAlbumsFromDatabase(CIsLoadCancled* cancel);
  void loadDeletedOnlineAlbumsFromDatabase();
  // True once a load stopped on a failed step, of the album rows or of an
  // album's members: the collection then holds only part of what is stored.
  bool isReadInPart() const { return m_readInPart; }

  int photoOnlineAlbumsCount();
  OrvPhotoOnlineAlbum* getOnlineAlbum(int n);
  void lockBuffer();
  void unlockBuffer();
  // Call between lockBuffer() and unlockBuffer().
  void copyBuffer(QVector<OrvPhotoOnlineAlbum*>& out);

  bool addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  bool updatePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  bool deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);

  // False, and not listed, when the album and its member rows could not all
  // be written (then none was).
  bool addPhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album);
  // Lists the stored copy with the change whichever way the save went;
  // false when the save failed, and then nothing of it was written.
  bool updatePhotoOnlineAlbumToDB(OrvPhotoOnlineAlbum* album, QOnlineAlbumUpdateFlag flags);
  bool sendPhotoOnlineAlbumToTrashcan(OrvPhotoOnlineAlbum* album);
  bool restorePhotoOnlineAlbumToLib(OrvPhotoOnlineAlbum* album);
  bool deletePhotoOnlineAlbumFromDB(OrvPhotoOnlineAlbum* album);

  void threadOpenConnection();
  void threadCloseConnection();
  void beginTransaction();
  void endTransaction();
  void synchronousOff();
  void synchronousOn();

 signals:
  void photoOnlineAlbumAdded(int index, OrvPhotoOnlineAlbum* album);
  void photoOnlineAlbumUpdated(int index, OrvPhotoOnlineAlbum* album);
  void photoOnlineAlbumDeleted(OrvPhotoOnlineAlbum* album);
  // Declared for hosts; never emitted.
  void isLoadDatabaseCanceled(bool& canceled);

 private:
  int _addPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  int _updatePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  bool _deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  // The whole OnlineAlbumInfo rows that where (the clause after the table) picks
  // become albums with members; false when a table is missing.
  bool loadRows(const char* where, CIsLoadCancled* cancel, bool noRepair);
  bool setDeletedFlag(OrvPhotoOnlineAlbum* album, bool deleted);
  void clearPhotoOnlineAlbums();

  collcore::ItemStore<OrvPhotoOnlineAlbum, &onlineAlbumRowId> m_items;
  OrvPhotoOnlineFiles* m_photoFiles;
  bool m_loaded = false;
  bool m_readInPart = false;
};

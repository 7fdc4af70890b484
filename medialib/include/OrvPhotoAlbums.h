// The in-memory collection of photo albums over AlbumInfo and AlbumFileList.
#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>

#include "CIsLoadCancled.h"
#include "OrvPhotoAlbum.h"
#include "core/ItemStore.h"

inline int albumRowId(const OrvPhotoAlbum& album) { return album.m_dbAlbumInfo.id; }

// Follows the collection pattern of OrvPhotoFiles: owned deep copies, one
// non-recursive mutex over the list, photoAlbumAdded emitted under the
// lock, Updated and Deleted after it. Every stored album lives on the
// application object's thread. A removed album stays allocated until the
// collection is destroyed.
class OrvPhotoAlbums : public QObject {
  Q_OBJECT

 public:
  OrvPhotoAlbums(OrvPhotoFiles* photoFiles, QObject* parent = nullptr);
  ~OrvPhotoAlbums() override;

  // Live albums with at least one member in the photo collection; runs once.
  void loadAlbumsFromDatabase(CIsLoadCancled* cancel);
  void loadDeletedAlbumsFromDatabase();
  // True once a load stopped on a failed step, of the album rows or of an
  // album's members: the collection then holds only part of what is stored.
  bool isReadInPart() const { return m_readInPart; }

  int photoAlbumsCount();
  OrvPhotoAlbum* getAlbum(int n);
  void lockBuffer();
  void unlockBuffer();
  // Call between lockBuffer() and unlockBuffer().
  void copyBuffer(QVector<OrvPhotoAlbum*>& out);

  bool addPhotoAlbum(OrvPhotoAlbum* album);
  bool updatePhotoAlbum(OrvPhotoAlbum* album);
  bool deletePhotoAlbum(OrvPhotoAlbum* album);

  // False, and not listed, when the album and its member rows could not all
  // be written (then none was).
  bool addPhotoAlbumToDB(OrvPhotoAlbum* album);
  // Lists the stored copy with the change whichever way the save went;
  // false when the save failed, and then nothing of it was written.
  bool updatePhotoAlbumToDB(OrvPhotoAlbum* album, QAlbumUpdateFlag flags);
  bool sendPhotoAlbumToTrashcan(OrvPhotoAlbum* album);
  bool restorePhotoAlbumToLib(OrvPhotoAlbum* album);
  bool deletePhotoAlbumFromDB(OrvPhotoAlbum* album);

  void threadOpenConnection();
  void threadCloseConnection();
  void beginTransaction();
  void endTransaction();
  void synchronousOff();
  void synchronousOn();

 signals:
  void photoAlbumAdded(int index, OrvPhotoAlbum* album);
  void photoAlbumUpdated(int index, OrvPhotoAlbum* album);
  void photoAlbumDeleted(OrvPhotoAlbum* album);
  // Declared for hosts; never emitted.
  void isLoadDatabaseCanceled(bool& canceled);

 private:
  int _addPhotoAlbum(OrvPhotoAlbum* album);
  int _updatePhotoAlbum(OrvPhotoAlbum* album);
  bool _deletePhotoAlbum(OrvPhotoAlbum* album);
  // The whole AlbumInfo rows that where (the clause after the table) picks
  // become albums with members; false when a table is missing.
  bool loadRows(const char* where, CIsLoadCancled* cancel, bool noRepair);
  bool setDeletedFlag(OrvPhotoAlbum* album, bool deleted);
  void clearPhotoAlbums();

  collcore::ItemStore<OrvPhotoAlbum, &albumRowId> m_items;
  OrvPhotoFiles* m_photoFiles;
  bool m_loaded = false;
  bool m_readInPart = false;
};

// Registry of the media library's tables.
#pragma once

#include <QHash>
#include <QMutex>
#include <QVector>

#include "AddrListDB.h"
#include "AlbumFileListDB.h"
#include "AlbumInfoDB.h"
#include "ImageFaceInfoDB.h"
#include "ImageInfoDB.h"
#include "ImageThumbnailLargeDB.h"
#include "ImageThumbnailMediumDB.h"
#include "ImageThumbnailMiniDB.h"
#include "ImageThumbnailSmallDB.h"
#include "OnlineAlbumFileListDB.h"
#include "OnlineAlbumInfoDB.h"
#include "OnlineImageInfoDB.h"
#include "OnlineImageThumbnailLargeDB.h"
#include "OnlineImageThumbnailMediumDB.h"
#include "OnlineImageThumbnailMiniDB.h"
#include "OnlineImageThumbnailSmallDB.h"
#include "PeopleFaceDB.h"
#include "PeopleGroupDB.h"
#include "PeopleGroupPeopleListDB.h"
#include "PeopleInfoDB.h"
#include "TagListDB.h"
#include "VideoInfoDB.h"
#include "VideoPlayListDB.h"
#include "VideoPlayListMappingDB.h"

// Owns one object of each table class for the whole process (see
// getDatabaseService()) and opens, creates and closes the calling thread's
// connections of the photo side or of the video side.
//
// The side is kept per thread: each UnInitialize() closes what the same
// thread's latest still-open Initialize() opened, whatever other threads
// initialise in between. Pairs nest per thread.
class DatabaseService {
 public:
  DatabaseService();
  // Closes nothing.
  virtual ~DatabaseService();

  // photo true: opens the calling thread's 21 photo-side tables, creates the
  // missing tables and the indexes. photo false: opens and creates the three
  // video tables. Results of the table operations are not looked at.
  void Initialize(bool photo);
  // Closes the side opened by the calling thread's latest open Initialize();
  // on a thread without one, the photo side (closing what it never opened
  // changes nothing).
  void UnInitialize();

  // The owned tables; never null.
  AlbumFileListDB* getAlbumFileListDB() { return &m_albumFileListDB; }
  AlbumInfoDB* getAlbumInfoDB() { return &m_albumInfoDB; }
  ImageInfoDB* getImageInfoDB() { return &m_imageInfoDB; }
  ImageThumbnailMiniDB* getImageThumbnailMiniDB() { return &m_imageThumbnailMiniDB; }
  ImageThumbnailSmallDB* getImageThumbnailSmallDB() { return &m_imageThumbnailSmallDB; }
  ImageThumbnailMediumDB* getImageThumbnailMediumDB() { return &m_imageThumbnailMediumDB; }
  ImageThumbnailLargeDB* getImageThumbnailLargeDB() { return &m_imageThumbnailLargeDB; }
  ImageFaceInfoDB* getImageFaceInfoDB() { return &m_imageFaceInfoDB; }
  AddrListDB* getAddrListDB() { return &m_addrListDB; }
  TagListDB* getTagListDB() { return &m_tagListDB; }
  VideoInfoDB* getVideoInfoDB() { return &m_videoInfoDB; }
  VideoPlayListDB* getVideoPlayListDB() { return &m_videoPlayListDB; }
  VideoPlayListMappingDB* getVideoPlayListMappingDB() { return &m_videoPlayListMappingDB; }
  PeopleFaceDB* getPeopleFaceDB() { return &m_peopleFaceDB; }
  PeopleGroupDB* getPeopleGroupDB() { return &m_peopleGroupDB; }
  PeopleGroupPeopleListDB* getPeopleGroupPeopleListDB() { return &m_peopleGroupPeopleListDB; }
  PeopleInfoDB* getPeopleInfoDB() { return &m_peopleInfoDB; }
  OnlineAlbumFileListDB* getOnlineAlbumFileListDB() { return &m_onlineAlbumFileListDB; }
  OnlineAlbumInfoDB* getOnlineAlbumInfoDB() { return &m_onlineAlbumInfoDB; }
  OnlineImageInfoDB* getOnlineImageInfoDB() { return &m_onlineImageInfoDB; }
  OnlineImageThumbnailMiniDB* getOnlineImageThumbnailMiniDB() {
    return &m_onlineImageThumbnailMiniDB;
  }
  OnlineImageThumbnailSmallDB* getOnlineImageThumbnailSmallDB() {
    return &m_onlineImageThumbnailSmallDB;
  }
  OnlineImageThumbnailMediumDB* getOnlineImageThumbnailMediumDB() {
    return &m_onlineImageThumbnailMediumDB;
  }
  OnlineImageThumbnailLargeDB* getOnlineImageThumbnailLargeDB() {
    return &m_onlineImageThumbnailLargeDB;
  }

 private:
  DatabaseService(const DatabaseService&) = delete;
  DatabaseService& operator=(const DatabaseService&) = delete;

  enum TableOrder { OpeningOrder, ClosingOrder };
  // The 21 photo-side tables; tags and addresses come last when opening and
  // before the online tables when closing.
  QVector<SQLiteDatabase*> photoTables(TableOrder order);
  QVector<SQLiteDatabase*> videoTables();
  void createPhotoTables();
  void pushMode(bool photo);
  bool popMode();

  // Side asked for by the latest Initialize() of any thread; informative
  // only, the working side is per thread (m_threadModes).
  bool m_mode;
  AlbumFileListDB m_albumFileListDB;
  AlbumInfoDB m_albumInfoDB;
  ImageInfoDB m_imageInfoDB;
  ImageThumbnailMiniDB m_imageThumbnailMiniDB;
  ImageThumbnailSmallDB m_imageThumbnailSmallDB;
  ImageThumbnailMediumDB m_imageThumbnailMediumDB;
  ImageThumbnailLargeDB m_imageThumbnailLargeDB;
  ImageFaceInfoDB m_imageFaceInfoDB;
  AddrListDB m_addrListDB;
  TagListDB m_tagListDB;
  VideoInfoDB m_videoInfoDB;
  VideoPlayListDB m_videoPlayListDB;
  VideoPlayListMappingDB m_videoPlayListMappingDB;
  PeopleFaceDB m_peopleFaceDB;
  PeopleGroupDB m_peopleGroupDB;
  PeopleGroupPeopleListDB m_peopleGroupPeopleListDB;
  PeopleInfoDB m_peopleInfoDB;
  OnlineAlbumFileListDB m_onlineAlbumFileListDB;
  OnlineAlbumInfoDB m_onlineAlbumInfoDB;
  OnlineImageInfoDB m_onlineImageInfoDB;
  OnlineImageThumbnailMiniDB m_onlineImageThumbnailMiniDB;
  OnlineImageThumbnailSmallDB m_onlineImageThumbnailSmallDB;
  OnlineImageThumbnailMediumDB m_onlineImageThumbnailMediumDB;
  OnlineImageThumbnailLargeDB m_onlineImageThumbnailLargeDB;

  QMutex m_modeLock;
  // Per thread id, the sides of its open Initialize() calls, latest last.
  // Guarded by m_modeLock.
  QHash<quint32, QVector<bool>> m_threadModes;
};

// The library's one database service; never null.
DatabaseService* getDatabaseService();

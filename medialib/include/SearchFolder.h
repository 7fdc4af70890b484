// Brings the library's tables up to date with the media files directly in
// one folder (sub-folders are not entered): a thumbnail row per picture, a
// VideoInfo row per new video, handed to the video collection; music files
// are passed over. Unchanged files (same path and modification time) are
// not written again.
#pragma once

#include <QFileInfo>
#include <QString>

#include <atomic>

#include "DBImageInfo.h"
#include "DBImageThumbnail.h"
#include "DBOnlineImageInfo.h"
#include "DBOnlineImageThumbnail.h"
#include "DBVideoInfo.h"
#include "imaging/SupportMediaTypes.h"

// start() runs on the calling thread, which must have opened its connections
// of ImageInfo, the small thumbnail table, OnlineImageInfo, the small online
// thumbnail table and VideoInfo and closes them afterwards. stop() may be
// called from any other thread.
class SearchFolder {
 public:
  SearchFolder();
  SearchFolder(const SearchFolder& other);
  SearchFolder& operator=(const SearchFolder& other);
  virtual ~SearchFolder();

  // Scans folder; online writes the online photo tables instead of the
  // local thumbnails. The result of the last file processed, true when
  // there was none.
  bool start(QString folder, bool online);
  // Ends a running scan after the file in hand; always true.
  bool stop();
  // The display texts of the picture's GPS latitude, longitude and
  // altitude; a text the picture lacks keeps its value.
  void LoadPhotoGPSInfo(QString path, QString& latitude, QString& longitude, QString& altitude);

  // The three process operations get the folder text for overriding classes.
  virtual bool processImageFile(QString& folder, QFileInfo& file, bool online);
  // False only when the VideoInfo table is missing.
  virtual bool processVideoFile(QString& folder, QFileInfo& file);
  virtual bool processMusicFile(QString& folder, QFileInfo& file);
  // Sorts the file by extension into the three operations; true for others.
  virtual bool processFile(QString& folder, QFileInfo& file, bool online);

 private:
  bool getImageFileInfo(QFileInfo& file);
  bool getImageFileThumbnail(QFileInfo& file);
  void getDBImageThumbnailFromImageFile(QFileInfo& file, DBImageThumbnail& row);
  bool getOnlineImageFileThumbnail(QFileInfo& file);
  void getDBOnlineImageThumbnailFromImageFile(QFileInfo& file, DBOnlineImageThumbnail& row);
  bool getOnlineImageFileInfo(QFileInfo& file);
  void getDBOnlineImageInfoFromImageFile(QFileInfo& file, DBOnlineImageInfo& row);
  void getVideoInfoFromFile(QFileInfo& file, DBVideoInfo& row);
  bool refreshVideo(QFileInfo& file);

  // Hand-over to the collections (LibraryCollectionLink).
  bool notifyAddChanges(DBImageInfo& row);
  bool notifyUpdateChanges(DBImageInfo& row);
  bool notifyAddChanges(DBOnlineImageInfo& row);
  bool notifyUpdateChanges(DBOnlineImageInfo& row);
  bool notifyAddChanges(DBVideoInfo& row);
  bool notifyUpdateChanges(DBVideoInfo& row);

  SupportMediaTypes m_mediaTypes;
  std::atomic_bool m_stop;  // written by stop() on any thread
};

// One video of the library: its VideoInfo row with a file-exists and a
// pending-information flag.
#pragma once

#include <QMetaType>
#include <QPixmap>

#include "DBVideoInfo.h"

// Copying copies everything, flags and thumbnail slots included.
class OrvVideoFile {
 public:
  OrvVideoFile();
  OrvVideoFile(const OrvVideoFile& other) = default;
  OrvVideoFile& operator=(const OrvVideoFile& other) = default;
  virtual ~OrvVideoFile();

  void setDBImageInfo(DBVideoInfo& info);
  // Decoded from the row's thumbnail bytes on every call; null when there
  // are none or they are no BMP.
  QPixmap getPixmapSmall();
  // Always null: videos keep only the one thumbnail of their row.
  QPixmap getPixmapMini();
  QPixmap getPixmapMedium();
  QPixmap getPixmapLarge();
  // Nothing to release.
  void saveMemory() {}

  DBVideoInfo m_dbVideoInfo;
  // Whether a file exists at the row's path; set when the collection stores it.
  bool m_fileExists = true;
  // False while the video information service still has to read the video.
  bool m_infoDone = true;
  // Set when the collection it left let go of its thumbnail bytes: the row
  // keeps them, and a collection it is added to later reads them back.
  bool m_thumbnailDropped = false;

 private:
  QPixmap m_thumbnails[4];  // never filled
};

Q_DECLARE_METATYPE(OrvVideoFile*)

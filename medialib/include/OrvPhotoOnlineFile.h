// One photo of an online album: its OnlineImageInfo row, people names and
// thumbnails from the online thumbnail tables.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "DBOnlineImageInfo.h"
#include "ISlideShowFile.h"

// A plain object, not thread-safe: callers sharing one item between threads
// serialise their calls. Thumbnails and names are read on the calling
// thread's connections of the thumbnail, face and people tables, which that
// thread must have opened.
class OrvPhotoOnlineFile : public ISlideShowFile {
 public:
  OrvPhotoOnlineFile();
  OrvPhotoOnlineFile(const OrvPhotoOnlineFile& other);
  virtual ~OrvPhotoOnlineFile();
  // Takes the row only; names and thumbnails are dropped so that they are
  // read again for the new row. The last size asked stays.
  OrvPhotoOnlineFile& operator=(const OrvPhotoOnlineFile& other);

  void setDBOnlineImageInfo(DBOnlineImageInfo& info);

  QString getFullPath() override;
  QString getName() override;

  // Each loads its size from the online thumbnail tables on first use.
  QPixmap getPixmapMini();
  QPixmap getPixmapSmall() override;
  QPixmap getPixmapMedium();
  QPixmap getPixmapLarge();
  // The size asked last (Mini when none).
  QPixmap getPixmapRecent();

  QStringList getPhotoOnlineFileTagList();
  // Looked up once per item, on first use with faces found.
  QStringList& getPeopleNameList();
  // Drops the four thumbnails.
  void saveMemory();

  DBOnlineImageInfo m_dbOnlineImageInfo;

  enum Size { Mini = 0, Small = 1, Medium = 2, Large = 3, NoSize = 4 };
  // Size asked last (Size); decides getPixmapRecent().
  int lastSize() const { return m_lastSize; }

 private:
  QPixmap thumbnail(int size);

  QStringList m_peopleNames;
  QPixmap m_thumbnails[4];
  int m_lastSize;
};

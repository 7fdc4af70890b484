// One photo of the library: its ImageInfo row, people names and thumbnails.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "DBImageInfo.h"
#include "ISlideShowFile.h"

// A plain object, not thread-safe: callers sharing one item between threads
// serialise their calls. Thumbnails and names are read on the calling
// thread's connections of the thumbnail, face and people tables, which that
// thread must have opened.
class OrvPhotoFile : public ISlideShowFile {
 public:
  OrvPhotoFile();
  OrvPhotoFile(const OrvPhotoFile& other);
  virtual ~OrvPhotoFile();
  // Takes the row only; names and thumbnails are dropped so that they are
  // read again for the new row. The last size asked stays.
  OrvPhotoFile& operator=(const OrvPhotoFile& other);

  void setDBImageInfo(DBImageInfo& info);

  QString getFullPath() override;
  QString getName() override;

  // Each loads its size from the thumbnail tables on first use.
  QPixmap getPixmapMini();
  QPixmap getPixmapSmall() override;
  QPixmap getPixmapMedium();
  QPixmap getPixmapLarge();
  // The size asked last (Mini when none).
  QPixmap getPixmapRecent();
  // The stored Small thumbnail bytes, read afresh on every call.
  QByteArray getByteArraySmall();

  QStringList getPhotoFileTagList();
  // Looked up once per item, on first use with faces found.
  QStringList& getPeopleNameList();
  // Drops the four thumbnails.
  void saveMemory();

 private:
  // Beside the row id, which every lookup reads: a collection dropping the
  // thumbnails of many items it unlists tells from it alone that an item
  // has none, without reading the thumbnails' memory.
  int m_lastSize;

 public:
  DBImageInfo m_dbImageInfo;

  enum Size { Mini = 0, Small = 1, Medium = 2, Large = 3, NoSize = 4 };
  // Size asked last (Size); decides getPixmapRecent().
  int lastSize() const { return m_lastSize; }

 private:
  QPixmap thumbnail(int size);

  QStringList m_peopleNames;
  QPixmap m_thumbnails[4];  // all null while m_lastSize is NoSize
};

// One browsed media item: its record, the thumbnail as BMP bytes (images)
// and a pixmap made from them on first use on the GUI thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <memory>

#include "ISlideShowFile.h"
#include "UPnPFileInfo.h"
#include "upnp/UPnPTitleOrder.h"

class OrvUPnPFile : public ISlideShowFile {
 public:
  OrvUPnPFile();
  OrvUPnPFile(const OrvUPnPFile& other);
  OrvUPnPFile& operator=(const OrvUPnPFile& other);
  virtual ~OrvUPnPFile();

  QString getFullPath() override;  // the downloaded copy
  QString getName() override;      // the title
  // GUI thread only: the pixmap, made from the thumbnail when null.
  QPixmap getPixmapSmall() override;

  // GUI thread only.
  void setThumbnail(QPixmap pixmap);
  // Any thread: a decoded thumbnail (video frames), kept as an image and
  // made a pixmap by getPixmapSmall; pixmaps belong to the GUI thread.
  void setThumbnail(const QImage& image);
  QStringList getPhotoFileTagList();
  // Drops the pixmap; the thumbnail it was made from stays.
  void saveMemory();
  // What the thumbnail and pictures made from it hold, in bytes.
  qint64 pictureBytes() const;
  // Drops the thumbnail and every picture made from it.
  void dropPictures();
  // Non-zero when other has the same url or the same id.
  int IsSameFile(OrvUPnPFile* other);

  UPnPFileInfo m_fileInfo;
  QByteArray m_thumbnail;  // BMP bytes, empty until a download made them
  // The title's sort key, set by the list that stores the item, so that
  // views sorted by title need not collate on every comparison; null for
  // an item that no list stores.
  UPnPTitleKeyRef m_titleKey;

 private:
  // Made on the first thumbnail: most items of a large browsed list never
  // get one, and an item without them is a quarter smaller, which a list
  // of many items reads and writes once per item.
  struct Pictures {
    QPixmap pixmap;
    QImage thumbnailImage;
  };
  Pictures& pictures();
  std::unique_ptr<Pictures> m_pictures;
};

Q_DECLARE_METATYPE(OrvUPnPFile*)

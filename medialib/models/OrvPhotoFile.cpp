/*
 * A listed photo item that holds one ImageInfo row and reads its four thumbnail sizes lazily, by
 * full path, from the matching thumbnail tables. Each decoded pixmap stays in a slot for its size.
 * thumbnail() records the last size asked for, which getPixmapRecent reuses and saveMemory checks
 * before it drops every slot. People names are read on first request and kept until an assignment
 * clears them.
 */
#include "OrvPhotoFile.h"

#include "DatabaseService.h"
#include "core/PictureItems.h"

namespace {

// Picks the thumbnail table for a size index from the four table getters, which are given in
// mini-to-large order.
SQLiteDatabase* thumbnailTable(int size) {
  return pictureitems::thumbnailTable<
      &DatabaseService::getImageThumbnailMiniDB, &DatabaseService::getImageThumbnailSmallDB,
      &DatabaseService::getImageThumbnailMediumDB, &DatabaseService::getImageThumbnailLargeDB>(
      size);
}

// thumbnail() uses the same number to index m_thumbnails and to pick the table, so the item's size
// constants must match the shared helper's.
static_assert(pictureitems::sameSizes<OrvPhotoFile>(), "the item's sizes are the shared ones");

}  // namespace

OrvPhotoFile::OrvPhotoFile() : m_lastSize(NoSize) {}

OrvPhotoFile::OrvPhotoFile(const OrvPhotoFile& other)
  : ISlideShowFile(other),
    m_lastSize(other.m_lastSize),
    m_dbImageInfo(other.m_dbImageInfo),
    m_peopleNames(other.m_peopleNames) {
  for (int i = 0; i < 4; ++i) m_thumbnails[i] = other.m_thumbnails[i];
}

OrvPhotoFile::~OrvPhotoFile() = default;

OrvPhotoFile& OrvPhotoFile::operator=(const OrvPhotoFile& other) {
  // Assignment takes only the row info. Cached thumbnails and people names are cleared so they are
  // read again for the new row, while m_lastSize and the base part keep their old values.
  if (this == &other) return *this;
  m_dbImageInfo = other.m_dbImageInfo;
  m_peopleNames.clear();
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  return *this;
}

void OrvPhotoFile::setDBImageInfo(DBImageInfo& info) { m_dbImageInfo = info; }

QString OrvPhotoFile::getFullPath() { return m_dbImageInfo.fullPath; }

QString OrvPhotoFile::getName() { return m_dbImageInfo.name; }

QPixmap OrvPhotoFile::thumbnail(int size) {
  // Recorded before the read, so saveMemory later knows there is something to drop.
  m_lastSize = size;
  return pictureitems::cachedThumbnail(m_thumbnails[size], thumbnailTable(size),
                                       m_dbImageInfo.fullPath);
}

QPixmap OrvPhotoFile::getPixmapMini() { return thumbnail(Mini); }

QPixmap OrvPhotoFile::getPixmapSmall() { return thumbnail(Small); }

QPixmap OrvPhotoFile::getPixmapMedium() { return thumbnail(Medium); }

QPixmap OrvPhotoFile::getPixmapLarge() { return thumbnail(Large); }

QPixmap OrvPhotoFile::getPixmapRecent() {
  const int size = pictureitems::recentSize(m_lastSize);
  // A negative size from recentSize means there is no recent size, and a null pixmap is returned.
  return size < 0 ? QPixmap() : thumbnail(size);
}

QByteArray OrvPhotoFile::getByteArraySmall() {
  bool found = false;
  return pictureitems::storedThumbnail(thumbnailTable(Small), m_dbImageInfo.fullPath, &found);
}

QStringList OrvPhotoFile::getPhotoFileTagList() {
  return pictureitems::tagList(m_dbImageInfo.mediaTag);
}

QStringList& OrvPhotoFile::getPeopleNameList() {
  // Only an empty list triggers a read, so a photo with no people is looked up again on every
  // call.
  if (m_peopleNames.isEmpty()) m_peopleNames = pictureitems::peopleNames(m_dbImageInfo.fullPath);
  return m_peopleNames;
}

void OrvPhotoFile::saveMemory() {
  if (m_lastSize == NoSize) return;  // no thumbnail was read since the last drop
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  m_lastSize = NoSize;
}

/*
 * One online photo: its OnlineImageInfo row, people names read on demand, and up to four decoded
 * thumbnails cached per size. Each thumbnail comes from the matching online thumbnail table,
 * looked up by the row's full path. The last size asked for is remembered for getPixmapRecent, and
 * saveMemory drops the decoded images, which are fetched again on the next call.
 */
#include "OrvPhotoOnlineFile.h"

#include "DatabaseService.h"
#include "core/PictureItems.h"

namespace {

// Maps a size index to its online thumbnail table in the order mini, small, medium, large.
SQLiteDatabase* thumbnailTable(int size) {
  return pictureitems::thumbnailTable<&DatabaseService::getOnlineImageThumbnailMiniDB,
                                      &DatabaseService::getOnlineImageThumbnailSmallDB,
                                      &DatabaseService::getOnlineImageThumbnailMediumDB,
                                      &DatabaseService::getOnlineImageThumbnailLargeDB>(size);
}

// Keeps this class's size constants equal to the shared ones that thumbnailTable and the cache
// helpers index by.
static_assert(pictureitems::sameSizes<OrvPhotoOnlineFile>(),
              "the item's sizes are the shared ones");

}  // namespace

OrvPhotoOnlineFile::OrvPhotoOnlineFile() : m_lastSize(NoSize) {}

OrvPhotoOnlineFile::OrvPhotoOnlineFile(const OrvPhotoOnlineFile& other)
  : ISlideShowFile(other),
    m_dbOnlineImageInfo(other.m_dbOnlineImageInfo),
    m_peopleNames(other.m_peopleNames),
    m_lastSize(other.m_lastSize) {
  // A copy keeps the decoded thumbnails and the last size asked for.
  for (int i = 0; i < 4; ++i) m_thumbnails[i] = other.m_thumbnails[i];
}

OrvPhotoOnlineFile::~OrvPhotoOnlineFile() = default;

OrvPhotoOnlineFile& OrvPhotoOnlineFile::operator=(const OrvPhotoOnlineFile& other) {
  if (this == &other) return *this;
  m_dbOnlineImageInfo = other.m_dbOnlineImageInfo;
  // Assignment takes only the row and empties the names and thumbnails, so they are read again for
  // the new row; the copy constructor keeps them instead.
  m_peopleNames.clear();
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  return *this;
}

void OrvPhotoOnlineFile::setDBOnlineImageInfo(DBOnlineImageInfo& info) {
  m_dbOnlineImageInfo = info;
}

QString OrvPhotoOnlineFile::getFullPath() { return m_dbOnlineImageInfo.fullPath; }

QString OrvPhotoOnlineFile::getName() { return m_dbOnlineImageInfo.name; }

QPixmap OrvPhotoOnlineFile::thumbnail(int size) {
  // Recorded before the lookup, whatever the lookup returns.
  m_lastSize = size;
  return pictureitems::cachedThumbnail(m_thumbnails[size], thumbnailTable(size),
                                       m_dbOnlineImageInfo.fullPath);
}

QPixmap OrvPhotoOnlineFile::getPixmapMini() { return thumbnail(Mini); }

QPixmap OrvPhotoOnlineFile::getPixmapSmall() { return thumbnail(Small); }

QPixmap OrvPhotoOnlineFile::getPixmapMedium() { return thumbnail(Medium); }

QPixmap OrvPhotoOnlineFile::getPixmapLarge() { return thumbnail(Large); }

QPixmap OrvPhotoOnlineFile::getPixmapRecent() {
  const int size = pictureitems::recentSize(m_lastSize);
  // A negative size from recentSize gives an empty pixmap and loads nothing.
  return size < 0 ? QPixmap() : thumbnail(size);
}

QStringList OrvPhotoOnlineFile::getPhotoOnlineFileTagList() {
  return pictureitems::tagList(m_dbOnlineImageInfo.mediaTag);
}

QStringList& OrvPhotoOnlineFile::getPeopleNameList() {
  // Read once and then kept; an empty result is read again on the next call.
  if (m_peopleNames.isEmpty())
    m_peopleNames = pictureitems::peopleNames(m_dbOnlineImageInfo.fullPath);
  return m_peopleNames;
}

void OrvPhotoOnlineFile::saveMemory() {
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  m_lastSize = NoSize;
}

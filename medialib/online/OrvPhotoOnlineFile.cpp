#include "OrvPhotoOnlineFile.h"

#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "core/ModelThumbnails.h"

namespace {

SQLiteDatabase* thumbnailTable(int size) {
  DatabaseService* service = getDatabaseService();
  if (!service) return nullptr;
  switch (size) {
    case OrvPhotoOnlineFile::Mini:
      return service->getOnlineImageThumbnailMiniDB();
    case OrvPhotoOnlineFile::Small:
      return service->getOnlineImageThumbnailSmallDB();
    case OrvPhotoOnlineFile::Medium:
      return service->getOnlineImageThumbnailMediumDB();
    case OrvPhotoOnlineFile::Large:
      return service->getOnlineImageThumbnailLargeDB();
    default:
      return nullptr;
  }
}

// The stored thumbnail bytes of fullPath; empty when there is none.
QByteArray storedThumbnail(int size, const QString& fullPath, bool* found) {
  *found = false;
  SQLiteDatabase* table = thumbnailTable(size);
  if (!table) return QByteArray();
  QSqlQuery query = modelsql::run(
      table, modelsql::forTable(table, "select thumbnail from %1 where fullPath=?"), {fullPath});
  if (!query.next()) return QByteArray();
  *found = true;
  return query.value(0).toByteArray();
}

}  // namespace

OrvPhotoOnlineFile::OrvPhotoOnlineFile() : m_lastSize(NoSize) {}

OrvPhotoOnlineFile::OrvPhotoOnlineFile(const OrvPhotoOnlineFile& other)
  : ISlideShowFile(other),
    m_dbOnlineImageInfo(other.m_dbOnlineImageInfo),
    m_peopleNames(other.m_peopleNames),
    m_lastSize(other.m_lastSize) {
  for (int i = 0; i < 4; ++i) m_thumbnails[i] = other.m_thumbnails[i];
}

OrvPhotoOnlineFile::~OrvPhotoOnlineFile() = default;

OrvPhotoOnlineFile& OrvPhotoOnlineFile::operator=(const OrvPhotoOnlineFile& other) {
  if (this == &other) return *this;
  m_dbOnlineImageInfo = other.m_dbOnlineImageInfo;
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
  m_lastSize = size;
  QPixmap& cached = m_thumbnails[size];
  if (!cached.isNull()) return cached;
  bool found = false;
  const QByteArray bytes = storedThumbnail(size, m_dbOnlineImageInfo.fullPath, &found);
  if (found) cached = modelthumbs::photoThumbnail(bytes);
  return cached;
}

QPixmap OrvPhotoOnlineFile::getPixmapMini() { return thumbnail(Mini); }

QPixmap OrvPhotoOnlineFile::getPixmapSmall() { return thumbnail(Small); }

QPixmap OrvPhotoOnlineFile::getPixmapMedium() { return thumbnail(Medium); }

QPixmap OrvPhotoOnlineFile::getPixmapLarge() { return thumbnail(Large); }

QPixmap OrvPhotoOnlineFile::getPixmapRecent() {
  switch (m_lastSize) {
    case Mini:
    case NoSize:
      return getPixmapMini();
    case Small:
      return getPixmapSmall();
    case Medium:
      return getPixmapMedium();
    case Large:
      return getPixmapLarge();
    default:
      return QPixmap();
  }
}

QStringList OrvPhotoOnlineFile::getPhotoOnlineFileTagList() {
  return m_dbOnlineImageInfo.mediaTag.split(QLatin1Char(','), Qt::SkipEmptyParts,
                                            Qt::CaseSensitive);
}

QStringList& OrvPhotoOnlineFile::getPeopleNameList() {
  if (!m_peopleNames.isEmpty()) return m_peopleNames;
  DatabaseService* service = getDatabaseService();
  if (!service) return m_peopleNames;
  ImageFaceInfoDB* faces = service->getImageFaceInfoDB();
  PeopleInfoDB* people = service->getPeopleInfoDB();
  if (!faces || !people) return m_peopleNames;
  QSqlQuery faceRows =
      modelsql::run(faces, modelsql::forTable(faces, "select peopleGUID from %1 where fullPath=?"),
                    {m_dbOnlineImageInfo.fullPath});
  const QString nameSql = modelsql::forTable(people, "select name from %1 where peopleGUID=?");
  while (faceRows.next()) {
    // The GUID is bound: spliced in, a quote or a non-numeric GUID breaks it.
    QSqlQuery nameRow = modelsql::run(people, nameSql, {faceRows.value(0).toString()});
    m_peopleNames << (nameRow.next() ? nameRow.value(0).toString() : QString());
  }
  return m_peopleNames;
}

void OrvPhotoOnlineFile::saveMemory() {
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  m_lastSize = NoSize;
}

#include "OrvPhotoFile.h"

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
    case OrvPhotoFile::Mini:
      return service->getImageThumbnailMiniDB();
    case OrvPhotoFile::Small:
      return service->getImageThumbnailSmallDB();
    case OrvPhotoFile::Medium:
      return service->getImageThumbnailMediumDB();
    case OrvPhotoFile::Large:
      return service->getImageThumbnailLargeDB();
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

OrvPhotoFile::OrvPhotoFile() : m_lastSize(NoSize) {}

OrvPhotoFile::OrvPhotoFile(const OrvPhotoFile& other)
  : ISlideShowFile(other),
    m_dbImageInfo(other.m_dbImageInfo),
    m_peopleNames(other.m_peopleNames),
    m_lastSize(other.m_lastSize) {
  for (int i = 0; i < 4; ++i) m_thumbnails[i] = other.m_thumbnails[i];
}

OrvPhotoFile::~OrvPhotoFile() = default;

OrvPhotoFile& OrvPhotoFile::operator=(const OrvPhotoFile& other) {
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
  m_lastSize = size;
  QPixmap& cached = m_thumbnails[size];
  if (!cached.isNull()) return cached;
  bool found = false;
  const QByteArray bytes = storedThumbnail(size, m_dbImageInfo.fullPath, &found);
  if (found) cached = modelthumbs::photoThumbnail(bytes);
  return cached;
}

QPixmap OrvPhotoFile::getPixmapMini() { return thumbnail(Mini); }

QPixmap OrvPhotoFile::getPixmapSmall() { return thumbnail(Small); }

QPixmap OrvPhotoFile::getPixmapMedium() { return thumbnail(Medium); }

QPixmap OrvPhotoFile::getPixmapLarge() { return thumbnail(Large); }

QPixmap OrvPhotoFile::getPixmapRecent() {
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

QByteArray OrvPhotoFile::getByteArraySmall() {
  bool found = false;
  return storedThumbnail(Small, m_dbImageInfo.fullPath, &found);
}

QStringList OrvPhotoFile::getPhotoFileTagList() {
  return m_dbImageInfo.mediaTag.split(QLatin1Char(','), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList& OrvPhotoFile::getPeopleNameList() {
  if (!m_peopleNames.isEmpty()) return m_peopleNames;
  DatabaseService* service = getDatabaseService();
  if (!service) return m_peopleNames;
  ImageFaceInfoDB* faces = service->getImageFaceInfoDB();
  PeopleInfoDB* people = service->getPeopleInfoDB();
  if (!faces || !people) return m_peopleNames;
  QSqlQuery faceRows =
      modelsql::run(faces, modelsql::forTable(faces, "select peopleGUID from %1 where fullPath=?"),
                    {m_dbImageInfo.fullPath});
  const QString nameSql = modelsql::forTable(people, "select name from %1 where peopleGUID=?");
  while (faceRows.next()) {
    // The GUID is bound: spliced in, a quote or a non-numeric GUID breaks it.
    QSqlQuery nameRow = modelsql::run(people, nameSql, {faceRows.value(0).toString()});
    m_peopleNames << (nameRow.next() ? nameRow.value(0).toString() : QString());
  }
  return m_peopleNames;
}

void OrvPhotoFile::saveMemory() {
  for (QPixmap& pixmap : m_thumbnails) pixmap = QPixmap();
  m_lastSize = NoSize;
}

#include "SearchFolder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QRegExp>
#include <QVariant>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CommonFunc.h"
#include "DatabaseService.h"
#include "ingest/LibraryCollectionLink.h"
#include "VideoBasicInfo.h"
#include "imaging/RoruriDuzade.h"
#include "ingest/IngestSql.h"
#include "ingest/PhotoExif.h"
#include "core/FileRows.h"
#include "core/StoredDate.h"
#include "ingest/VideoRowStore.h"

namespace {

const int kThumbnailBox = 128;

QByteArray thumbnailOf(const QString& path) {
  RoruriDuzade imaging;
  int width = 0;
  int height = 0;
  return imaging.GetThumbnailUseKelLib(win32::wptr(path), kThumbnailBox, kThumbnailBox, &width,
                                       &height, true);
}

// What a "select <date> from <table> where fullPath=?" found.
enum class Stored { None, Same, Changed, Unknown };

// The stored date is compared up to a whole shift of time zone, and the
// stored size too (video and online photo rows keep it), so a file replaced
// exactly some quarter hours later is not taken for the old one.
Stored storedState(SQLiteDatabase* table, const QString& dateColumn, const QFileInfo& file) {
  bool ok = false;
  QSqlQuery query = ingestsql::run(table,
                                   QStringLiteral("select %1, fileSize from %2 where fullPath=?")
                                       .arg(dateColumn, table->getTableName()),
                                   {file.absoluteFilePath()}, &ok);
  if (!ok) return Stored::Unknown;
  if (!query.next()) return Stored::None;
  const bool same =
      filerows::unchanged(query.value(dateColumn), query.value(QStringLiteral("fileSize")),
                          file.lastModified(), file.size(), false);
  return same ? Stored::Same : Stored::Changed;
}

// A small thumbnail row (photo or online photo) for the file as it is now.
template <class Row>
void fillThumbnail(const QFileInfo& file, Row& row) {
  row.fullPath = file.absoluteFilePath();
  row.mediaModifyDate = file.lastModified();
  row.recordTimestamp = QDateTime::currentDateTime();
  row.thumbnail = thumbnailOf(row.fullPath);
}

// What a file's stored thumbnail row says of the file.
struct StoredThumbnail {
  Stored state = Stored::Unknown;
  // Same, but only up to a whole shift of time zone (shiftMs): either the
  // zone changed or the file was replaced that many quarter hours later.
  bool shifted = false;
  qint64 shiftMs = 0;
  // The row has no picture: the file could not be read when it was made.
  bool missing = false;
  // When the thumbnail was made, as the row reads now.
  QDateTime made;
};

StoredThumbnail storedThumbnail(SQLiteDatabase* table, const QFileInfo& file) {
  bool ok = false;
  QSqlQuery query =
      ingestsql::run(table,
                     QStringLiteral("select mediaModifyDate, recordTimestamp, "
                                    "length(thumbnail) > 0 as made from %1 where fullPath=?")
                         .arg(table->getTableName()),
                     {file.absoluteFilePath()}, &ok);
  StoredThumbnail stored;
  if (!ok) return stored;
  if (!query.next()) {
    stored.state = Stored::None;
    return stored;
  }
  const QVariant date = query.value(QStringLiteral("mediaModifyDate"));
  stored.state =
      storeddate::sameFileTime(date, file.lastModified()) ? Stored::Same : Stored::Changed;
  stored.shiftMs = storeddate::shiftMs(date, file.lastModified());
  stored.shifted = stored.state == Stored::Same && stored.shiftMs != 0;
  stored.missing = !query.value(QStringLiteral("made")).toBool();
  stored.made = query.value(QStringLiteral("recordTimestamp")).toDateTime();
  return stored;
}

QByteArray storedPicture(SQLiteDatabase* table, const QString& path) {
  QSqlQuery query = ingestsql::run(
      table, QStringLiteral("select thumbnail from %1 where fullPath=?").arg(table->getTableName()),
      {path});
  return query.next() ? query.value(0).toByteArray() : QByteArray();
}

// The row's date becomes the file's time as this zone writes it, so that
// the next scan finds it the same without a look at the picture.
void redate(SQLiteDatabase* table, const QFileInfo& file) {
  ingestsql::run(
      table,
      QStringLiteral("update %1 set mediaModifyDate=? where fullPath=?").arg(table->getTableName()),
      {file.lastModified(), file.absoluteFilePath()});
}

bool canRead(const QFileInfo& file) {
  QFile opened(file.absoluteFilePath());
  return opened.open(QIODevice::ReadOnly);
}

// Writes the thumbnail row that fill makes when the file is new to the table
// or changed since; a stored unchanged row, or a failed look-up, leaves the
// table alone. Two rows that look unchanged are looked at more closely:
// - one stored without a picture is tried again once the file can be read
//   (its mode may have changed, which leaves its time alone), and rewritten
//   when a picture comes of it;
// - one whose date is the file's only up to a shift of time zone, while the
//   file was touched since (the thumbnail rows keep no size to tell a
//   replaced picture by), is rewritten when its picture differs from the
//   file's, and otherwise only takes the file's date as written here.
// False only without a table.
template <class Row, class Table, class Fill>
bool storeThumbnail(Table* table, QFileInfo& file, Fill fill) {
  if (!table) return false;
  const StoredThumbnail stored = storedThumbnail(table, file);
  if (stored.state == Stored::Unknown) return true;
  const bool compare =
      stored.shifted && !filerows::untouchedSince(stored.made, stored.shiftMs, file);
  const bool retry = stored.state == Stored::Same && stored.missing && canRead(file);
  if (stored.state == Stored::Same && !compare && !retry) return true;
  Row row;
  fill(file, row);
  if (stored.state == Stored::None) {
    table->insertRecord(&row);
  } else if (stored.state == Stored::Changed) {
    table->updateRecord(&row);
  } else if (compare) {
    if (row.thumbnail == storedPicture(table, row.fullPath))
      redate(table, file);
    else
      table->updateRecord(&row);
  } else if (!row.thumbnail.isEmpty()) {
    table->updateRecord(&row);
  }
  return true;
}

// Whether every pattern is a plain "*.ext" ending.
bool allPlainEndings(const QStringList& patterns) {
  for (const QString& pattern : patterns) {
    const QStringRef rest = pattern.midRef(1);
    if (!pattern.startsWith(QLatin1Char('*')) || rest.contains(QLatin1Char('*')) ||
        rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('[')))
      return false;
  }
  return true;
}

// The folder's files (no sub-folders, dot files or special files) whose
// names match one of the patterns, ignoring case, sorted by name ignoring
// case. Plain "*.ext" patterns are compared as endings: a listing with
// name filters compiles and frees a regular expression per pattern.
QFileInfoList matchingFiles(const QString& folder, const QStringList& patterns) {
  QDir dir(folder);
  dir.setFilter(QDir::Files);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  if (!allPlainEndings(patterns)) {
    dir.setNameFilters(patterns);
    return dir.entryInfoList();
  }
  QFileInfoList files = dir.entryInfoList();
  const auto matchesNone = [&patterns](const QFileInfo& file) {
    const QString name = file.fileName();
    return std::none_of(patterns.begin(), patterns.end(), [&name](const QString& pattern) {
      return name.endsWith(pattern.midRef(1), Qt::CaseInsensitive);
    });
  };
  files.erase(std::remove_if(files.begin(), files.end(), matchesNone), files.end());
  return files;
}

// Says in the log which media files of the folder are left out because
// their names are not valid text in the file system's encoding (UTF-8):
// the listing cannot name them, so it skips them without a word.
void reportNamesThatAreNotText(const QString& folder, const QStringList& patterns) {
  const QByteArray native = QFile::encodeName(folder);
  DIR* dir = ::opendir(native.constData());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    const QString decoded = QFile::decodeName(name);
    if (QFile::encodeName(decoded) == name || name.startsWith('.')) continue;
    const bool media = std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
      return QRegExp(p, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(decoded);
    });
    if (media)
      qWarning().noquote() << "not catalogued: the name of a file in" << folder
                           << "is not valid UTF-8:"
                           << QString::fromLatin1(name.toPercentEncoding());
  }
  ::closedir(dir);
}

// Hidden by its attribute, as the camera hides the video it is recording;
// dot files are left out by the listing already.
bool hasHiddenAttribute(const QFileInfo& file) {
  const DWORD attributes = GetFileAttributesW(win32::wptr(file.absoluteFilePath()));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// The scan's writes to the picture tables, committed in batches: every
// commit costs a sync, and a short batch lets other writers in between.
// A batch holds the write lock of its file, so only the tables the scan
// writes get one: a user's edits in ImageInfo never wait for a scan.
class ScanBatches {
 public:
  explicit ScanBatches(std::vector<SQLiteDatabase*> tables) : m_tables(std::move(tables)) {
    open();
  }
  // Commits after 64 files or 250 ms, whichever comes first: the rows of a
  // long scan show up as it goes, and a kill loses only the last batch.
  // Then the lock stays free for a moment: writers of other processes try
  // for it about every millisecond, and one of them must get it before the
  // next batch does.
  void fileDone() {
    const qint64 kBatchMs = 250;
    const int kBatchFiles = 64;
    const unsigned long kGapMs = 5;
    if (++m_files < kBatchFiles && m_age.elapsed() < kBatchMs) return;
    m_batches.clear();
    QThread::msleep(kGapMs);
    open();
  }

 private:
  void open() {
    for (SQLiteDatabase* table : m_tables)
      m_batches.push_back(std::make_unique<SQLiteDatabase::WriteBatch>(table));
    m_files = 0;
    m_age.start();
  }
  std::vector<SQLiteDatabase*> m_tables;
  std::vector<std::unique_ptr<SQLiteDatabase::WriteBatch>> m_batches;
  QElapsedTimer m_age;
  int m_files = 0;
};

}  // namespace

SearchFolder::SearchFolder() : m_stop(false) {}

SearchFolder::SearchFolder(const SearchFolder& other)
  : m_mediaTypes(other.m_mediaTypes), m_stop(other.m_stop.load()) {}

SearchFolder& SearchFolder::operator=(const SearchFolder& other) {
  m_mediaTypes = other.m_mediaTypes;
  m_stop = other.m_stop.load();
  return *this;
}

SearchFolder::~SearchFolder() = default;

bool SearchFolder::start(QString folder, bool online) {
  m_stop = false;
  DatabaseService* service = getDatabaseService();
  if (!service) return false;
  ImageInfoDB* imageInfo = service->getImageInfoDB();
  ImageThumbnailSmallDB* thumbnails = service->getImageThumbnailSmallDB();
  OnlineImageInfoDB* onlineInfo = service->getOnlineImageInfoDB();
  OnlineImageThumbnailSmallDB* onlineThumbnails = service->getOnlineImageThumbnailSmallDB();
  if (!imageInfo || !service->getVideoInfoDB() || !thumbnails || !onlineInfo || !onlineThumbnails)
    return false;
  ScanBatches batches(online ? std::vector<SQLiteDatabase*>{onlineInfo, onlineThumbnails}
                             : std::vector<SQLiteDatabase*>{thumbnails});

  const QStringList patterns = m_mediaTypes.getOrvFilters();
  QFileInfoList entries = matchingFiles(folder, patterns);
  reportNamesThatAreNotText(folder, patterns);
  bool result = true;
  for (QFileInfo& entry : entries) {
    if (m_stop) break;
    if (hasHiddenAttribute(entry)) continue;
    result = processFile(folder, entry, online);
    if (!result) break;
    batches.fileDone();
  }
  return result;
}

bool SearchFolder::stop() {
  m_stop = true;
  return true;
}

void SearchFolder::LoadPhotoGPSInfo(QString path, QString& latitude, QString& longitude,
                                    QString& altitude) {
  photoexif::loadGpsTexts(path, latitude, longitude, altitude);
}

bool SearchFolder::processFile(QString& folder, QFileInfo& file, bool online) {
  QString extension = GetFileExtension(file.absoluteFilePath());
  if (m_mediaTypes.isSupportedImageFile(extension)) return processImageFile(folder, file, online);
  if (m_mediaTypes.isSupportedVideoFile(extension)) return processVideoFile(folder, file);
  if (m_mediaTypes.isSupportedMusicFile(extension)) return processMusicFile(folder, file);
  return true;
}

bool SearchFolder::processImageFile(QString&, QFileInfo& file, bool online) {
  if (online) {
    getOnlineImageFileInfo(file);
    getOnlineImageFileThumbnail(file);
  } else {
    getImageFileInfo(file);
    getImageFileThumbnail(file);
  }
  return true;
}

bool SearchFolder::processMusicFile(QString&, QFileInfo&) { return true; }

bool SearchFolder::processVideoFile(QString&, QFileInfo& file) {
  DatabaseService* service = getDatabaseService();
  VideoInfoDB* table = service ? service->getVideoInfoDB() : nullptr;
  if (!table) return false;
  switch (storedState(table, QStringLiteral("modifyDate"), file)) {
    case Stored::Same:
    case Stored::Unknown:
      return true;
    case Stored::Changed:
      refreshVideo(file);
      return true;
    case Stored::None:
      break;
  }
  DBVideoInfo row;
  getVideoInfoFromFile(file, row);
  // Only a stored row may reach the collection: an item without a row id
  // could never be updated or deleted.
  if (table->insertRecord(&row) && row.id > 0) notifyAddChanges(row);
  return true;
}

// A video changed since it was stored: the file is read again, its row takes
// the new file and media facts and keeps the user's columns, and the
// collection takes the row as stored.
bool SearchFolder::refreshVideo(QFileInfo& file) {
  VideoInfoDB* table = getDatabaseService()->getVideoInfoDB();
  const int id = videorows::wholeFileId(table, file.absoluteFilePath());
  if (id == 0) return false;
  DBVideoInfo row;
  getVideoInfoFromFile(file, row);
  row.id = id;
  if (!filerows::refreshVideo(table, row)) return false;
  notifyUpdateChanges(row);
  return true;
}

void SearchFolder::getVideoInfoFromFile(QFileInfo& file, DBVideoInfo& row) {
  row.name = file.fileName();
  videorows::takeFileFacts(file, row);
  VideoBasicInfo info;
  if (info.ReadFileWithThumbnail(row.fullPath, kThumbnailBox, kThumbnailBox) >= 0)
    videorows::takeBasicInfo(info, row);
}

bool SearchFolder::getImageFileInfo(QFileInfo&) {
  // Local photos reach ImageInfo only through the add-to-library worker.
  return true;
}

bool SearchFolder::getImageFileThumbnail(QFileInfo& file) {
  DatabaseService* service = getDatabaseService();
  return storeThumbnail<DBImageThumbnail>(
      service ? service->getImageThumbnailSmallDB() : nullptr, file,
      [this](QFileInfo& f, DBImageThumbnail& row) { getDBImageThumbnailFromImageFile(f, row); });
}

void SearchFolder::getDBImageThumbnailFromImageFile(QFileInfo& file, DBImageThumbnail& row) {
  fillThumbnail(file, row);
}

bool SearchFolder::getOnlineImageFileThumbnail(QFileInfo& file) {
  DatabaseService* service = getDatabaseService();
  return storeThumbnail<DBOnlineImageThumbnail>(
      service ? service->getOnlineImageThumbnailSmallDB() : nullptr, file,
      [this](QFileInfo& f, DBOnlineImageThumbnail& row) {
        getDBOnlineImageThumbnailFromImageFile(f, row);
      });
}

void SearchFolder::getDBOnlineImageThumbnailFromImageFile(QFileInfo& file,
                                                          DBOnlineImageThumbnail& row) {
  fillThumbnail(file, row);
}

bool SearchFolder::getOnlineImageFileInfo(QFileInfo& file) {
  DatabaseService* service = getDatabaseService();
  OnlineImageInfoDB* table = service ? service->getOnlineImageInfoDB() : nullptr;
  if (!table) return false;
  const Stored stored = storedState(table, QStringLiteral("mediaModifyDate"), file);
  if (stored == Stored::Same || stored == Stored::Unknown) return true;
  DBOnlineImageInfo row;
  getDBOnlineImageInfoFromImageFile(file, row);
  if (stored == Stored::Changed) {
    table->updateRecord(&row);
    return true;
  }
  if (!table->insertRecord(&row)) return true;
  QSqlQuery query = ingestsql::run(
      table, QStringLiteral("select id from %1 where fullPath=?").arg(table->getTableName()),
      {row.fullPath});
  if (query.next()) {
    row.id = query.value(0).toInt();
    notifyAddChanges(row);
  }
  return true;
}

void SearchFolder::getDBOnlineImageInfoFromImageFile(QFileInfo& file, DBOnlineImageInfo& row) {
  row.name = file.fileName();
  row.fullPath = file.absoluteFilePath();
  row.originalPath = row.fullPath;
  row.fileSize = file.size();
  row.mediaModifyDate = file.lastModified();
}

bool SearchFolder::notifyAddChanges(DBImageInfo& row) {
  return LibraryCollectionLink::withLink([&](LibraryCollectionLink& l) { return l.addPhoto(row); });
}

bool SearchFolder::notifyUpdateChanges(DBImageInfo& row) {
  return LibraryCollectionLink::withLink(
      [&](LibraryCollectionLink& l) { return l.updatePhoto(row); });
}

bool SearchFolder::notifyAddChanges(DBOnlineImageInfo& row) {
  return LibraryCollectionLink::withLink(
      [&](LibraryCollectionLink& l) { return l.addOnlinePhoto(row); });
}

bool SearchFolder::notifyUpdateChanges(DBOnlineImageInfo& row) {
  return LibraryCollectionLink::withLink(
      [&](LibraryCollectionLink& l) { return l.updateOnlinePhoto(row); });
}

bool SearchFolder::notifyAddChanges(DBVideoInfo& row) {
  return LibraryCollectionLink::withLink([&](LibraryCollectionLink& l) { return l.addVideo(row); });
}

bool SearchFolder::notifyUpdateChanges(DBVideoInfo& row) {
  return LibraryCollectionLink::withLink(
      [&](LibraryCollectionLink& l) { return l.updateVideo(row); });
}

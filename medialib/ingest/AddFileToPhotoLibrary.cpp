/*
 * Adds one photo file to the library on a background thread. Start stores the path and launches
 * the thread, and run lowers the thread's priority before calling addPhotoFile. addPhotoFile
 * builds the info row from the file and its EXIF texts, plus four thumbnails fitted into square
 * boxes of 64, 128, 256 and 384 pixels. It then opens the five tables, passes them to
 * ingestkeep::keepOpen, saves every row through photorows::save and closes the connections.
 */
#include "AddFileToPhotoLibrary.h"

#include <QDateTime>
#include <QHash>

#include <KelCore.h>

#include "DatabaseService.h"
#include "imaging/RoruriDuzade.h"
#include "ingest/OpenFileKeeper.h"
#include "ingest/PhotoExif.h"
#include "ingest/PhotoRowStore.h"
#include "ingest/RegularFile.h"
#include "core/BackgroundPriority.h"

AddFileToPhotoLibrary::AddFileToPhotoLibrary() : QThread(nullptr), m_stop(false) {}

AddFileToPhotoLibrary::~AddFileToPhotoLibrary() = default;

bool AddFileToPhotoLibrary::Start(QString path) {
  // The running add reads the path; a second start would change it under it.
  if (isRunning()) return false;
  m_path = path;
  m_stop = false;
  start();  // the thread puts itself at background priority
  return true;
}

bool AddFileToPhotoLibrary::Stop() {
  // Stop blocks until run has returned, and reports true whether or not a thread was running.
  m_stop = true;
  wait();
  return true;
}

void AddFileToPhotoLibrary::run() {
  enterBackgroundPriority();
  addPhotoFile(m_path);
}

bool AddFileToPhotoLibrary::addPhotoFile(QString path) {
  // A path that is not a regular file is skipped, yet still reports true, as every path here does.
  if (!ingestfile::isRegularFile(path)) return true;
  DatabaseService* service = getDatabaseService();
  // Paired with the UnInitialize at the end, which every path past this point reaches.
  service->Initialize(true);
  QFileInfo file(path);
  DBImageInfo row;
  getDBImageInfoFromImageFile(file, row);
  row.fIsPhotoRoll = true;
  DBImageThumbnail mini;
  DBImageThumbnail small;
  DBImageThumbnail medium;
  DBImageThumbnail large;
  // Each size decodes the file again, with rotate set, so every thumbnail is turned upright by its
  // EXIF orientation.
  getDBImageThumbnailFromImageFile(file, mini, 64, 64);
  getDBImageThumbnailFromImageFile(file, small, 128, 128);
  getDBImageThumbnailFromImageFile(file, medium, 256, 256);
  getDBImageThumbnailFromImageFile(file, large, 384, 384);

  SQLiteDatabase* tables[] = {service->getImageInfoDB(), service->getImageThumbnailMiniDB(),
                              service->getImageThumbnailSmallDB(),
                              service->getImageThumbnailMediumDB(),
                              service->getImageThumbnailLargeDB()};
  // All five connections are open before keepOpen and the save, and are closed only after them.
  for (SQLiteDatabase* table : tables) table->openConnection();
  ingestkeep::keepOpen({std::begin(tables), std::end(tables)});
  photorows::save(row, mini, small, medium, large);
  for (SQLiteDatabase* table : tables) table->closeConnection();
  service->UnInitialize();
  return true;
}

void AddFileToPhotoLibrary::getDBImageInfoFromImageFile(QFileInfo& file, DBImageInfo& row) {
  row.name = file.completeBaseName();
  row.fullPath = file.absoluteFilePath();
  row.originalPath = row.fullPath;
  row.fileSize = file.size();
  row.mediaModifyDate = file.lastModified();
  // A newly added photo starts with rating 3.
  row.mediaRating = 3;
  // Only these four tags are asked for; a tag that is absent leaves its row field at its default.
  const QHash<int, QString> texts = photoexif::displayTexts(
      row.fullPath, {KelExifGPSLatitude, KelExifGPSLongitude, KelExifDateTime, KelExifUserComment});
  if (texts.contains(KelExifGPSLatitude))
    row.latitude = DMSToDecimal(texts.value(KelExifGPSLatitude));
  if (texts.contains(KelExifGPSLongitude))
    row.longitude = DMSToDecimal(texts.value(KelExifGPSLongitude));
  if (texts.contains(KelExifDateTime)) row.exifDate = texts.value(KelExifDateTime);
  if (texts.contains(KelExifUserComment)) row.mediaComment = texts.value(KelExifUserComment);
}

void AddFileToPhotoLibrary::getDBImageThumbnailFromImageFile(QFileInfo& file, DBImageThumbnail& row,
                                                             int width, int height) {
  row.fullPath = file.absoluteFilePath();
  row.mediaModifyDate = file.lastModified();
  row.recordTimestamp = QDateTime::currentDateTime();
  RoruriDuzade imaging;
  int fittedWidth = 0;
  int fittedHeight = 0;
  // The fitted size is discarded; only the thumbnail bytes are stored in the row.
  row.thumbnail = imaging.GetThumbnailUseKelLib(win32::wptr(row.fullPath), width, height,
                                                &fittedWidth, &fittedHeight, true);
}

double AddFileToPhotoLibrary::DMSToDecimal(QString text) { return photoexif::dmsToDecimal(text); }

void AddFileToPhotoLibrary::LoadPhotoGPSInfo(QString path, QString& latitude, QString& longitude,
                                             QString& altitude) {
  photoexif::loadGpsTexts(path, latitude, longitude, altitude);
}

#include "AddFileToVideoLibrary.h"

#include <Quvex.h>

#include "CommonFunc.h"
#include "DatabaseService.h"
#include "VideoBasicInfo.h"
#include "VideoLibrary.h"
#include "ingest/RegularFile.h"
#include "core/FileRows.h"
#include "ingest/VideoRowStore.h"
#include "core/BackgroundPriority.h"

namespace {

const int kThumbnailBox = 256;

// The caller's picture fitted into the thumbnail box by the display aspect
// (the frame size when the aspect is unknown). False when neither gives a
// usable ratio: such information has no thumbnail size.
bool thumbnailSize(const MyAddVideoInfo& info, int* width, int* height) {
  const qint64 ax = info.aspectRatioX != 0 ? info.aspectRatioX : info.resolutionX;
  const qint64 ay = info.aspectRatioY != 0 ? info.aspectRatioY : info.resolutionY;
  if (ax <= 0 || ay <= 0) return false;
  if (kThumbnailBox * ay > kThumbnailBox * ax) {
    *width = int(kThumbnailBox * ax / ay);
    *height = kThumbnailBox;
  } else {
    *width = kThumbnailBox;
    *height = int(kThumbnailBox * ay / ax);
  }
  return *width > 0 && *height > 0;
}

}  // namespace

AddFileToVideoLibrary::AddFileToVideoLibrary()
  : QThread(nullptr), m_stop(false), m_videoInfo(nullptr) {}

AddFileToVideoLibrary::~AddFileToVideoLibrary() { ReleaseVideoInfo(); }

bool AddFileToVideoLibrary::Start(QString path, MyAddVideoInfo* info) {
  // The running add reads the path and the copy; replacing them would free
  // data in use.
  if (isRunning()) return false;
  m_path = path;
  ReleaseVideoInfo();
  if (info) {
    m_videoInfo = new MyAddVideoInfo(*info);
    m_videoInfo->thumbnailDib = info->thumbnailDib ? ZqDibDuplicate(info->thumbnailDib) : nullptr;
  }
  m_stop = false;
  start();  // the thread puts itself at background priority
  return true;
}

bool AddFileToVideoLibrary::Stop() {
  m_stop = true;
  wait();
  return true;
}

void AddFileToVideoLibrary::ReleaseVideoInfo() {
  if (!m_videoInfo) return;
  if (m_videoInfo->thumbnailDib) GlobalFree(m_videoInfo->thumbnailDib);
  delete m_videoInfo;
  m_videoInfo = nullptr;
}

void AddFileToVideoLibrary::run() {
  enterBackgroundPriority();
  addVideoFile(m_path);
}

bool AddFileToVideoLibrary::addVideoFile(QString path) {
  if (!ingestfile::isRegularFile(path)) return true;
  DatabaseService* service = getDatabaseService();
  service->Initialize(false);
  VideoInfoDB* table = service->getVideoInfoDB();
  QFileInfo file(path);
  DBVideoInfo row;
  getVideoBaseInfoFromFile(file, row);
  row.fIsCaptured = true;
  if (m_videoInfo) takeCallerInformation(row);

  table->openConnection();
  const videorows::Saved saved = videorows::save(table, row);
  table->closeConnection();

  // An unchanged video's row is already complete; a failed save has no row.
  const bool written = saved == videorows::Saved::Inserted || saved == videorows::Saved::Refreshed;
  if (written && row.thumbnail.isEmpty() && !m_stop) {
    getThumbnailFromFile(file, row);
    // A failed read still writes the media facts once more, with the same
    // values; the user's columns are never part of this write.
    if (!m_stop) {
      table->openConnection();
      filerows::writeVideoMediaFacts(table, row);
      table->closeConnection();
    }
  }
  service->UnInitialize();
  return true;
}

void AddFileToVideoLibrary::takeCallerInformation(DBVideoInfo& row) {
  row.resolutionX = m_videoInfo->resolutionX;
  row.resolutionY = m_videoInfo->resolutionY;
  row.duration = m_videoInfo->duration;
  row.aspectRatioX = m_videoInfo->aspectRatioX;
  row.aspectRatioY = m_videoInfo->aspectRatioY;
  int width = 0;
  int height = 0;
  if (!m_videoInfo->thumbnailDib || !thumbnailSize(*m_videoInfo, &width, &height)) return;
  HGLOBAL fitted = ZqDibResampleHQ(m_videoInfo->thumbnailDib, width, height);
  if (!fitted) return;
  DibToBmpBytes(fitted, &row.thumbnail);
  GlobalFree(fitted);
}

void AddFileToVideoLibrary::getVideoBaseInfoFromFile(QFileInfo& file, DBVideoInfo& row) {
  row.name = file.completeBaseName();
  videorows::takeFileFacts(file, row);
}

bool AddFileToVideoLibrary::getThumbnailFromFile(QFileInfo& file, DBVideoInfo& row) {
  VideoLibInit();
  VideoBasicInfo info;
  const HRESULT result =
      info.ReadFileWithThumbnail(file.absoluteFilePath(), kThumbnailBox, kThumbnailBox, &m_stop);
  if (result >= 0) videorows::takeBasicInfo(info, row);
  VideoLibUninit();
  return result >= 0;
}

#include "BackgroundSearch.h"

#include <objbase.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QVector>

#include "CommonFunc.h"
#include "DatabaseService.h"
#include "VideoLibrary.h"
#include "core/BackgroundPriority.h"

namespace {

const unsigned long kStopRepeatMs = 50;

// The scan's connections, opened in this order and closed in reverse.
QVector<SQLiteDatabase*> scanTables() {
  DatabaseService* service = getDatabaseService();
  return {service->getImageInfoDB(), service->getImageThumbnailSmallDB(),
          service->getOnlineImageInfoDB(), service->getOnlineImageThumbnailSmallDB(),
          service->getVideoInfoDB()};
}

}  // namespace

BackgroundSearch::BackgroundSearch(QObject*) : QThread(nullptr), m_stopRequested(false) {}

BackgroundSearch::~BackgroundSearch() = default;

bool BackgroundSearch::Start() {
  if (isRunning()) return true;
  m_stopRequested = false;
  start();  // the thread puts itself at background priority
  return true;
}

bool BackgroundSearch::Stop() {
  m_stopRequested = true;
  // A folder scan that begins just after a stop clears the scanner's flag
  // again, so the flag is raised until the thread has ended.
  do {
    m_searchFolder.stop();
  } while (!wait(kStopRepeatMs));
  return true;
}

void BackgroundSearch::run() {
  enterBackgroundPriority();
  QElapsedTimer stopwatch;
  stopwatch.start();
  const HRESULT com = CoInitialize(nullptr);
  VideoLibInit();
  const QVector<SQLiteDatabase*> tables = scanTables();
  for (SQLiteDatabase* table : tables) table->openConnection();

  // Each folder scan clears the scanner's own flag; the search's flag ends
  // the run between folders.
  const QString folders[] = {GetMyPicturesPath(), GetMyVideosPath(), GetMyMusicPath()};
  for (const QString& folder : folders) {
    if (m_stopRequested) break;
    m_searchFolder.start(folder, false);
  }

  for (int i = tables.size() - 1; i >= 0; --i) tables[i]->closeConnection();
  VideoLibUninit();
  if (SUCCEEDED(com)) CoUninitialize();
  qDebug("Background search elapsed: %d ms", int(stopwatch.elapsed()));
}

// The background search: a run over Pictures, Videos and Music on its own
// connections, repeated runs, stopping between folders.
#include <KelCore.h>
#include <windows.h>

#include <QTemporaryDir>
#include <QtTest>

#include "BackgroundSearch.h"
#include "CommonFunc.h"
#include "DatabaseService.h"
#include "IngestTestSupport.h"
#include "VideoFixture.h"
#include "db/DbTestSupport.h"

namespace {

int thumbnailCount(const QString& pattern) {
  return dbtest::scalar(getDatabaseService()->getImageThumbnailSmallDB()->getDatabasePath(),
                        "select count(*) from ImageThumbnail where fullPath like ?", {pattern})
      .toInt();
}

int videoCount(const QString& path) {
  return dbtest::scalar(getDatabaseService()->getVideoInfoDB()->getDatabasePath(),
                        "select count(*) from VideoInfo where fullPath=?", {path})
      .toInt();
}

QVariant thumbnailStamp(const QString& path) {
  return dbtest::scalar(getDatabaseService()->getImageThumbnailSmallDB()->getDatabasePath(),
                        "select recordTimestamp from ImageThumbnail where fullPath=?", {path});
}

// The search runs at the lowest normal priority: on a busy machine a run
// can take minutes. The tests
// judge what a run wrote once it has ended; this limit only ends a hung run
// (CTest gives the test more).
constexpr int kHangGuardMs = 600000;

}  // namespace

class TestBackgroundSearch : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void runScansPicturesVideosAndMusic();
  void stopOnThreadNeverStartedReturnsAtOnce();
  void stopDuringPicturesSkipsTheFoldersAfter();
};

void TestBackgroundSearch::initTestCase() {
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  // The search relies on tables that an earlier initialisation created.
  getDatabaseService()->Initialize(true);
  getDatabaseService()->UnInitialize();
  getDatabaseService()->Initialize(false);
  getDatabaseService()->UnInitialize();
}

void TestBackgroundSearch::cleanupTestCase() { Kel0UninitCore(); }

void TestBackgroundSearch::runScansPicturesVideosAndMusic() {
  const QString picture = GetMyPicturesPath() + "/a.jpg";
  const QString video = GetMyVideosPath() + "/v.mp4";
  QVERIFY(ingesttest::writePicture(picture, 64, 48));
  QVERIFY(videofixture::write(video));
  QFile song(GetMyMusicPath() + "/song.mp3");
  QVERIFY(song.open(QIODevice::WriteOnly));
  song.close();

  BackgroundSearch search(this);
  QVERIFY(!search.parent());
  // At the lowest normal priority: the idle policy starved it on a busy machine.
  QCOMPARE(ingesttest::schedulingOfRun(search), testsupport::kBackgroundScheduling);
  QCOMPARE(thumbnailCount(picture), 1);
  QCOMPARE(videoCount(video), 1);
  const QVariant stamp = thumbnailStamp(picture);

  // A second run writes nothing for unchanged files.
  QVERIFY(search.Start());
  QVERIFY(search.wait(kHangGuardMs));
  QCOMPARE(thumbnailStamp(picture), stamp);
  QCOMPARE(videoCount(video), 1);
  QVERIFY(search.Stop());
}

void TestBackgroundSearch::stopOnThreadNeverStartedReturnsAtOnce() {
  BackgroundSearch search(nullptr);
  QElapsedTimer timer;
  timer.start();
  QVERIFY(search.Stop());
  // No thread to wait for: only a hang (or a wait for one) runs out.
  QVERIFY2(timer.elapsed() < kHangGuardMs, qPrintable(QString::number(timer.elapsed())));
}

// A stop during the Pictures scan ends the whole run: each folder scan
// clears the scanner's own flag, so the search checks its own between
// folders. The stop comes as soon as the first picture is in, with
// hundreds left.
void TestBackgroundSearch::stopDuringPicturesSkipsTheFoldersAfter() {
  const int pictures = 400;
  for (int i = 0; i < pictures; ++i)
    QVERIFY(ingesttest::writePicture(GetMyPicturesPath() + QStringLiteral("/bulk_%1.jpg").arg(i),
                                     640, 480));
  const QString video = GetMyVideosPath() + "/later.mp4";
  QVERIFY(videofixture::write(video));
  const QString bulk = GetMyPicturesPath() + "/bulk_%";

  BackgroundSearch search(nullptr);
  QVERIFY(search.Start());
  QTRY_VERIFY_WITH_TIMEOUT(thumbnailCount(bulk) > 0, kHangGuardMs);
  QVERIFY(search.Stop());
  QVERIFY(search.isFinished());
  const int scanned = thumbnailCount(bulk);
  QVERIFY2(scanned < pictures, qPrintable(QString::number(scanned)));
  QCOMPARE(videoCount(video), 0);

  // The next run starts unstopped and finishes every folder.
  QVERIFY(search.Start());
  QVERIFY(search.wait(kHangGuardMs));
  QCOMPARE(thumbnailCount(bulk), pictures);
  QCOMPARE(videoCount(video), 1);
}

QTEST_MAIN(TestBackgroundSearch)
#include "test_background_search.moc"

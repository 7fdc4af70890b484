// The video information service with the library's own reader, on a real
// video written at test time.
#include <QtTest>

#include <QTemporaryDir>

#include "BusyCores.h"
#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvVideoFiles.h"
#include "VideoFixture.h"
#include "win32/module.h"

#include <sys/stat.h>

namespace {

// The service runs at the lowest normal priority: on a busy machine (load
// 40 on six cores, in the sanitizer lane) it gets a small share of a
// processor, and a read takes many seconds. Its results are waited for by
// count, with room for several times that.
constexpr int kServiceWaitMs = 300000;

// A video without thumbnail added to videos, as the scan adds one.
bool addVideo(OrvVideoFiles& videos, const QString& path) {
  DBVideoInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  return videos.addPhotoFileToDB(info);
}

}  // namespace

class TestVideoServiceReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") +
                                  QStringLiteral("/ZeloCamera"));
    getDatabaseService()->Initialize(false);
  }

  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }

  void realVideoGetsThumbnailAndInformation() {
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.mp4");
    videofixture::VideoParams params;
    params.artist = QStringLiteral("Ada Quill");
    QVERIFY(videofixture::write(path, params));

    OrvVideoFiles videos;
    // The service emits on its own thread: count on this one.
    int updated = 0;
    QObject context;
    connect(
        &videos, &OrvVideoFiles::photoFileUpdated, &context,
        [&updated](int, OrvVideoFile*) { ++updated; }, Qt::QueuedConnection);
    QVERIFY(addVideo(videos, path));
    QTRY_COMPARE_WITH_TIMEOUT(updated, 1, kServiceWaitMs);

    const DBVideoInfo& stored = videos.getPhotoFile(0)->m_dbVideoInfo;
    QCOMPARE(stored.resolutionX, 320);
    QCOMPARE(stored.artist, QStringLiteral("Ada Quill"));
    QCOMPARE(videos.getPhotoFile(0)->getPixmapSmall().size(), QSize(256, 192));
    const modeltest::Row row =
        modeltest::rows(modeltest::videoDb("VideoInfo.db"),
                        "select resolutionY, artist, length(thumbnail) from VideoInfo")
            .first();
    QCOMPARE(row[0].toInt(), 240);
    QCOMPARE(row[1].toString(), QStringLiteral("Ada Quill"));
    QVERIFY(row[2].toInt() > 0);
  }

  // A listed "video" that is a FIFO (or a device) blocked the reader in its
  // open for good, and every video after it waited for ever. Only regular
  // files are read.
  void fifoIsNotReadAndHoldsNothingUp() {
    QTemporaryDir folder;
    const QString fifo = folder.filePath("hung.mp4");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString clip = folder.filePath("after.mp4");
    QVERIFY(videofixture::write(clip, videofixture::VideoParams()));

    OrvVideoFiles videos;
    int updated = 0;
    QObject context;
    connect(
        &videos, &OrvVideoFiles::photoFileUpdated, &context,
        [&updated](int, OrvVideoFile*) { ++updated; }, Qt::QueuedConnection);
    for (const QString& path : {fifo, clip}) QVERIFY(addVideo(videos, path));
    QTRY_COMPARE_WITH_TIMEOUT(updated, 2, kServiceWaitMs);
    QVERIFY(videos.findPhotoFile(fifo)->m_dbVideoInfo.thumbnail.isNull());
    QCOMPARE(videos.findPhotoFile(clip)->m_dbVideoInfo.resolutionX, 320);
  }

  // The service ran at the idle policy, under which CPU-bound work on every
  // core leaves it next to nothing: on a desktop busy with a long compile a
  // video's thumbnail and information never came. With a CPU-bound thread
  // on every core the service still reads the video.
  void progressesBesideBusyCores() {
    QTemporaryDir folder;
    const QString path = folder.filePath("busy.mp4");
    QVERIFY(videofixture::write(path, videofixture::VideoParams()));

    const BusyCores busy;
    OrvVideoFiles videos;
    QObject context;
    int updated = 0;
    connect(
        &videos, &OrvVideoFiles::photoFileUpdated, &context,
        [&updated](int, OrvVideoFile*) { ++updated; }, Qt::QueuedConnection);
    QVERIFY(addVideo(videos, path));
    QTRY_COMPARE_WITH_TIMEOUT(updated, 1, kServiceWaitMs);
    QCOMPARE(videos.getPhotoFile(0)->m_dbVideoInfo.resolutionX, 320);
  }
};

QTEST_MAIN(TestVideoServiceReader)
#include "test_video_service_reader.moc"

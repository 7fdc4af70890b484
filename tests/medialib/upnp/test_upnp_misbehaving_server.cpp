// End to end over the network agent against a media server of the test's
// own that misbehaves on purpose, in a private network namespace: what a
// server sends costs nothing but its own items, and every browse and every
// download ends in bounded time.
#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>

#include "BackgroundDownloadFile.h"
#include "UPnPTestSupport.h"
#include "CUPnPControler.h"
#include "MisbehavingMediaServer.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "PrivateNetwork.h"
#include "VideoLibrary.h"

namespace {

using Server = MisbehavingMediaServer;

// Bounds of the waits: far beyond what a sound client needs on a busy
// machine, far below what the faults cost. A download is judged from the
// moment its request reaches the server: the worker thread runs at idle
// priority and may wait long for its first turn on a busy machine.
constexpr int kWaitMs = 30000 * kSanitizedWaitFactor;
constexpr int kRequestWaitMs = 180000 * kSanitizedWaitFactor;
constexpr int kDownloadWaitMs = 120000 * kSanitizedWaitFactor;
// The agent's, set in main() (its default): the largest answer here (the
// huge title, read several times as the agent narrows its page) took over
// 15 s under a sanitizer on a busy machine, and over a minute there at
// load 40.
constexpr int kAnswerTimeLimitMs = 60000 * kSanitizedWaitFactor;
// Room for a loaded machine to connect; the trickle sends a few dozen bytes
// in this time.
constexpr int kTransferLimitMs = 5000;
// Far beyond what deleting a list takes on a busy machine: a list that
// waited on its transfer would take this long.
constexpr int kHeldTransferLimitMs = 600000;
constexpr int kDeleteWaitMs = 120000;
// Beyond what an XML reader takes in one text without a special switch.
constexpr int kHugeTitleBytes = 12 * 1000 * 1000;
// Zone of the test process: five hours behind UTC, no summer time.
constexpr const char* kZone = "ZZZ+05";
// The agent's limit on the bytes one request holds, set in main(): above
// the huge title's answer.
constexpr qint64 kAnswerByteLimit = 24 * 1000 * 1000;
// What a packed answer or picture comes to once unpacked, and how much
// the process may grow while it is handled: far below the one, far above
// what the packed bytes and their handling take.
constexpr qint64 kUnpackedBytes = 128 * 1024 * 1024;
constexpr qint64 kGrowthLimitBytes = 48 * 1024 * 1024;
// A picture that comes just fast enough for the least rate at the
// transfer limit below, and a picture time limit far shorter than it
// would take to come whole.
constexpr int kPacedTransferLimitMs = 5000;
constexpr int kPaceMs = 2000;
constexpr int kPaceBytes = 33 * 1024;
constexpr int kPacedPictureBytes = 10 * 1000 * 1000;
constexpr int kShortPictureLimitMs = 10000;
// What an answer without end may bring before the test gives up on it, and
// how much the process may grow meanwhile: an answer is cut at the agent's
// byte limit, read into a buffer that grows by doubling.
constexpr qint64 kFloodBytes = 4 * kAnswerByteLimit;
constexpr qint64 kAnswerGrowthLimitBytes = 3 * kAnswerByteLimit;
// An endless page is cut at the byte limit each time it is asked again,
// smaller, up to the agent's failures in a row: far less than this.
constexpr qint64 kPageFloodBytes = 40 * kAnswerByteLimit;
// Several endless folders of large titles, browsed at once: far more than
// the byte limit each, if each had one of its own. What they hold together,
// with their pages arriving and being read, stays within a few times the
// limit.
constexpr int kFatFolders = 16;
constexpr int kFatTitleBytes = 20000;
constexpr qint64 kFatGrowthLimitBytes = 8 * kAnswerByteLimit;
// A picture without end while the worker is stopped: far beyond its cap
// (300,000 bytes as its server gives it, with room for a figure that is
// off), far below what the link brings while the worker is stopped.
constexpr qint64 kPictureFloodBytes = 128 * 1024 * 1024;
// Descriptions that hold their host's connections (its session opens two to
// a host) for longer than those queued behind them may take (a description
// is cut at 10 s at most), and that trickle for far longer than either (a
// byte a second). Those queued wait for a connection for less than twice
// their limit, and are not given up.
constexpr int kSlowAnswerTimeLimitMs = 20000;
constexpr int kQueuedAnswerTimeLimitMs = 8000;
constexpr int kTrickleMs = 1000;
// The time limit that cuts trickles.
constexpr int kTrickleTimeLimitMs = 5000;
// Devices whose content directory takes a capability request and never
// answers, each a host of its own: more than the agent's session has
// connections (ten).
constexpr int kSilentDevices = 12;
// A flood of devices, more than the agent lets wait for their descriptions
// (256): those described at an address that refuses connections, announced
// behind devices that trickle their descriptions and hold the agent's room
// for descriptions (four) for half a minute. They are announced once, a
// batch at a time: a burst of them all would overflow the agent's SSDP
// socket, which would hear only the first few hundred.
constexpr int kTricklingFloodDevices = 8;
constexpr int kRefusingFloodDevices = 300;
constexpr int kFloodBatch = 50;
constexpr int kFloodBatchPauseMs = 200;
constexpr int kFloodAnnounceEveryMs = 600000;
// How long the flood is given to fill the wait before a server is announced
// to it; far less than the trickles hold it.
constexpr int kFloodFillMs = 3000;
// Further devices, each announced once, that find the wait full: more than
// any bound on what the agent could remember of those it left out. Their
// descriptions are refused. Sent a batch at a time, for the agent's SSDP
// socket.
constexpr int kLeftOutDevices = 6000;
constexpr int kLeftOutBatch = 100;
constexpr int kLeftOutBatchPauseMs = 100;
// GSSDP forgets a device that did not answer a search of its own some 6 s
// after the search: far beyond that.
constexpr int kForgottenWithinMs = 20000;
// Pages a browse may still be sent once its byte budget stopped it: at
// most those on the agent's two connections to the server's host, read by
// the server after the stop was seen, and two more racing the stop.
constexpr int kPagesRacingTheStop = 4;
// What the agent cannot ask at all: it fails at once, without a connection.
constexpr const char* kUnreachableControlUrl = "ftp://127.0.0.1:9/control";

// Holds the download worker from the moment it has handed a transfer over
// until released: a worker that gets no turn on a busy machine.
QSemaphore g_transferHeld;
QSemaphore g_transferGate;
void holdTransfer() {
  g_transferHeld.release();
  g_transferGate.acquire();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  return waitForServedEvents(done, timeoutMs);
}

// count objects made by make(index) from start on, as one page.
Server::Page pageOf(quint32 start, quint32 count, quint32 end, quint32 total,
                    const std::function<QByteArray(quint32)>& make) {
  Server::Page page;
  QByteArray objects;
  for (quint32 i = start; i < end && i - start < count; ++i) {
    objects += make(i);
    ++page.returned;
  }
  page.didl = Server::didl(objects);
  page.total = total;
  return page;
}

QByteArray numbered(quint32 i) {
  const QByteArray id = "n" + QByteArray::number(i);
  return Server::image(id, "Photo " + QByteArray::number(i).rightJustified(6, '0'),
                       "http://127.0.0.1:9/" + id + ".jpg");
}

// The process's peak resident size starts again from what it holds now.
void resetPeakMemory() {
  QFile refs("/proc/self/clear_refs");
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

qint64 peakMemoryBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return -1;
}

qint64 residentBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return -1;
}

// Under ThreadSanitizer every byte the process touches has its shadow
// beside it: the growth allowed is this many times larger.
#if defined(__SANITIZE_THREAD__)
constexpr qint64 kShadowFactor = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr qint64 kShadowFactor = 5;
#else
constexpr qint64 kShadowFactor = 1;
#endif
#else
constexpr qint64 kShadowFactor = 1;
#endif

// Whether the process grew less than limit (and its shadow) since before.
bool grewLessThan(qint64 before, qint64 limit, qint64* growth) {
  *growth = peakMemoryBytes() - before;
  return *growth < limit * kShadowFactor;
}

// The warnings logged while it lives, from any thread.
class WarningLog {
 public:
  WarningLog() {
    s_log = this;
    m_previous = qInstallMessageHandler(&WarningLog::handle);
  }
  ~WarningLog() {
    qInstallMessageHandler(m_previous);
    s_log = nullptr;
  }
  QStringList warnings() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_warnings;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    WarningLog* log = s_log.load();
    if (!log) return;
    if (type == QtWarningMsg) {
      std::lock_guard<std::mutex> lock(log->m_mutex);
      log->m_warnings << text;
    }
    if (log->m_previous) log->m_previous(type, context, text);
  }
  static std::atomic<WarningLog*> s_log;
  QtMessageHandler m_previous = nullptr;
  std::mutex m_mutex;
  QStringList m_warnings;
};
std::atomic<WarningLog*> WarningLog::s_log{nullptr};

QStringList titlesOf(OrvUPnPFiles& list) {
  QStringList titles;
  for (int i = 0; i < list.photoFilesCount(); ++i) titles << list.getPhotoFile(i)->m_fileInfo.title;
  return titles;
}

// The agent reads its answer time limit for each message it queues.
void setAnswerTimeLimit(int ms) {
  qputenv("YARROWLINK_ANSWER_TIME_LIMIT_MS", QByteArray::number(ms));
}

QString uniqueName(const QString& name) {
  return QString("%1 %2").arg(name).arg(QCoreApplication::applicationPid());
}

// A device described at an address that refuses connections, and that
// answers no search: it is heard only when it announces itself.
MisbehavingMediaServer::Device unreachableDevice(const QString& name) {
  static int devices = 0;
  MisbehavingMediaServer::Device device;
  device.name = uniqueName(name);
  device.location = "http://127.0.0.1:9/unreachable" + QByteArray::number(devices++) + ".xml";
  device.answersSearches = false;
  return device;
}

bool isDone(OrvUPnPFiles& list, int index) {
  list.lockBuffer();
  QList<OrvUPnPFile*> files;
  list.copyBuffer(files);
  const bool done = index < files.size() && files.at(index)->m_fileInfo.done;
  list.unlockBuffer();
  return done;
}

}  // namespace

class TestUPnPMisbehavingServer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The download workers' video library stays loaded for the run: each
    // worker would otherwise load it afresh (many seconds on a busy machine).
    VideoLibInit();
    m_server.reset(new Server(QString("Misbehaving %1").arg(QCoreApplication::applicationPid())));
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_servers.reset(new OrvUPnPServers);
    m_servers->LoadServerList();
    QVERIFY2(waitFor([&] { return handle() != nullptr; }), "the server was not discovered");
  }
  void cleanupTestCase() {
    m_servers.reset();
    m_server.reset();
    VideoLibUninit();
  }
  void init() { m_server->clearBrowses(); }
  void cleanup() {
    BackgroundDownloadFile::SetTransferStartedHook(nullptr);
    m_server->setBrowser(nullptr);
    CUPnPControler::SetBrowseLimits(CUPnPControler::kMaxBrowseObjects,
                                    CUPnPControler::kMaxBrowseRequests);
    CUPnPControler::SetBrowseByteBudget(CUPnPControler::kBrowseByteBudget);
    BackgroundDownloadFile::SetTransferTimeLimit(30000);
    BackgroundDownloadFile::SetPictureTimeLimit(BackgroundDownloadFile::kPictureTimeLimitMs);
    setAnswerTimeLimit(kAnswerTimeLimitMs);
  }

  // Regression: every request said it took gzip, and a packed answer was
  // unpacked whole in memory (522 KB on the wire became 2.1 GB). Answers
  // are asked for as they are; one packed all the same is an unreadable
  // page, not a heap of unpacked text.
  void packedBrowseAnswerIsNotUnpacked_data() {
    QTest::addColumn<int>("gzip");
    QTest::newRow("packed when asked") << int(Server::Gzip::WhenAsked);
    QTest::newRow("packed unasked") << int(Server::Gzip::Always);
  }
  void packedBrowseAnswerIsNotUnpacked() {
    QFETCH(int, gzip);
    const QByteArray objects = Server::image("a", "A", "http://127.0.0.1:9/a.jpg") +
                               Server::image("b", "B", "http://127.0.0.1:9/b.jpg");
    m_server->setBrowser([&](const Server::BrowseCall&) {
      Server::Page page{Server::didl(objects), 2, 2, 0};
      page.gzip = Server::Gzip(gzip);
      page.padding = kUnpackedBytes;
      return page;
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    resetPeakMemory();
    const qint64 before = residentBytes();
    QVERIFY(browse(list, kRequestWaitMs));
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kGrowthLimitBytes, &growth), qPrintable(QString::number(growth)));
    for (const QByteArray& path : {QByteArray("/control"), QByteArray("/description.xml")}) {
      QVERIFY(!m_server->heads(path).isEmpty());
      for (const QByteArray& head : m_server->heads(path))
        QCOMPARE(Server::header(head, "Accept-Encoding"), QByteArray("identity"));
    }
    // Asked for as it is, the answer comes as it is.
    if (Server::Gzip(gzip) == Server::Gzip::WhenAsked)
      QCOMPARE(titlesOf(list), (QStringList{"A", "B"}));
    else
      QCOMPARE(list.photoFilesCount(), 0);
  }

  // Regression: the agent held what pages brought up to its object limit,
  // however large the objects. Pages of 200 objects with 10 KB titles,
  // without end: the request ends at its byte limit.
  void largeObjectsEndTheRequestAtItsByteLimit() {
    constexpr int kTitleBytes = 10000;
    CUPnPControler::SetBrowseLimits(6000, 100);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 0xffffffffu, 0xffffffffu, [](quint32 i) {
        const QByteArray id = "w" + QByteArray::number(i);
        return Server::image(id, QByteArray::number(i).rightJustified(kTitleBytes, 'W'),
                             "http://127.0.0.1:9/" + id + ".jpg");
      });
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list, kRequestWaitMs), "the browse never ended");
    QVERIFY(list.photoFilesCount() > 0);
    QVERIFY2(qint64(list.photoFilesCount()) * kTitleBytes <= kAnswerByteLimit,
             qPrintable(QString::number(list.photoFilesCount())));
  }

  // Regression: the browse's bound was a count of objects, which 20 KB
  // titles make gigabytes. Folders that fan out, each with 20 such photos:
  // the browse stops at its byte budget, and says so.
  void byteBudgetStopsTheBrowse() {
    constexpr int kTitleBytes = 20000;
    constexpr qint64 kBudget = 2 * 1000 * 1000;
    CUPnPControler::SetBrowseLimits(CUPnPControler::kMaxBrowseObjects, 50);
    CUPnPControler::SetBrowseByteBudget(kBudget);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      const QByteArray id = call.objectId;
      QByteArray objects = Server::folder(id + "a") + Server::folder(id + "b");
      for (int i = 0; i < 20; ++i) {
        const QByteArray photo = id + "-" + QByteArray::number(i);
        objects += Server::image(photo, photo.rightJustified(kTitleBytes, 'T'),
                                 "http://127.0.0.1:9/" + photo + ".jpg");
      }
      return Server::Page{Server::didl(objects), 22, 22, 0};
    });
    WarningLog log;
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list, kRequestWaitMs), "the browse never ended");
    QVERIFY(list.photoFilesCount() > 0);
    // Each title is held as UTF-16.
    QVERIFY2(qint64(list.photoFilesCount()) * kTitleBytes * 2 <= kBudget,
             qPrintable(QString::number(list.photoFilesCount())));
    QVERIFY(m_server->browses().size() < 50);
    QCOMPARE(log.warnings().filter("byte budget").size(), 1);
  }

  // Regression: every downloaded picture kept its thumbnail (~70 KB each),
  // beyond any bound. Room for the texts and one thumbnail: the second
  // picture is downloaded and listed without one.
  void thumbnailsBeyondTheByteBudgetAreNotKept() {
    constexpr qint64 kBudget = 60 * 1000;
    CUPnPControler::SetBrowseByteBudget(kBudget);
    Server::Body picture;
    picture.bytes = jpegBytes();
    m_server->setFile("/thumb-a.jpg", picture);
    m_server->setFile("/thumb-b.jpg", picture);
    const QByteArray objects = Server::image("ta", "A", m_server->url("/thumb-a.jpg")) +
                               Server::image("tb", "B", m_server->url("/thumb-b.jpg"));
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 2, 2, 0};
    });
    WarningLog log;
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 2);
    QVERIFY(waitFor([&] { return isDone(list, 0) && isDone(list, 1); }, kDownloadWaitMs));
    const OrvUPnPFile* first = list.getPhotoFile(0);
    const OrvUPnPFile* second = list.getPhotoFile(1);
    QVERIFY(!first->m_thumbnail.isEmpty());
    QVERIFY(first->m_thumbnail.size() < kBudget);
    QVERIFY(QFile::exists(second->m_fileInfo.localPath));
    QVERIFY(second->m_thumbnail.isEmpty());
    QCOMPARE(log.warnings().filter("byte budget").size(), 1);
  }

  // Regression: a picture asked for with gzip was unpacked in memory before
  // its size cap could act (a 1 MB answer took the process to ~1 GB).
  // Pictures are asked for as they are; one packed all the same fails.
  void packedPictureIsNotUnpacked_data() {
    QTest::addColumn<int>("gzip");
    QTest::newRow("packed when asked") << int(Server::Gzip::WhenAsked);
    QTest::newRow("packed unasked") << int(Server::Gzip::Always);
  }
  void packedPictureIsNotUnpacked() {
    QFETCH(int, gzip);
    const QByteArray path = "/packed" + QByteArray::number(gzip) + ".jpg";
    Server::Body body;
    body.bytes = QByteArray(100000, 'p');
    body.gzip = Server::Gzip(gzip);
    body.padding = kUnpackedBytes;
    m_server->setFile(path, body);
    const QByteArray objects = Server::image("p", "Packed", m_server->url(path), "", 100000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    resetPeakMemory();
    const qint64 before = residentBytes();
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs), "the download never ended");
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kGrowthLimitBytes, &growth), qPrintable(QString::number(growth)));
    QCOMPARE(m_server->heads(path).size(), 1);
    QCOMPARE(Server::header(m_server->heads(path).first(), "Accept-Encoding"),
             QByteArray("identity"));
    const QString local = list.getPhotoFile(0)->m_fileInfo.localPath;
    if (Server::Gzip(gzip) == Server::Gzip::WhenAsked) {
      QFile file(local);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), body.bytes);
    } else {
      QVERIFY(local.isEmpty());
    }
  }

  // Regression: names were title + counter + extension, written over when
  // taken: "X1" as the first download and "X" as the eleventh both made
  // "X10.jpg", and the later picture replaced the earlier.
  void namesThatMeetKeepBothPictures() {
    Server::Body first;
    first.bytes = "first picture";
    Server::Body second;
    second.bytes = "second picture";
    m_server->setFile("/x1.jpg", first);
    m_server->setFile("/x.jpg", second);
    QByteArray objects = Server::image("x1", "X1", m_server->url("/x1.jpg"));
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs));
    // Nine downloads between (they fail; their names are taken all the same).
    objects = Server::image("x", "X", m_server->url("/x.jpg"));
    for (char c = 'A'; c <= 'I'; ++c) {
      const QByteArray name(1, c);
      objects += Server::image(name, name, "http://127.0.0.1:9/" + name + ".jpg");
    }
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 11);
    QVERIFY(waitFor([&] { return isDone(list, 9); }, kDownloadWaitMs));
    const UPnPFileInfo& x = list.getPhotoFile(9)->m_fileInfo;
    const UPnPFileInfo& x1 = list.getPhotoFile(10)->m_fileInfo;
    QCOMPARE(x.title, QString("X"));
    QCOMPARE(x1.title, QString("X1"));
    QCOMPARE(QFileInfo(x1.localPath).fileName(), QString("X10.jpg"));
    QVERIFY(x.localPath != x1.localPath);
    for (const auto& pair :
         {qMakePair(x.localPath, second.bytes), qMakePair(x1.localPath, first.bytes)}) {
      QFile file(pair.first);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(pair.first));
      QCOMPARE(file.readAll(), pair.second);
    }
  }

  // Regression: a picture that kept just above the least rate was never
  // ended (one without a size could take 55 hours): the picture time limit
  // ends it, a failed item, while its server still has much to send.
  void pacedPictureEndsAtThePictureTimeLimit() {
    BackgroundDownloadFile::SetTransferTimeLimit(kPacedTransferLimitMs);
    BackgroundDownloadFile::SetPictureTimeLimit(kShortPictureLimitMs);
    Server::Body body;
    body.bytes = QByteArray(kPacedPictureBytes, 'x');
    body.trickleMs = kPaceMs;
    body.pieceBytes = kPaceBytes;
    m_server->setFile("/paced.jpg", body);
    const QByteArray objects =
        Server::image("p", "Paced", m_server->url("/paced.jpg"), "", kPacedPictureBytes);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs),
             "the paced download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QVERIFY(m_server->bytesSent("/paced.jpg") < kPacedPictureBytes / 2);
  }

  // Unreadable dates are absent dates; the folder is listed in full.
  void unreadableDateCostsOnlyTheDate() {
    const QByteArray objects =
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg", "2024-05-06") +
        Server::image("b", "B", "http://127.0.0.1:9/b.jpg", "yesterday") +
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg", "2020:06:15 12:00:00");
    m_server->setBrowser([&](const Server::BrowseCall& call) {
      return call.start == 0 ? Server::Page{Server::didl(objects), 3, 3, 0}
                             : Server::Page{Server::didl(""), 0, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(titlesOf(list), (QStringList{"A", "B", "C"}));
    QCOMPARE(list.getPhotoFile(0)->m_fileInfo.date.date(), QDate(2024, 5, 6));
    QVERIFY(list.getPhotoFile(1)->m_fileInfo.date.isNull());
    QVERIFY(list.getPhotoFile(2)->m_fileInfo.date.isNull());
  }

  // TotalMatches said 401, the folder holds 400: the empty third page ends
  // the browse with the 400 gathered.
  void folderThatShrinksKeepsWhatWasGathered() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 400, 401, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 400);
  }

  // TotalMatches 0 is "not known": pages are asked for while they come full.
  void unknownTotalGoesOnWhilePagesAreFull() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 450, 0, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 450);
  }

  // Pages that never end, each with fresh items.
  void endlessPagesEndAtTheBrowseLimit() {
    CUPnPControler::SetBrowseLimits(1000, 100);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 0xffffffffu, 0xffffffffu, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list), "the browse never ended");
    QCOMPARE(list.photoFilesCount(), 1000);
  }

  // Each folder holds two new ones (and a photo): the depth cap alone would
  // allow 2^33 requests.
  void foldersThatFanOutEndAtTheRequestLimit() {
    CUPnPControler::SetBrowseLimits(CUPnPControler::kMaxBrowseObjects, 50);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      const QByteArray id = call.objectId;
      const QByteArray objects = Server::folder(id + "a") + Server::folder(id + "b") +
                                 Server::image(id + "i", id, "http://127.0.0.1:9/" + id + ".jpg");
      return Server::Page{Server::didl(objects), 3, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list), "the browse never ended");
    QCOMPARE(m_server->browses().size(), 50);
    QCOMPARE(list.photoFilesCount(), 50);
  }

  // One byte every 100 ms never leaves the connection idle for the limit;
  // a picture must still come at a least rate.
  void tricklingPictureFailsAtTheLeastRate() {
    BackgroundDownloadFile::SetTransferTimeLimit(kTransferLimitMs);
    Server::Body body;
    body.bytes = QByteArray(1000000, 'x');
    body.trickleMs = 100;
    m_server->setFile("/trickle.jpg", body);
    const QByteArray objects =
        Server::image("t", "Trickle", m_server->url("/trickle.jpg"), "", 300000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs),
             "the trickling download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
  }

  // No Content-Length and 64 KiB blocks without end: the picture is cut at
  // the size its server gave, a failed item with nothing left on disk.
  void endlessPictureIsCutAtItsSize() {
    Server::Body body;
    body.endless = true;
    m_server->setFile("/endless.jpg", body);
    const QByteArray objects =
        Server::image("e", "Endless", m_server->url("/endless.jpg"), "", 300000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY(waitFor([&] { return m_server->requestsFor("/endless.jpg") > 0; }, kRequestWaitMs));
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs),
             "the endless download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files), QStringList());
  }

  // The same without a size: deleting the list ends the transfer at once.
  // The server (on this thread) sends nothing while the list is deleted, so
  // a list that waited on the transfer would wait for its time limit.
  void listIsDeletedWithoutWaitingOnATransfer() {
    BackgroundDownloadFile::SetTransferTimeLimit(kHeldTransferLimitMs);
    Server::Body body;
    body.endless = true;
    m_server->setFile("/endless-unsized.jpg", body);
    const QByteArray objects =
        Server::image("u", "Unsized", m_server->url("/endless-unsized.jpg"), "", 0);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    auto list = std::make_unique<OrvUPnPFiles>(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(*list));
    QVERIFY(waitFor([&] { return m_server->bytesSent("/endless-unsized.jpg") > 4 * 1024 * 1024; },
                    kRequestWaitMs));
    QElapsedTimer deleting;
    deleting.start();
    list.reset();
    QVERIFY2(deleting.elapsed() < kDeleteWaitMs, qPrintable(QString::number(deleting.elapsed())));
  }

  // A page's answer trickled a byte at a time: the page ends at the answer
  // time limit and the browse keeps the page before it.
  void trickledAnswerEndsAtTheAnswerTimeLimit() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      Server::Page page = pageOf(call.start, call.count, 300, 300, numbered);
      if (call.start >= 200) page.trickleMs = 20;
      return page;
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list, kAnswerTimeLimitMs + kWaitMs), "the trickled answer held the browse");
    QCOMPARE(list.photoFilesCount(), 200);
  }

  // A title too large to be read costs its own item, not its page.
  void hugeTitleCostsOnlyItsItem() {
    const QList<QByteArray> objects{
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg"),
        Server::image("h", QByteArray(kHugeTitleBytes, 'H'), "http://127.0.0.1:9/h.jpg"),
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg")};
    m_server->setBrowser([&](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 3, 3, [&](quint32 i) { return objects[int(i)]; });
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    // The agent reads the huge answer several times as it narrows the page.
    QVERIFY(browse(list, kRequestWaitMs));
    QCOMPARE(titlesOf(list), (QStringList{"A", "C"}));
  }

  // A time without a zone is the server's local time (the test runs five
  // hours behind UTC).
  void dateWithoutZoneIsTheServersLocalTime() {
    const QByteArray objects =
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg", "2024-05-06T12:30:00") +
        Server::image("b", "B", "http://127.0.0.1:9/b.jpg", "2024-05-06T12:30:00Z") +
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg", "2024-05-06");
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 3, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 3);
    const QDateTime noZone = list.getPhotoFile(0)->m_fileInfo.date;
    const QDateTime utc = list.getPhotoFile(1)->m_fileInfo.date;
    const QDateTime day = list.getPhotoFile(2)->m_fileInfo.date;
    QCOMPARE(noZone, QDateTime(QDate(2024, 5, 6), QTime(12, 30), Qt::LocalTime));
    QCOMPARE(utc, QDateTime(QDate(2024, 5, 6), QTime(7, 30), Qt::LocalTime));
    QCOMPARE(day, QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::LocalTime));
  }

  // Regression: the device description and the search capabilities were
  // read whole, without a limit (an endless description took the process
  // to 4.2 GB and was never listed). Each is cut as its bytes arrive; a
  // device whose description is cut is not listed, one whose capabilities
  // are cut is listed without class search.
  void endlessAnswersAreCutAsTheyArrive_data() {
    QTest::addColumn<int>("description");
    QTest::addColumn<bool>("endlessCapabilities");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("listed");
    QTest::newRow("endless description")
        << int(Server::Endless::Chunked) << false << QByteArray("/description.xml") << false;
    QTest::newRow("description of 2 GB")
        << int(Server::Endless::HugeLength) << false << QByteArray("/description.xml") << false;
    QTest::newRow("endless capabilities")
        << int(Server::Endless::No) << true << QByteArray("/control") << true;
  }
  void endlessAnswersAreCutAsTheyArrive() {
    QFETCH(int, description);
    QFETCH(bool, endlessCapabilities);
    QFETCH(QByteArray, path);
    QFETCH(bool, listed);
    const QString name =
        QString("%1 %2").arg(QTest::currentDataTag()).arg(QCoreApplication::applicationPid());
    resetPeakMemory();
    const qint64 before = residentBytes();
    Server endless(name, Server::Endless(description), endlessCapabilities);
    QVERIFY2(endless.isRunning(), qPrintable(endless.error()));
    QVERIFY2(
        waitFor(
            [&] { return endless.closedFor(path) > 0 || endless.bytesSent(path) > kFloodBytes; },
            kRequestWaitMs),
        "the answer was never asked for, or was read on without end");
    QVERIFY2(endless.bytesSent(path) <= kFloodBytes,
             qPrintable(QString("read on past %1 bytes").arg(endless.bytesSent(path))));
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kAnswerGrowthLimitBytes, &growth),
             qPrintable(QString::number(growth)));
    if (listed) {
      QVERIFY2(waitFor([&] { return handle(name) != nullptr; }, kRequestWaitMs),
               "the device was not listed");
      int capabilities = -1;
      QCOMPARE(yrlGetSearchCapabilities(handle(name), &capabilities), int(YRL_OK));
      QCOMPARE(capabilities, 0);
    } else {
      QVERIFY(handle(name) == nullptr);
    }
  }

  // Regression: the agent ends a description fetched by GUPnP through the
  // socket it sees connect, and a kept-alive connection taken up again
  // reports none: after a sound device whose description kept its
  // connection open, an endless description from the same host came over
  // that connection and was read without end (4.1 GB). Every message has a
  // connection of its own; an HTTP/1.0 server that says keep-alive, which
  // the session keeps whatever was asked, included.
  void endlessDescriptionAfterAKeptAliveOneIsCut_data() {
    QTest::addColumn<int>("keepAlive");
    QTest::newRow("HTTP/1.1") << int(Server::KeepAlive::Http11);
    QTest::newRow("HTTP/1.0 keep-alive") << int(Server::KeepAlive::Http10);
  }
  void endlessDescriptionAfterAKeptAliveOneIsCut() {
    QFETCH(int, keepAlive);
    Server::Device sound;
    sound.name = uniqueName(QString("kept alive, %1").arg(QTest::currentDataTag()));
    sound.keepAlive = Server::KeepAlive(keepAlive);
    Server host(sound);
    QVERIFY2(host.isRunning(), qPrintable(host.error()));
    QVERIFY2(waitFor([&] { return handle(sound.name) != nullptr; }, kRequestWaitMs),
             "the kept-alive device was not listed");
    resetPeakMemory();
    const qint64 before = residentBytes();
    Server::Device endless;
    endless.name = uniqueName(QString("endless after %1").arg(QTest::currentDataTag()));
    endless.endless = Server::Endless::Chunked;
    const QByteArray path = host.addDevice(endless);
    QVERIFY2(waitFor([&] { return host.closedFor(path) > 0 || host.bytesSent(path) > kFloodBytes; },
                     kRequestWaitMs),
             "the description was never asked for, or was read on without end");
    QVERIFY2(host.bytesSent(path) <= kFloodBytes,
             qPrintable(QString("read on past %1 bytes").arg(host.bytesSent(path))));
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kAnswerGrowthLimitBytes, &growth),
             qPrintable(QString::number(growth)));
    QVERIFY(handle(endless.name) == nullptr);
    // The agent asks for descriptions and actions only: no service
    // description, no event subscription.
    QCOMPARE(host.requestsFor("/cds.xml") + host.requestsFor("/event"), 0);
  }

  // Regression: a description's time counted from when it was queued, and
  // one still waiting for a connection at its limit was dropped from the
  // watch: four endless descriptions queued behind two slow ones that held
  // their host's connections were read without end once they connected
  // (2.1 GB). Time counts from a message's connection.
  void endlessDescriptionsQueuedBehindSlowOnesAreCut() {
    setAnswerTimeLimit(kSlowAnswerTimeLimitMs);
    Server::Device slow;
    slow.name = uniqueName("slow 1");
    slow.trickleMs = kTrickleMs;
    Server host(slow);
    QVERIFY2(host.isRunning(), qPrintable(host.error()));
    slow.name = uniqueName("slow 2");
    const QByteArray slowPath = host.addDevice(slow);
    QVERIFY2(waitFor(
                 [&] {
                   return host.requestsFor("/description.xml") > 0 &&
                          host.requestsFor(slowPath) > 0;
                 },
                 kRequestWaitMs),
             "the slow descriptions were never asked for");
    // Those queued from now on reach their limit while they wait.
    setAnswerTimeLimit(kQueuedAnswerTimeLimitMs);
    resetPeakMemory();
    const qint64 before = residentBytes();
    QList<QByteArray> paths;
    for (int i = 0; i < 4; ++i) {
      Server::Device endless;
      endless.name = uniqueName(QString("queued endless %1").arg(i));
      endless.endless = Server::Endless::Chunked;
      paths << host.addDevice(endless);
    }
    auto allCut = [&] {
      return std::all_of(paths.begin(), paths.end(),
                         [&](const QByteArray& path) { return host.closedFor(path) > 0; });
    };
    auto flooded = [&] {
      return std::any_of(paths.begin(), paths.end(), [&](const QByteArray& path) {
        return host.bytesSent(path) > kFloodBytes;
      });
    };
    QVERIFY2(waitFor([&] { return allCut() || flooded(); }, kRequestWaitMs),
             "the endless descriptions were never asked for");
    QVERIFY2(!flooded(), "an endless description was read on without end");
    // Two are read at a time, one to each connection.
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, 2 * kAnswerGrowthLimitBytes, &growth),
             qPrintable(QString::number(growth)));
  }

  // Regression: slow descriptions that came over kept-alive connections
  // were never cut, and held their host's connections (ten such hosts held
  // every connection of the agent): a sound device started later on the
  // same host was never listed. Each is cut at its time limit, and the
  // sound device is listed.
  void soundDeviceIsListedBesideTricklingKeptAliveOnes() {
    setAnswerTimeLimit(kTrickleTimeLimitMs);
    Server::Device kept;
    kept.name = uniqueName("kept alive 1");
    kept.keepAlive = Server::KeepAlive::Http11;
    // Its search capabilities take no connection to its host: the
    // kept-alive ones are the host's only ones.
    kept.controlUrl = kUnreachableControlUrl;
    Server host(kept);
    QVERIFY2(host.isRunning(), qPrintable(host.error()));
    kept.name = uniqueName("kept alive 2");
    host.addDevice(kept);
    for (const QString& name : {host.name(), kept.name}) {
      QVERIFY2(waitFor([&] { return handle(name) != nullptr; }, kRequestWaitMs),
               qPrintable(name + " was not listed"));
    }
    QList<QByteArray> paths;
    for (int i = 0; i < 2; ++i) {
      Server::Device trickling;
      trickling.name = uniqueName(QString("trickling %1").arg(i));
      trickling.trickleMs = kTrickleMs;
      paths << host.addDevice(trickling);
    }
    QVERIFY2(
        waitFor([&] { return host.requestsFor(paths[0]) > 0 && host.requestsFor(paths[1]) > 0; },
                kRequestWaitMs),
        "the trickling descriptions were never asked for");
    Server::Device sound;
    sound.name = uniqueName("sound beside trickles");
    host.addDevice(sound);
    QVERIFY2(waitFor([&] { return handle(sound.name) != nullptr; },
                     kTrickleTimeLimitMs + kRequestWaitMs),
             "the sound device was never listed");
  }

  // Regression: the agent's capability requests were neither capped nor
  // put behind pages: twelve devices whose content directory takes the
  // request and never answers held every connection of the agent's session
  // for the answer time limit. The browse of a listed server waited behind
  // them and ended empty, and a server announced after them had its
  // description ended unsent and was never listed. Both are served beside
  // them.
  void soundServersAreServedBesideSilentCapabilities() {
    const QByteArray objects = Server::image("a", "A", "http://127.0.0.1:9/a.jpg") +
                               Server::image("b", "B", "http://127.0.0.1:9/b.jpg");
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 2, 2, 0};
    });
    std::vector<std::unique_ptr<Server>> silent;
    for (int i = 1; i <= kSilentDevices; ++i) {
      Server::Device device;
      device.name = uniqueName(QString("silent capabilities %1").arg(i));
      device.controlUrl = Server::kSilentPath;
      silent.emplace_back(new Server(device, false, QHostAddress(QString("127.0.6.%1").arg(i))));
      QVERIFY2(silent.back()->isRunning(), qPrintable(silent.back()->error()));
    }
    auto hostsAskedFor = [&](const QByteArray& path) {
      return std::count_if(silent.begin(), silent.end(),
                           [&](const auto& host) { return host->requestsFor(path) > 0; });
    };
    QVERIFY2(waitFor(
                 [&] {
                   return hostsAskedFor("/description.xml") == kSilentDevices &&
                          hostsAskedFor(Server::kSilentPath) >= 2;
                 },
                 kRequestWaitMs),
             "the silent devices were never asked");
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list, kRequestWaitMs), "the browse never ended");
    QCOMPARE(list.photoFilesCount(), 2);
    Server late(Server::Device{uniqueName("sound after silent ones")}, false,
                QHostAddress("127.0.7.1"));
    QVERIFY2(late.isRunning(), qPrintable(late.error()));
    QVERIFY2(waitFor([&] { return handle(late.name()) != nullptr; }, kRequestWaitMs),
             "the server announced after the silent ones was never listed");
  }

  // Regression: a device announced while 256 others waited for their
  // descriptions was left out for good: GSSDP reports a device once, and
  // the agent expected it to be reported anew. Regression: the agent
  // remembered at most 4,096 devices it left out and dropped the others for
  // good, and one it remembered was described only at its own next
  // announcement (servers announce themselves every quarter of an hour or
  // so). A server announced while the wait is full is described once there
  // is room, without discovery starting again, whatever came after the wait
  // was full, even when it announces itself only once. The agent's searches
  // for it keep a listed server that answers none of them.
  void serverAnnouncedWhileTheWaitIsFullIsListed_data() {
    QTest::addColumn<int>("tricklingDevices");
    QTest::addColumn<int>("leftOutDevices");
    QTest::addColumn<int>("announceEveryMs");  // of the server; 0: once
    QTest::newRow("announced every second") << kTricklingFloodDevices << 0 << 1000;
    // Trickles that hold the wait full for longer, while the further
    // devices come.
    QTest::newRow("announced once, after more devices than any bound")
        << 2 * kTricklingFloodDevices << kLeftOutDevices << 0;
  }
  void serverAnnouncedWhileTheWaitIsFullIsListed() {
    QFETCH(int, tricklingDevices);
    QFETCH(int, leftOutDevices);
    QFETCH(int, announceEveryMs);
    // Each row's servers are its own, and each announces itself every second
    // until it is heard: the last row's servers said goodbye all at once,
    // more than the agent's SSDP socket holds.
    const QString row = QTest::currentDataTag();
    Server::Device quietDevice{uniqueName("listed, answers no search, " + row)};
    quietDevice.answersSearches = false;
    Server quiet(quietDevice, false, QHostAddress("127.0.8.3"));
    QVERIFY2(quiet.isRunning(), qPrintable(quiet.error()));
    QVERIFY2(waitFor([&] { return handle(quiet.name()) != nullptr; }, kRequestWaitMs),
             "the server that answers no search was never listed");
    quiet.setAnnounceEveryMs(kFloodAnnounceEveryMs);
    Server::Device trickling;
    trickling.name = uniqueName("flood trickling 0, " + row);
    trickling.trickleMs = kTrickleMs;
    Server flood(trickling, false, QHostAddress("127.0.8.1"));
    QVERIFY2(flood.isRunning(), qPrintable(flood.error()));
    for (int i = 1; i < tricklingDevices; ++i) {
      trickling.name = uniqueName(QString("flood trickling %1, %2").arg(i).arg(row));
      flood.addDevice(trickling);
    }
    QVERIFY2(waitFor([&] { return flood.descriptionRequests() > 0; }, kRequestWaitMs),
             "the trickling descriptions were never asked for");
    flood.setAnnounceEveryMs(kFloodAnnounceEveryMs);
    for (int i = 0; i < kRefusingFloodDevices; ++i) {
      flood.addDevice(unreachableDevice(QString("flood refusing %1").arg(i)));
      if ((i + 1) % kFloodBatch == 0) waitFor([] { return false; }, kFloodBatchPauseMs);
    }
    waitFor([] { return false; }, kFloodFillMs);
    for (int i = 0; i < leftOutDevices; ++i) {
      flood.addDevice(unreachableDevice(QString("left out %1").arg(i)));
      if ((i + 1) % kLeftOutBatch == 0) waitFor([] { return false; }, kLeftOutBatchPauseMs);
    }
    Server late(Server::Device{uniqueName("sound announced to a full wait, " + row)}, false,
                QHostAddress("127.0.8.2"));
    QVERIFY2(late.isRunning(), qPrintable(late.error()));
    late.setAnnounceEveryMs(announceEveryMs > 0 ? announceEveryMs : kFloodAnnounceEveryMs);
    QVERIFY2(waitFor([&] { return handle(late.name()) != nullptr; }, kRequestWaitMs),
             "the server announced to a full wait was never listed");
    QVERIFY2(waitFor([&] { return flood.searchesHeard() > 0; }, kRequestWaitMs),
             "the agent never searched again");
    QVERIFY2(!waitFor([&] { return handle(quiet.name()) == nullptr; }, kForgottenWithinMs),
             "a listed server that answers no search was dropped after the agent's search");
  }

  // Regression: a page without Content-Length was held whole until the
  // answer time limit (an endless one reached 2.1 GB). It is cut as its
  // bytes arrive, each time it is asked again smaller, and the browse ends.
  void endlessChunkedPageIsCutAsItArrives() {
    m_server->setBrowser([](const Server::BrowseCall&) {
      Server::Page page;
      page.endless = true;
      return page;
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    const qint64 sentBefore = m_server->bytesSent("/control");
    auto sent = [&] { return m_server->bytesSent("/control") - sentBefore; };
    resetPeakMemory();
    const qint64 before = residentBytes();
    list.LoadUPnPFileList(handle(), const_cast<char*>("0"));
    QVERIFY2(
        waitFor([&] { return finished.size() > 0 || sent() > kPageFloodBytes; }, kRequestWaitMs),
        "the browse never ended");
    QVERIFY2(finished.size() > 0, qPrintable(QString("read on past %1 bytes").arg(sent())));
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kAnswerGrowthLimitBytes, &growth),
             qPrintable(QString::number(growth)));
    QCOMPARE(list.photoFilesCount(), 0);
  }

  // Regression: each request in flight held up to the byte limit of its
  // own before the browse's budget was consulted (8 folders of 20 kB
  // titles browsed at once: 4.6 GB). The requests of one browse hold the
  // limit together. Regression: once the byte budget stopped the browse,
  // its requests went on fetching pages for over a minute. They end at once.
  void fatFoldersBrowsedAtOnceHoldTheByteLimitTogether() {
    CUPnPControler::SetBrowseByteBudget(2 * 1000 * 1000);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      if (call.objectId == "0") {
        return pageOf(0, kFatFolders, kFatFolders, kFatFolders,
                      [](quint32 i) { return Server::folder("fat" + QByteArray::number(i)); });
      }
      const QByteArray folder = call.objectId;
      return pageOf(call.start, call.count, 0xffffffffu, 0xffffffffu, [&](quint32 i) {
        const QByteArray id = folder + "-" + QByteArray::number(i);
        return Server::image(id, id.rightJustified(kFatTitleBytes, 'F'),
                             "http://127.0.0.1:9/" + id + ".jpg");
      });
    });
    WarningLog log;
    auto stopped = [&] {
      const QStringList warnings = log.warnings();
      return std::any_of(warnings.begin(), warnings.end(),
                         [](const QString& text) { return text.startsWith("browse stopped"); });
    };
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    resetPeakMemory();
    const qint64 before = residentBytes();
    int pagesAtStop = -1;
    list.LoadUPnPFileList(handle(), const_cast<char*>("0"));
    QVERIFY2(waitFor(
                 [&] {
                   if (pagesAtStop < 0 && stopped()) pagesAtStop = m_server->browses().size();
                   return finished.size() > 0;
                 },
                 kRequestWaitMs),
             "the browse never ended");
    qint64 growth = 0;
    QVERIFY2(grewLessThan(before, kFatGrowthLimitBytes, &growth),
             qPrintable(QString::number(growth)));
    QVERIFY2(pagesAtStop >= 0, "the byte budget never stopped the browse");
    const int pagesAfterStop = m_server->browses().size() - pagesAtStop;
    QVERIFY2(pagesAfterStop <= kPagesRacingTheStop,
             qPrintable(QString("%1 pages were fetched after the stop").arg(pagesAfterStop)));
    // Several folders were read (a folder whose page waited past the answer
    // time limit on a slow machine ends without being read).
    QSet<QByteArray> browsed;
    for (const Server::BrowseCall& call : m_server->browses()) browsed << call.objectId;
    QVERIFY2(browsed.size() > 2, qPrintable(QString::number(browsed.size())));
    QVERIFY(list.photoFilesCount() > 0);
  }

  // Regression: a browse's end at its byte budget was carried out later on
  // the agent's thread, and then ended every request of its controller,
  // those issued after the end too: the folder browsed again at once (the
  // budget given back by a cancel) was answered with nothing, without an
  // error. The end ends only the requests issued before it.
  void browseStartedRightAfterABudgetsEndAnswersInFull() {
    const QByteArray objects = Server::image("a", "A", "http://127.0.0.1:9/a.jpg") +
                               Server::image("b", "B", "http://127.0.0.1:9/b.jpg");
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 2, 2, 0};
    });
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    for (int round = 0; round < 3; ++round) {
      QVERIFY(!controler.KeepBytes(CUPnPControler::kBrowseByteBudget + 1));  // ends the browse
      controler.CancelBrowsing();
      QCoreApplication::removePostedEvents(&sink);
      sink.files.clear();
      sink.browseEvents = 0;
      QCOMPARE(controler.BrowseContent(handle(), const_cast<char*>("0")), int(YRL_OK));
      QVERIFY2(waitFor([&] { return sink.browseEvents > 0; }, kRequestWaitMs),
               "the browse never ended");
      QCOMPARE(sink.files.size(), 2);
    }
  }

  // Regression: the byte budget started again at every browse, so a list
  // browsed four times held four budgets. It is the list's.
  void byteBudgetIsTheListsAcrossBrowses() {
    constexpr int kTitleBytes = 20000;
    constexpr int kPhotos = 20;
    constexpr qint64 kBudget = 2 * 1000 * 1000;
    CUPnPControler::SetBrowseByteBudget(kBudget);
    int round = 0;
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return pageOf(0, kPhotos, kPhotos, kPhotos, [&](quint32 i) {
        const QByteArray id = "r" + QByteArray::number(round) + "-" + QByteArray::number(i);
        return Server::image(id, id.rightJustified(kTitleBytes, 'R'),
                             "http://127.0.0.1:9/" + id + ".jpg");
      });
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    for (round = 0; round < 4; ++round) QVERIFY(browse(list, kRequestWaitMs));
    QVERIFY2(list.photoFilesCount() >= kPhotos,
             qPrintable(QString::number(list.photoFilesCount())));
    // Each title is held as UTF-16.
    QVERIFY2(qint64(list.photoFilesCount()) * kTitleBytes * 2 <= kBudget,
             qPrintable(QString::number(list.photoFilesCount())));
  }

  // Regression: the worker's transfer counted only what the worker itself
  // read, and its read buffer was set after the transfer began, so a
  // worker that got no turn let the network thread take in a picture
  // without end at the link's rate (GBs on a busy machine). The worker is
  // held from the moment it hands the transfer over: the picture is cut at
  // its size all the same.
  void floodPictureIsCutWhileTheWorkerIsStopped() {
    const QByteArray path = "/flood.jpg";
    Server::Body body;
    body.endless = true;
    m_server->setFile(path, body);
    const QByteArray objects = Server::image("f", "Flood", m_server->url(path), "", 300000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    g_transferHeld.tryAcquire(g_transferHeld.available());
    g_transferGate.tryAcquire(g_transferGate.available());
    BackgroundDownloadFile::SetTransferStartedHook(&holdTransfer);
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    auto release = qScopeGuard([] {
      BackgroundDownloadFile::SetTransferStartedHook(nullptr);
      g_transferGate.release();
    });
    QVERIFY(browse(list));
    QVERIFY2(waitFor([&] { return g_transferHeld.available() > 0; }, kRequestWaitMs),
             "the transfer was never handed over");
    resetPeakMemory();
    const qint64 before = residentBytes();
    QVERIFY2(waitFor(
                 [&] {
                   return m_server->closedFor(path) > 0 ||
                          m_server->bytesSent(path) > kPictureFloodBytes;
                 },
                 kDownloadWaitMs),
             "the picture was never cut");
    qint64 growth = 0;
    const bool grewLittle = grewLessThan(before, kGrowthLimitBytes, &growth);
    QVERIFY2(m_server->bytesSent(path) <= kPictureFloodBytes,
             qPrintable(QString("taken in past %1 bytes").arg(m_server->bytesSent(path))));
    QVERIFY2(grewLittle, qPrintable(QString::number(growth)));
    g_transferGate.release();
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs), "the download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
  }

 private:
  // Browses the server's root into list; false when the browse never ends.
  bool browse(OrvUPnPFiles& list, int timeoutMs = kWaitMs) {
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    list.LoadUPnPFileList(handle(), const_cast<char*>("0"));
    return waitFor([&] { return finished.size() > 0; }, timeoutMs);
  }

  void* handle() { return handle(m_server->name()); }
  void* handle(const QString& name) {
    for (int i = 0; i < m_servers->photoFilesCount(); ++i) {
      OrvUPnPServer* server = m_servers->getPhotoFile(i);
      if (server && server->m_serverInfo.name == name) return server->m_serverInfo.serverHandle;
    }
    return nullptr;
  }

  std::unique_ptr<Server> m_server;
  std::unique_ptr<OrvUPnPServers> m_servers;
};

int main(int argc, char** argv) {
  if (!inPrivateNetwork()) {
    // Growth is judged by what the process holds: AddressSanitizer's
    // quarantine of freed memory (256 MB by default) would count as held.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=16");
    return runInPrivateNetwork(argc, argv);
  }
  qputenv("YARROWLINK_INTERFACE", "lo");
  qputenv("YARROWLINK_ANSWER_TIME_LIMIT_MS", QByteArray::number(kAnswerTimeLimitMs));
  qputenv("YARROWLINK_ANSWER_BYTE_LIMIT", QByteArray::number(kAnswerByteLimit));
  setenv("TZ", kZone, 1);
  tzset();
  QGuiApplication app(argc, argv);
  TestUPnPMisbehavingServer test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_upnp_misbehaving_server.moc"

// End to end against Debian's minidlna, on loopback inside a private network
// namespace of this test's own: discovery, browsing (search and folder by
// folder, past one answer), photos listed by their originals, a download,
// a server that stalls, stops mid-browse or restarts. Media are made by the
// ffmpeg command line at test time.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include "event_wait.h"
#include "BackgroundDownloadFile.h"
#include "CUPnPControler.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "PrivateNetwork.h"
#include "UPnPTestSupport.h"

namespace {

// Generous but bounded: the first video library load of a process (seconds on
// a busy machine) holds the dynamic loader that the agent needs.
constexpr int kWaitMs = 60000;
constexpr int kSmallPhotos = 205;  // narrower than 160 px, more than one answer holds
constexpr int kPhotos = kSmallPhotos + 1;

QString nestedFolder() {
  return QString::fromUtf8("Photos/\xc3\x89t\xc3\xa9 \xc3\xa0 Ky\xc5\x8dto");
}
QString nestedPhotoTitle() { return QString::fromUtf8("Plage d'\xc3\xa9t\xc3\xa9"); }

bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void spin(int milliseconds) {
  waitFor([] { return false; }, milliseconds);
}

// Runs a program to its end; the error text, empty on success.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(testsupport::kToolWaitMs) ||
      process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError());
  return QString();
}

QString ffmpeg(const QStringList& arguments) {
  return run("ffmpeg", QStringList{"-loglevel", "error", "-y"} + arguments);
}

QString makeMedia(const QString& root) {
  for (const QString& folder :
       {QString("Photos"), nestedFolder(), QString("Videos"), QString("Music")}) {
    if (!QDir().mkpath(root + '/' + folder)) return "cannot make " + folder;
  }
  const QString lavfi = "lavfi";
  QStringList errors;
  errors << ffmpeg({"-f", lavfi, "-i", "testsrc=size=120x90:rate=25", "-frames:v",
                    QString::number(kSmallPhotos), root + "/Photos/small%03d.jpg"});
  errors << ffmpeg({"-f", lavfi, "-i", "testsrc=size=640x480", "-frames:v", "1",
                    root + '/' + nestedFolder() + '/' + nestedPhotoTitle() + ".jpg"});
  for (const QString& name : {QString("Clip AVI.avi"), QString("Clip MP4.mp4")}) {
    errors << ffmpeg({"-f", lavfi, "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v", "mpeg4",
                      root + "/Videos/" + name});
  }
  errors << ffmpeg({"-f", lavfi, "-i", "sine=d=1", "-metadata", "genre=Jazz", "-metadata",
                    QString::fromUtf8("album=\xc3\x89t\xc3\xa9"), root + "/Music/Chanson.mp3"});
  errors.removeAll(QString());
  return errors.join('\n');
}

// A child process that the kernel ends when the test ends, however it ends.
class ChildProcess : public QProcess {
 protected:
  void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// One minidlna server run in the foreground, with its files under folder.
class MiniDlna {
 public:
  MiniDlna(const QString& folder, const QString& media, const QString& name) : m_folder(folder) {
    QFile config(folder + "/minidlna.conf");
    config.open(QIODevice::WriteOnly);
    config.write(QString("media_dir=%1\ndb_dir=%2/db\nlog_dir=%2/log\nport=8200\n"
                         "network_interface=lo\nfriendly_name=%3\ninotify=no\n"
                         "notify_interval=5\nuuid=4d696e69-444c-164e-9d41-%4\n")
                     .arg(media, folder, name)
                     .arg(QCoreApplication::applicationPid(), 12, 10, QChar('0'))
                     .toUtf8());
  }
  ~MiniDlna() { stop(SIGKILL); }

  // Starts the server and waits until it serves; the error text, or empty.
  QString start() {
    const int listening = logCount("HTTP listening");
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start("minidlnad",
                    {"-f", m_folder + "/minidlna.conf", "-P", m_folder + "/pid", "-S"});
    if (!m_process.waitForStarted(5000)) return "minidlnad does not start";
    const bool ready = waitFor([&] {
      // The database is busy until the first scan and its playlists are done.
      return logCount("HTTP listening") > listening && logCount("Finished parsing playlists") > 0;
    });
    return ready ? QString() : "minidlnad is not ready: " + log();
  }
  // SIGTERM says goodbye on the network, SIGKILL does not.
  void stop(int signal = SIGTERM) {
    if (m_process.state() == QProcess::NotRunning) return;
    ::kill(pid_t(m_process.processId()), SIGCONT);
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(10000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  // The server answers each HTTP connection in a forked child, which may
  // still hold a kept-alive connection: a pause stops those too. A stop
  // takes hold after kill() returns, and a child forked just then shows
  // up late: the pause lasts until the server and all its children are
  // seen stopped. False when they are not.
  bool pause() {
    return waitFor([&] { return signalServerAndChildren(SIGSTOP); });
  }
  void resume() { signalServerAndChildren(SIGCONT); }

 private:
  // Whether the server and every child of it were stopped (or ended)
  // before this signal.
  bool signalServerAndChildren(int signal) {
    const pid_t server = pid_t(m_process.processId());
    ::kill(server, signal);  // stopped first, it forks no new child
    bool allStopped = true;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile stat("/proc/" + entry + "/stat");
      if (!stat.open(QIODevice::ReadOnly)) continue;
      // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
      const QByteArray line = stat.readAll();
      const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
      if (fields.size() < 2) continue;
      const bool isServer = entry.toInt() == server;
      if (!isServer && fields.at(1).toInt() != server) continue;
      if (!isServer) ::kill(entry.toInt(), signal);
      allStopped = allStopped && QByteArray("TtZX").contains(fields.at(0));
    }
    return allStopped;
  }
  QString log() const {
    QFile file(m_folder + "/log/minidlna.log");
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }
  int logCount(const QString& text) const { return log().count(text); }

  QString m_folder;
  ChildProcess m_process;
};

QStringList urlsOf(OrvUPnPFiles& list) {
  QStringList urls;
  for (int i = 0; i < list.photoFilesCount(); ++i) urls << list.getPhotoFile(i)->m_fileInfo.url;
  return urls;
}

OrvUPnPFile* titled(OrvUPnPFiles& list, const QString& title) {
  for (int i = 0; i < list.photoFilesCount(); ++i) {
    if (list.getPhotoFile(i)->m_fileInfo.title == title) return list.getPhotoFile(i);
  }
  return nullptr;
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

class TestUPnPMiniDlna : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(m_media.isValid() && m_work.isValid());
    const QString made = makeMedia(m_media.path());
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // A name of this run's own: copies of the test never meet another's.
    m_name = QString::fromUtf8("\xc3\x89tag\xc3\xa8re %1").arg(QCoreApplication::applicationPid());
    m_server.reset(new MiniDlna(m_work.path(), m_media.path(), m_name));
    // The process that made the database answers its first query with an
    // error; a second run opens the finished database.
    QString started = m_server->start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    m_server->stop();
    started = m_server->start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    m_servers.reset(new OrvUPnPServers);
    m_servers->LoadServerList();
    QVERIFY2(waitFor([&] { return serverHandle(); }), "the server was not discovered");
  }

  void cleanupTestCase() {
    m_servers.reset();
    m_server.reset();
  }

  void refreshListsTheServerOnce() {
    m_servers->LoadServerList();
    spin(1000);
    QCOMPARE(countNamed(), 1);
  }

  void everyPhotoIsListedByItsOriginal() {
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    browse(images);
    QCOMPARE(images.photoFilesCount(), kPhotos);
    for (const QString& url : urlsOf(images)) QVERIFY2(!QUrl(url).hasQuery(), qPrintable(url));
    OrvUPnPFile* nested = titled(images, nestedPhotoTitle());
    QVERIFY(nested);
    QCOMPARE(nested->m_fileInfo.width, 640);
    QVERIFY(nested->m_fileInfo.date.isNull());  // the server gives photos no date
    // Exactly as served: upper-case flags, the conversion field kept.
    QVERIFY2(nested->m_fileInfo.protocolInfo.startsWith(
                 "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01;DLNA.ORG_CI=0;"),
             qPrintable(nested->m_fileInfo.protocolInfo));
    QCOMPARE(titled(images, "small001")->m_fileInfo.width, 120);
  }

  void photoIsDownloadedByteForByte() {
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    browse(images);
    const int index = urlsOf(images).indexOf(titled(images, nestedPhotoTitle())->m_fileInfo.url);
    QVERIFY(waitFor([&] { return isDone(images, index); }));
    QFile local(images.getPhotoFile(index)->m_fileInfo.localPath);
    QFile served(m_media.path() + '/' + nestedFolder() + '/' + nestedPhotoTitle() + ".jpg");
    QVERIFY2(local.open(QIODevice::ReadOnly), qPrintable(local.fileName()));
    QVERIFY(served.open(QIODevice::ReadOnly));
    QCOMPARE(local.readAll(), served.readAll());
  }

  void videosAndSongsAreListed() {
    OrvUPnPFiles videos(nullptr, MEDIA_ITEM_VIDEO);
    browse(videos);
    QCOMPARE(videos.photoFilesCount(), 2);
    OrvUPnPFile* avi = titled(videos, "Clip AVI");
    QVERIFY(avi);
    QVERIFY2(avi->m_fileInfo.protocolInfo.startsWith("http-get:*:video/") &&
                 avi->m_fileInfo.protocolInfo.contains(";DLNA.ORG_CI=0;"),
             qPrintable(avi->m_fileInfo.protocolInfo));
    QCOMPARE(avi->m_fileInfo.width, 160);
    OrvUPnPFiles music(nullptr, MEDIA_ITEM_MUSIC);
    browse(music);
    QCOMPARE(music.photoFilesCount(), 1);
    const UPnPFileInfo& song = music.getPhotoFile(0)->m_fileInfo;
    QCOMPARE(song.genres, QStringList{"Jazz"});
    QCOMPARE(song.albums, QStringList{QString::fromUtf8("\xc3\x89t\xc3\xa9")});
  }

  // Folder by folder, as without class search: each folder of the tree
  // once, and one end of the browse.
  void foldersAreBrowsedOneByOne() {
    EventSink sink;
    CUPnPControler controller(&sink, MEDIA_ITEM_IMAGE);
    QCOMPARE(controller.BrowseFolder(serverHandle(), "0", nullptr), int(YRL_OK));
    QVERIFY(waitFor([&] { return sink.browseEvents > 0; }));
    spin(300);
    QSet<QString> urls;
    for (const UPnPFileInfo& info : sink.files) urls << info.url;
    QCOMPARE(urls.size(), kPhotos);
    QCOMPARE(sink.browseEvents, 1);
    QVERIFY(CUPnPControler::issuedBrowses() > 5);
    QCOMPARE(CUPnPControler::answeredBrowses(), CUPnPControler::issuedBrowses());
  }

  // A stalled server (the process stopped) ends a download and a video read
  // as failed items instead of holding the worker.
  void stalledServerEndsTransfers_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("photo download") << int(MEDIA_ITEM_IMAGE);
    QTest::newRow("video read") << int(MEDIA_ITEM_VIDEO);
  }
  void stalledServerEndsTransfers() {
    QFETCH(int, kind);
    OrvUPnPFiles browsed(nullptr, MEDIA_ITEM_TYPE(kind));
    browse(browsed);
    QVERIFY2(browsed.photoFilesCount() > 0, "the server listed nothing of this kind");
    OrvUPnPFile item = *browsed.getPhotoFile(0);
    item.m_fileInfo.done = false;
    item.m_fileInfo.localPath.clear();

    OrvUPnPFiles stalled(nullptr, 0);  // a kind without a downloader of its own
    QVERIFY(stalled.addPhotoFile(&item));
    QVERIFY(QDir().mkpath(stalled.temporaryFolder()));
    BackgroundDownloadFile downloader(&stalled, stalled.temporaryFolder());
    BackgroundDownloadFile::SetTransferTimeLimit(1500);
    QVERIFY2(m_server->pause(), "the server and its children were not seen stopped");
    QVERIFY(downloader.Start(&stalled));
    const bool ended = waitFor([&] { return isDone(stalled, 0); });
    m_server->resume();
    BackgroundDownloadFile::SetTransferTimeLimit(30000);
    // A pause longer than the server's announcements last (a busy machine
    // gives the idle worker few turns) drops the server until it announces
    // itself again; what follows needs it listed.
    QVERIFY2(waitFor([&] { return serverHandle(); }), "the resumed server is not listed again");
    QVERIFY2(ended, "the transfer from a stalled server never ended");
    QVERIFY(stalled.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
  }

  void serverStoppedMidBrowseEndsTheBrowse() {
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&images, &OrvUPnPFiles::signal_browseFinish);
    images.LoadUPnPFileList(serverHandle(), const_cast<char*>("0"));
    m_server->stop(SIGKILL);
    QVERIFY(waitFor([&] { return finished.size() > 0; }));
    spin(300);
    QCOMPARE(finished.size(), 1);
    const QString started = m_server->start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
  }

  void restartedServerIsListedOnce() {
    QVERIFY(serverHandle());
    m_server->stop(SIGTERM);
    QVERIFY2(waitFor([&] { return countNamed() == 0; }), "the stopped server is still listed");
    const QString started = m_server->start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY2(waitFor([&] { return countNamed() > 0; }), "the restarted server is not listed");
    spin(1000);
    QCOMPARE(countNamed(), 1);
    // The new handle browses.
    OrvUPnPFiles music(nullptr, MEDIA_ITEM_MUSIC);
    browse(music);
    QCOMPARE(music.photoFilesCount(), 1);
  }

 private:
  // Browses the whole server into list and waits for the end.
  void browse(OrvUPnPFiles& list) {
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    list.LoadUPnPFileList(serverHandle(), const_cast<char*>("0"));
    QVERIFY(waitFor([&] { return finished.size() > 0; }));
    spin(100);
    QCOMPARE(finished.size(), 1);
  }

  // Looked up every time: the list frees a server that goes away.
  void* serverHandle() {
    for (int i = 0; i < m_servers->photoFilesCount(); ++i) {
      OrvUPnPServer* server = m_servers->getPhotoFile(i);
      if (server && server->m_serverInfo.name == m_name) return server->m_serverInfo.serverHandle;
    }
    return nullptr;
  }
  int countNamed() {
    int count = 0;
    for (int i = 0; i < m_servers->photoFilesCount(); ++i)
      count += m_servers->getPhotoFile(i)->m_serverInfo.name == m_name;
    return count;
  }

  QTemporaryDir m_media;
  QTemporaryDir m_work;
  QString m_name;
  std::unique_ptr<MiniDlna> m_server;
  std::unique_ptr<OrvUPnPServers> m_servers;
};

int main(int argc, char** argv) {
  if (!inPrivateNetwork()) return runInPrivateNetwork(argc, argv);
  qputenv("YARROWLINK_INTERFACE", "lo");
  QGuiApplication app(argc, argv);
  TestUPnPMiniDlna test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_upnp_minidlna.moc"

// End to end over the network agent: a media server on the loopback
// interface inside the test is discovered by the server list, and its
// folders are browsed page by page into a browsed media list.
#include <QtTest>

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "LoopbackMediaServer.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "PrivateNetwork.h"

namespace {

LoopbackMediaServer::Entry image(const QString& id, const QString& title, int port = 9) {
  LoopbackMediaServer::Entry entry;
  entry.id = id;
  entry.title = title;
  entry.upnpClass = "object.item.imageItem.photo";
  entry.url = QString("http://127.0.0.1:%1/%2.jpg").arg(port).arg(id);
  entry.resolution = "640x480";
  return entry;
}

// The handle of the listed server with this name, looked up afresh: the
// list frees a server that is dropped, and other servers (another copy of
// this test) may be on the same loopback interface.
void* handleNamed(OrvUPnPServers& servers, const QString& name) {
  for (int i = 0; i < servers.photoFilesCount(); ++i) {
    OrvUPnPServer* server = servers.getPhotoFile(i);
    if (server && server->m_serverInfo.name == name) return server->m_serverInfo.serverHandle;
  }
  return nullptr;
}

// Lists the media servers and waits for the one with this name.
bool serverIsListed(OrvUPnPServers& servers, const QString& name) {
  servers.LoadServerList();
  return LoopbackMediaServer::waitFor([&] { return handleNamed(servers, name) != nullptr; });
}
constexpr const char* kNoDiscovery = "the server was not discovered";

QList<LoopbackMediaServer::Entry> manyImages(int count) {
  QList<LoopbackMediaServer::Entry> many;
  for (int i = 0; i < count; ++i)
    many << image(QString("m%1").arg(i), QString("Many %1").arg(i, 3, 10, QChar('0')));
  return many;
}

LoopbackMediaServer::Entry folder(const QString& id) {
  LoopbackMediaServer::Entry entry;
  entry.id = id;
  entry.title = id;
  entry.container = true;
  return entry;
}

#ifdef LOADER_HOLD_LIBRARY
// Keeps the dynamic loader busy, as a thread's first load of a large library
// does, until released: another thread loads a library whose loading waits
// for a byte on descriptor 987.
class LoaderHold {
 public:
  static constexpr int kDescriptor = 987;

  LoaderHold() {
    int ends[2];
    if (pipe(ends) != 0) return;
    dup2(ends[0], kDescriptor);
    close(ends[0]);
    m_release = ends[1];
    m_loader = std::thread([this] {
      m_tid = pid_t(syscall(SYS_gettid));
      m_handle = dlopen(LOADER_HOLD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
      m_loaded = true;
    });
  }
  ~LoaderHold() {
    release();
    m_loader.join();
    if (m_handle) dlclose(m_handle);
    close(kDescriptor);
  }
  void release() {
    if (m_release < 0) return;
    close(m_release);  // end of file: the waiting read returns
    m_release = -1;
  }
  // The loading thread waits in its read (system call 0) of the descriptor.
  bool holding() const {
    QFile call(QString("/proc/self/task/%1/syscall").arg(m_tid.load()));
    return m_tid && call.open(QIODevice::ReadOnly) &&
           call.readAll().startsWith(QByteArray("0 0x") + QByteArray::number(kDescriptor, 16));
  }
  bool loaded() const { return m_loaded; }

 private:
  int m_release = -1;
  std::atomic<pid_t> m_tid{0};
  std::atomic_bool m_loaded{false};
  void* m_handle = nullptr;
  std::thread m_loader;
};
#endif

}  // namespace

class TestUPnPLoopbackServer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("YARROWLINK_INTERFACE", "lo"); }

  void serverIsFoundAndBrowsedInPages_data() {
    QTest::addColumn<bool>("classSearch");
    QTest::newRow("browsing folder by folder") << false;
    QTest::newRow("searching by class") << true;
  }
  void serverIsFoundAndBrowsedInPages() {
    QFETCH(bool, classSearch);
    QTemporaryDir documents;
    // A name of this server's own.
    const QString name = QString::fromUtf8("Shelf \xc3\xa9t\xc3\xa9 %1 %2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QTest::currentDataTag());
    LoopbackMediaServer server(documents.path(), name);
    server.setSearchCapabilities(classSearch ? "upnp:class,dc:title" : "");
    QVERIFY2(server.isRunning(),
             qPrintable("no UPnP device on the loopback interface: " + server.error()));
    server.setFolder("0", {folder("A"), image("p1", "Beach"), folder("B")});
    server.setFolder("A", {image("p2", "Dune"), image("p1", "Beach")});
    server.setFolder("B", manyImages(450));

    OrvUPnPServers servers;
    QVERIFY2(serverIsListed(servers, name), kNoDiscovery);
    void* shelf = handleNamed(servers, name);

    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&images, &OrvUPnPFiles::signal_browseFinish);
    images.LoadUPnPFileList(shelf, const_cast<char*>("0"));
    QVERIFY(LoopbackMediaServer::waitFor([&] { return finished.size() > 0; }));
    QCOMPARE(images.photoFilesCount(), 452);
    QCOMPARE(images.getPhotoFile(0)->m_fileInfo.title, QString("Beach"));
    QCOMPARE(images.getPhotoFile(0)->m_fileInfo.width, 640);
    QCOMPARE(images.getPhotoFile(0)->m_fileInfo.serverHandle, shelf);
    if (classSearch) {
      QCOMPARE(server.searchCount(), 3);  // one request in three pages
      QCOMPARE(server.browseCount(), 0);
    } else {
      QCOMPARE(server.browseCount(), 1 + 1 + 3);  // "0", "A" and three pages of "B"
    }
    QCOMPARE(finished.size(), 1);
    // Listed all along under one handle: a server that left and came back
    // in between would have cut the browse short.
    QCOMPARE(handleNamed(servers, name), shelf);
  }

  // The download worker's first video library load can keep the dynamic
  // loader busy for many seconds; browsing goes on meanwhile.
  void browseGoesOnWhileTheLoaderIsBusy() {
#ifndef LOADER_HOLD_LIBRARY
    QSKIP("the loader-holding library is built for x86-64 only");
#else
    QTemporaryDir documents;
    const QString name = QString("Busy shelf %1").arg(QCoreApplication::applicationPid());
    LoopbackMediaServer server(documents.path(), name);
    QVERIFY2(server.isRunning(),
             qPrintable("no UPnP device on the loopback interface: " + server.error()));
    // Folders browsed at once: more connections than the agent's idle
    // worker threads, so new threads are wanted while the loader is busy.
    QList<LoopbackMediaServer::Entry> root{image("p1", "Beach")};
    for (int f = 0; f < 8; ++f) {
      root << folder(QString("F%1").arg(f));
      QList<LoopbackMediaServer::Entry> photos;
      for (int i = 0; i < 3; ++i) photos << image(QString("f%1p%2").arg(f).arg(i), "Photo");
      server.setFolder(QString("F%1").arg(f), photos);
    }
    server.setFolder("0", root);
    OrvUPnPServers servers;
    QVERIFY2(serverIsListed(servers, name), kNoDiscovery);
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&images, &OrvUPnPFiles::signal_browseFinish);

    LoaderHold loader;
    QVERIFY(LoopbackMediaServer::waitFor([&] { return loader.holding(); }));
    images.LoadUPnPFileList(handleNamed(servers, name), const_cast<char*>("0"));
    QVERIFY(LoopbackMediaServer::waitFor([&] { return finished.size() > 0; }, 30000));
    QVERIFY(!loader.loaded());
    QCOMPARE(images.photoFilesCount(), 1 + 8 * 3);
    loader.release();
#endif
  }

  // The server says goodbye while a page of the large folder is in flight
  // and never answers it: the browse ends at once with what was answered.
  void serverThatLeavesMidBrowseEndsTheBrowse() {
    QTemporaryDir documents;
    const QString name = QString("Leaving shelf %1").arg(QCoreApplication::applicationPid());
    LoopbackMediaServer server(documents.path(), name);
    QVERIFY2(server.isRunning(),
             qPrintable("no UPnP device on the loopback interface: " + server.error()));
    server.setFolder("0", {folder("A"), folder("B")});
    server.setFolder("A", {image("p2", "Dune")});
    server.setFolder("B", manyImages(450));
    server.holdPage("B", 200);

    OrvUPnPServers servers;
    QVERIFY2(serverIsListed(servers, name), kNoDiscovery);
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&images, &OrvUPnPFiles::signal_browseFinish);
    images.LoadUPnPFileList(handleNamed(servers, name), const_cast<char*>("0"));
    QVERIFY(LoopbackMediaServer::waitFor([&] { return server.heldPages() > 0; }));
    QVERIFY(LoopbackMediaServer::waitFor([&] { return images.photoFilesCount() == 1; }));
    QCOMPARE(finished.size(), 0);

    server.leave();
    // Well before the connection's own time limit.
    QVERIFY(LoopbackMediaServer::waitFor([&] { return finished.size() > 0; }, 20000));
    QCOMPARE(images.photoFilesCount(), 1);
    QCOMPARE(handleNamed(servers, name), nullptr);
    LoopbackMediaServer::waitFor([] { return false; }, 200);  // no second end
    QCOMPARE(finished.size(), 1);
  }
};

// In a private network namespace: only this test's servers are found, and
// discovery on its loopback always works (a test that finds no server fails).
int main(int argc, char** argv) {
  if (!inPrivateNetwork()) return runInPrivateNetwork(argc, argv);
  QGuiApplication app(argc, argv);
  TestUPnPLoopbackServer test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_upnp_loopback_server.moc"

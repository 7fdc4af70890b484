// End to end over the network agent: a media server on the loopback
// interface inside the test is discovered by the server list, and its
// folders are browsed page by page into a browsed media list.
#include <QtTest>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "LoopbackMediaServer.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"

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

LoopbackMediaServer::Entry folder(const QString& id) {
  LoopbackMediaServer::Entry entry;
  entry.id = id;
  entry.title = id;
  entry.container = true;
  return entry;
}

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
    if (!server.isRunning())
      QSKIP(qPrintable("no UPnP device on the loopback interface: " + server.error()));
    QList<LoopbackMediaServer::Entry> many;
    for (int i = 0; i < 450; ++i)
      many << image(QString("m%1").arg(i), QString("Many %1").arg(i, 3, 10, QChar('0')));
    server.setFolder("0", {folder("A"), image("p1", "Beach"), folder("B")});
    server.setFolder("A", {image("p2", "Dune"), image("p1", "Beach")});
    server.setFolder("B", many);

    OrvUPnPServers servers;
    servers.LoadServerList();
    const bool found =
        LoopbackMediaServer::waitFor([&] { return handleNamed(servers, name) != nullptr; });
    if (!found)
      QSKIP("SSDP discovery does not reach the loopback interface on this machine");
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

  // The server says goodbye while a page of the large folder is in flight
  // and never answers it: the browse ends at once with what was answered.
  void serverThatLeavesMidBrowseEndsTheBrowse() {
    QTemporaryDir documents;
    const QString name = QString("Leaving shelf %1").arg(QCoreApplication::applicationPid());
    LoopbackMediaServer server(documents.path(), name);
    if (!server.isRunning())
      QSKIP(qPrintable("no UPnP device on the loopback interface: " + server.error()));
    QList<LoopbackMediaServer::Entry> many;
    for (int i = 0; i < 450; ++i) many << image(QString("m%1").arg(i), QString("Many %1").arg(i));
    server.setFolder("0", {folder("A"), folder("B")});
    server.setFolder("A", {image("p2", "Dune")});
    server.setFolder("B", many);
    server.holdPage("B", 200);

    OrvUPnPServers servers;
    servers.LoadServerList();
    if (!LoopbackMediaServer::waitFor([&] { return handleNamed(servers, name) != nullptr; }))
      QSKIP("SSDP discovery does not reach the loopback interface on this machine");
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

QTEST_MAIN(TestUPnPLoopbackServer)
#include "test_upnp_loopback_server.moc"

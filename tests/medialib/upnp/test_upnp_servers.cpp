// The media server list over the scripted agent, and its view.
#include <QtTest>

#include <QSignalSpy>

#include <memory>

#include "OrvUPnPServers.h"
#include "OrvUPnPServersSort.h"
#include "UPnPTestSupport.h"

namespace {

// Builds a server with only its name and handle set. The handle is a plain integer cast to a
// pointer, so a test can give two different objects the same handle, as deleteMatchesByHandle does
// with handle 1.
OrvUPnPServer serverNamed(const QString& name, uintptr_t handle) {
  OrvUPnPServer server;
  server.m_serverInfo.name = name;
  server.m_serverInfo.serverHandle = reinterpret_cast<void*>(handle);
  return server;
}

// Reads titles back through the view's own positions, so each comparison checks the sorted order
// and not the order items were added.
QStringList names(OrvUPnPServersSort& view) {
  QStringList result;
  for (int i = 0; i < view.photoFilesCount(); ++i)
    result << view.getOrvPhotoFile(i)->m_serverInfo.name;
  return result;
}

}  // namespace

class TestUPnPServers : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a fresh agent before it builds a list. The lists are locals of the test
  // functions, so they are destroyed before cleanup drops the agent.
  void init() { m_agent.reset(new YrlFakeAgent); }
  void cleanup() { m_agent.reset(); }

  void serversComeAndGo() {
    OrvUPnPServers list;
    QSignalSpy added(&list, &OrvUPnPServers::photoFileAdded);
    QSignalSpy deleted(&list, &OrvUPnPServers::photoFileDeleted);
    // The list is loaded before any server exists, so both servers reach it only as agent events,
    // and each count is read only after settle succeeds.
    list.LoadServerList();
    // Loading the list registers it with the agent under the client name "OrvHC".
    QCOMPARE(m_agent->clientName(), std::string("OrvHC"));
    void* first = m_agent->addServer("First");
    // The name is given as UTF-8 bytes. The check further down expects the same text back as a
    // QString.
    void* second = m_agent->addServer("Caf\xc3\xa9 Server");
    QVERIFY(settle(*m_agent));
    QCOMPARE(list.photoFilesCount(), 2);
    // The pointer is kept only to compare with the one carried by photoFileDeleted. It is never
    // dereferenced after the removal.
    OrvUPnPServer* gone = list.getPhotoFile(0);
    m_agent->removeServer(first);
    QVERIFY(settle(*m_agent));
    QCOMPARE(list.photoFilesCount(), 1);
    QCOMPARE(list.getPhotoFile(0)->m_serverInfo.serverHandle, second);
    QCOMPARE(list.getPhotoFile(0)->m_serverInfo.name, QString::fromUtf8("Caf\xc3\xa9 Server"));
    QCOMPARE(added.size(), 2);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0][0].value<OrvUPnPServer*>(), gone);
    // Once its server is removed, the old handle finds nothing.
    QCOMPARE(list.getServerByHandle(first), static_cast<OrvUPnPServer*>(nullptr));
  }

  // Regression: loading the list again listed every server a second time,
  // and the copy stayed behind as a ghost when the server left.
  void reloadListsEachServerOnce() {
    OrvUPnPServers list;
    QSignalSpy added(&list, &OrvUPnPServers::photoFileAdded);
    list.LoadServerList();
    void* nas = m_agent->addServer("NAS");
    QVERIFY(settle(*m_agent));
    // A second load while "NAS" is already listed: the test expects one entry and one
    // photoFileAdded signal, and the later removal must leave the list empty.
    list.LoadServerList();
    QVERIFY(settle(*m_agent));
    QCOMPARE(list.photoFilesCount(), 1);
    QCOMPARE(added.size(), 1);
    m_agent->removeServer(nas);
    QVERIFY(settle(*m_agent));
    QCOMPARE(list.photoFilesCount(), 0);
  }

  void lastListStopsTheAgent() {
    {
      OrvUPnPServers list;
      list.LoadServerList();
      QVERIFY(m_agent->discoveryRunning());
    }
    QVERIFY(!m_agent->discoveryRunning());
    m_agent->addServer("After");
    QVERIFY(settle(*m_agent));  // nothing is posted to the gone list
  }

  void removalOfUnknownHandleDoesNothing() {
    OrvUPnPServers list;
    QSignalSpy deleted(&list, &OrvUPnPServers::photoFileDeleted);
    list.LoadServerList();
    void* known = m_agent->addServer("Known");
    QVERIFY(settle(*m_agent));
    // The device info is zeroed and holds handle 999, which the agent never handed out.
    UPnPDeviceInfo stranger{};
    stranger.serverHandle = reinterpret_cast<void*>(uintptr_t(999));
    ServerEvent gone(&stranger, 0);
    // sendEvent delivers the event synchronously, so the checks that follow already see its
    // effect: the list is unchanged and no delete signal is sent.
    QCoreApplication::sendEvent(&list, &gone);
    QCOMPARE(list.photoFilesCount(), 1);
    QCOMPARE(list.getServerByHandle(known)->m_serverInfo.name, QString("Known"));
    QCOMPARE(deleted.size(), 0);
  }

  void viewByNameDescending() {
    OrvUPnPServer alpha = serverNamed("Alpha", 1);
    OrvUPnPServer beta = serverNamed("Beta", 2);
    OrvUPnPServersSort view;
    view.addPhotoFile(0, &alpha);
    view.addPhotoFile(1, &beta);
    // Key 2, descending, which this test expects to order by name.
    view.sortBy(2, Qt::DescendingOrder, false);
    QCOMPARE(names(view), (QStringList{"Beta", "Alpha"}));
  }

  void dateAndRatingKeepTheMergeSortOrder_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("date") << 1;
    QTest::newRow("rating") << 3;
  }
  void dateAndRatingKeepTheMergeSortOrder() {
    QFETCH(int, type);
    OrvUPnPServer a = serverNamed("A", 1);
    OrvUPnPServer b = serverNamed("B", 2);
    OrvUPnPServer c = serverNamed("C", 3);
    OrvUPnPServersSort view;
    // Items are added with index -1 in the order A, B, C. These servers carry no date or rating,
    // so only the comparator decides the result.
    for (OrvUPnPServer* server : {&a, &b, &c}) view.addPhotoFile(-1, server);
    view.sortBy(type, Qt::AscendingOrder, false);
    // What the merge sort makes of a comparator that always answers true.
    QCOMPARE(names(view), (QStringList{"C", "B", "A"}));
  }

  void sameSortWithForceOnlyResets() {
    OrvUPnPServer b = serverNamed("B", 2);
    OrvUPnPServer a = serverNamed("A", 1);
    OrvUPnPServersSort view;
    view.addPhotoFile(0, &b);
    view.addPhotoFile(1, &a);
    QSignalSpy reset(&view, &OrvUPnPServersSort::resetModel);
    // The test expects key 0 ascending to match the view's current sort. With force set, it then
    // emits resetModel once and leaves the order B, A as it was.
    view.sortBy(0, Qt::AscendingOrder, true);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(names(view), (QStringList{"B", "A"}));
  }

  void deleteMatchesByHandle() {
    OrvUPnPServer a = serverNamed("A", 1);
    OrvUPnPServer b = serverNamed("B", 2);
    OrvUPnPServersSort view;
    view.addPhotoFile(0, &a);
    view.addPhotoFile(1, &b);
    // This is a different object with a different name that shares A's handle. Deleting it removes
    // A, so the view matches entries by handle.
    OrvUPnPServer sameHandle = serverNamed("renamed", 1);
    QSignalSpy deleted(&view, &OrvUPnPServersSort::photoFileDeleted);
    view.deletePhotoFile(&sameHandle);
    QCOMPARE(names(view), QStringList{"B"});
    QCOMPARE(deleted.size(), 1);
  }

 private:
  std::unique_ptr<YrlFakeAgent> m_agent;
};

QTEST_MAIN(TestUPnPServers)
#include "test_upnp_servers.moc"

// End to end over the network agent in its default mode (no interface
// named: every interface that comes up is used), in a private network
// namespace crowded with devices of the test's own on many loopback
// addresses: discovery stopped and started while descriptions are in
// flight, a flood of new devices, and devices whose descriptions trickle.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "MisbehavingMediaServer.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "PrivateNetwork.h"

namespace {

using Server = MisbehavingMediaServer;

// Bounds of the waits: far beyond what a sound client needs on a busy
// machine, far below what the faults cost.
constexpr int kWaitMs = 60000 * kSanitizedWaitFactor;
constexpr int kRequestWaitMs = 180000 * kSanitizedWaitFactor;
// Descriptions that trickle a byte a second: each would hold its
// connection for many minutes.
constexpr int kTrickleMs = 1000;
// Discovery stopped and started again this many times, each time while
// descriptions are in flight.
constexpr int kCycles = 30;
constexpr int kCycleHosts = 20;
constexpr int kCyclePauseMs = 300;
// Devices that trickle their descriptions while a listed server is browsed.
constexpr int kTricklingDevices = 20;
// A flood of new devices: this many hosts, each announcing this many more
// every two seconds, half of them trickling.
constexpr int kFloodHosts = 5;
constexpr int kFloodDevicesPerRound = 10;
constexpr int kFloodRoundMs = 2000;
constexpr int kFloodRoundsBeforeBrowse = 2;
// The flood stops growing after this many rounds (1,500 devices, far more
// than the agent lets wait): on a slow machine the browse takes long, and a
// flood that grew all that time would make every later step slower still.
constexpr int kFloodRoundsMost = 30;

bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  return waitForServedEvents(done, timeoutMs);
}

int entriesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}
int openDescriptors() { return entriesIn("/proc/self/fd"); }
int threads() { return entriesIn("/proc/self/task"); }

QHostAddress loopback(int net, int host) {
  return QHostAddress(QString("127.0.%1.%2").arg(net).arg(host));
}

QString uniqueName(const QString& name) {
  return QString("%1 %2").arg(name).arg(QCoreApplication::applicationPid());
}

void* handleNamed(OrvUPnPServers& servers, const QString& name) {
  for (int i = 0; i < servers.photoFilesCount(); ++i) {
    OrvUPnPServer* server = servers.getPhotoFile(i);
    if (server && server->m_serverInfo.name == name) return server->m_serverInfo.serverHandle;
  }
  return nullptr;
}

// Hosts of the test, each a server of its own on a loopback address.
class Hosts {
 public:
  // One host on each of count addresses of the net 127.0.net.0/24, its
  // first device trickling its description when trickle.
  Hosts(int net, int count, const QString& name, bool trickle) {
    for (int i = 1; i <= count; ++i) {
      // An address of the interface: discovery makes a context for each.
      QProcess::execute("ip", {"addr", "add", loopback(net, i).toString() + "/32", "dev", "lo"});
      Server::Device device;
      device.name = uniqueName(QString("%1 %2").arg(name).arg(i));
      device.trickleMs = trickle ? kTrickleMs : 0;
      m_hosts.emplace_back(new Server(device, false, loopback(net, i)));
    }
  }
  QString error() const {
    for (const auto& host : m_hosts)
      if (!host->isRunning()) return host->error();
    return QString();
  }
  int descriptionRequests() const {
    int requests = 0;
    for (const auto& host : m_hosts) requests += host->descriptionRequests();
    return requests;
  }
  int openTransfers() const {
    int open = 0;
    for (const auto& host : m_hosts) open += host->openTransfers();
    return open;
  }
  std::vector<std::unique_ptr<Server>>& all() { return m_hosts; }

 private:
  std::vector<std::unique_ptr<Server>> m_hosts;
};

}  // namespace

class TestUPnPCrowdedNetwork : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(qgetenv("YARROWLINK_INTERFACE").isEmpty());
    m_sound.reset(new Server(uniqueName("Sound")));
    QVERIFY2(m_sound->isRunning(), qPrintable(m_sound->error()));
    m_sound->setBrowser([](const Server::BrowseCall&) {
      const QByteArray objects = Server::image("a", "A", "http://127.0.0.1:9/a.jpg") +
                                 Server::image("b", "B", "http://127.0.0.1:9/b.jpg");
      return Server::Page{Server::didl(objects), 2, 2, 0};
    });
  }
  void cleanupTestCase() { m_sound.reset(); }

  // Regression: stopping discovery dropped GUPnP's control points and its
  // context manager while their descriptions were still in flight, and a
  // description completing later used a control point already freed
  // (SIGSEGV within a few dozen cycles). Discovery is stopped and started
  // again while descriptions are in flight: the process lives on, the
  // agent lists again, and what it holds comes back to its start.
  void stopAndStartWhileDescriptionsAreInFlight() {
    Hosts hosts(1, kCycleHosts, "cycling", false);
    QVERIFY2(hosts.error().isEmpty(), qPrintable(hosts.error()));
    for (auto& host : hosts.all()) {
      Server::Device trickling;
      trickling.name = uniqueName(QString("cycling trickle %1").arg(host->url("/")));
      trickling.trickleMs = kTrickleMs;
      host->addDevice(trickling);
    }
    // A first discovery makes what the agent keeps for its life.
    QVERIFY2(soundServerIsListed(), "the sound server was not listed");
    QVERIFY(waitFor([&] { return hosts.openTransfers() == 0; }));
    const int descriptors = openDescriptors();
    const int threadsBefore = threads();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      const int asked = hosts.descriptionRequests();
      auto servers = std::make_unique<OrvUPnPServers>();
      servers->LoadServerList();
      QVERIFY2(waitFor([&] { return hosts.descriptionRequests() >= asked + 4; }, kRequestWaitMs),
               qPrintable(QString("no description asked for in cycle %1").arg(cycle)));
      waitFor([] { return false; }, kCyclePauseMs);  // more descriptions go out
      servers.reset();                               // the last controller stops discovery
    }
    QVERIFY2(soundServerIsListed(), "the sound server was not listed after the cycles");
    QVERIFY2(waitFor([&] {
               return hosts.openTransfers() == 0 && openDescriptors() <= descriptors &&
                      threads() <= threadsBefore;
             }),
             qPrintable(QString("descriptors %1 (were %2), threads %3 (were %4), open %5")
                            .arg(openDescriptors())
                            .arg(descriptors)
                            .arg(threads())
                            .arg(threadsBefore)
                            .arg(hosts.openTransfers())));
  }

  // Regression: descriptions that trickled held every connection of the
  // agent's session for their whole time limit, and the browse of a server
  // already listed waited behind them (answered after minutes, empty).
  // The browse is answered in full while they still trickle.
  void listedServerIsBrowsedWhileDescriptionsTrickle() {
    OrvUPnPServers servers;
    servers.LoadServerList();
    QVERIFY2(
        waitFor([&] { return handleNamed(servers, m_sound->name()) != nullptr; }, kRequestWaitMs),
        "the sound server was not listed");
    Hosts trickling(3, kTricklingDevices, "trickling", true);
    QVERIFY2(trickling.error().isEmpty(), qPrintable(trickling.error()));
    QVERIFY2(waitFor([&] { return trickling.openTransfers() >= 4; }, kRequestWaitMs),
             "the trickling descriptions were never asked for");
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    list.LoadUPnPFileList(handleNamed(servers, m_sound->name()), const_cast<char*>("0"));
    QVERIFY2(waitFor([&] { return finished.size() > 0; }, kRequestWaitMs), "no answer");
    QCOMPARE(list.photoFilesCount(), 2);
    // Answered beside the trickles, not after them.
    QVERIFY2(trickling.openTransfers() > 0, "the browse waited for the trickles to end");
  }

  // Regression: every description waiting for a connection ticked every
  // 10 ms at high priority from the moment it was queued, without limit:
  // a flood of new devices starved the agent's own work (a browse got no
  // answer) and its stop. The browse is answered during the flood, and
  // stopping ends every transfer; the agent lists again afterwards, once
  // the flood is silenced (its devices would otherwise be met again, and
  // their trickles would hold the new discovery for longer, the slower the
  // build).
  void browseIsAnsweredDuringAFloodOfDevices() {
    auto servers = std::make_unique<OrvUPnPServers>();
    servers->LoadServerList();
    QVERIFY2(
        waitFor([&] { return handleNamed(*servers, m_sound->name()) != nullptr; }, kRequestWaitMs),
        "the sound server was not listed");
    auto flood = std::make_unique<Hosts>(4, kFloodHosts, "flood", true);
    QVERIFY2(flood->error().isEmpty(), qPrintable(flood->error()));
    int rounds = 0;
    QTimer announce;
    QObject::connect(&announce, &QTimer::timeout, [&] {
      if (rounds == kFloodRoundsMost) return;
      ++rounds;
      for (auto& host : flood->all()) {
        for (int i = 0; i < kFloodDevicesPerRound; ++i) {
          Server::Device device;
          device.name =
              uniqueName(QString("flood %1 %2 %3").arg(host->url("/")).arg(rounds).arg(i));
          device.trickleMs = i % 2 ? kTrickleMs : 0;
          host->addDevice(device);
        }
      }
    });
    announce.start(kFloodRoundMs);
    QVERIFY(waitFor([&] { return rounds >= kFloodRoundsBeforeBrowse; }));
    {
      OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
      QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
      list.LoadUPnPFileList(handleNamed(*servers, m_sound->name()), const_cast<char*>("0"));
      QVERIFY2(waitFor([&] { return finished.size() > 0; }, kRequestWaitMs),
               "no answer during the flood");
      QCOMPARE(list.photoFilesCount(), 2);
    }
    announce.stop();
    QVERIFY(flood->descriptionRequests() > 0);
    servers.reset();  // the last controller stops discovery
    QVERIFY2(waitFor([&] { return flood->openTransfers() == 0; }),
             qPrintable(QString("%1 transfers still open").arg(flood->openTransfers())));
    flood.reset();  // its devices say goodbye and answer no search
    QVERIFY2(soundServerIsListed(), "the sound server was not listed after the flood");
  }

 private:
  // A list of its own lists the sound server.
  bool soundServerIsListed() {
    OrvUPnPServers servers;
    servers.LoadServerList();
    return waitFor([&] { return handleNamed(servers, m_sound->name()) != nullptr; },
                   kRequestWaitMs);
  }

  std::unique_ptr<Server> m_sound;
};

int main(int argc, char** argv) {
  if (!inPrivateNetwork()) return runInPrivateNetwork(argc, argv);
  qunsetenv("YARROWLINK_INTERFACE");  // the agent's default mode
  QGuiApplication app(argc, argv);
  TestUPnPCrowdedNetwork test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_upnp_crowded_network.moc"

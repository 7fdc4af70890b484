// The scripted agent behind the yrl* entry points: discovery, answers,
// refusals and the cancel guarantee that callers rely on.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "YarrowlinkFake.h"

namespace {

// Records what the callbacks received. The mutex guards the vectors because callbacks run off the
// test thread, as the yield loop below shows.
struct Seen {
  std::mutex lock;
  std::vector<std::string> names;
  std::vector<int> added;
  std::vector<std::string> titles;
  std::vector<int> errors;
  // The test thread polls this flag while onBrowse runs, so it is atomic. sleepMs lets a test keep
  // a callback busy.
  std::atomic_int inCallback{0};
  int sleepMs = 0;
};

// Per the expected vectors, added is 1 when a server is announced and 0 when it is removed.
int onServer(UPnPDeviceInfo* device, int added, void* context) {
  auto* seen = static_cast<Seen*>(context);
  std::lock_guard<std::mutex> lock(seen->lock);
  seen->names.push_back(device->name);
  seen->added.push_back(added);
  return 0;
}

int onBrowse(int error, int, BrowseContentItem* items, unsigned count, int, _BrowseContentParams*,
             void* context) {
  auto* seen = static_cast<Seen*>(context);
  // The flag is set before the sleep and cleared after recording, so a nonzero flag means a
  // callback is between its start and its return.
  seen->inCallback = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(seen->sleepMs));
  {
    std::lock_guard<std::mutex> lock(seen->lock);
    seen->errors.push_back(error);
    // The items are only read during the callback, so their titles are copied out as strings.
    for (unsigned i = 0; i < count; ++i) seen->titles.push_back(items[i].title);
  }
  seen->inCallback = 0;
  return 0;
}

YrlFakeEntry entry(const std::string& title) {
  YrlFakeEntry e;
  e.objectId = title;
  e.title = title;
  e.mediaClass = YRL_CLASS_IMAGE;
  return e;
}

int browse(void* server, const char* id, Seen* seen) {
  // Issues one browse with seen as the callback context, the same pointer yrlCancelBrowsingContent
  // is given.
  _BrowseContentParams request{server, id, 0, -1, 0, 0, nullptr};
  return yrlBrowseServerContent(onBrowse, seen, &request, 0);
}

}  // namespace

class TestYarrowlinkFake : public QObject {
  Q_OBJECT

 private slots:
  void initializeAnnouncesKnownAndNewServers() {
    YrlFakeAgent agent;
    Seen seen;
    // First exists before initialize and Second is added after it. Both must be announced,
    // followed by Second's removal with added 0.
    agent.addServer("First");
    QCOMPARE(yrlInitialize("client", 1, onServer, &seen), int(YRL_OK));
    void* second = agent.addServer("Second");
    agent.removeServer(second);
    QVERIFY(agent.waitIdle());
    QCOMPARE(seen.names, (std::vector<std::string>{"First", "Second", "Second"}));
    QCOMPARE(seen.added, (std::vector<int>{1, 1, 0}));
    QCOMPARE(yrlUninitialize(), int(YRL_OK));
    agent.addServer("Late");
    QVERIFY(agent.waitIdle());
    // After yrlUninitialize no more servers are reported, so the list stays at three.
    QCOMPARE(seen.names.size(), size_t(3));
  }

  void answersCarryTheFolderOrAnError() {
    YrlFakeAgent agent;
    Seen seen;
    void* server = agent.addServer("S");
    agent.setFolder(server, "0", {entry("a"), entry("b")});
    agent.setFolderError(server, "bad", 720);
    QCOMPARE(browse(server, "0", &seen), int(YRL_OK));
    QCOMPARE(browse(server, "bad", &seen), int(YRL_OK));
    // A folder with neither content nor error still gets an answer, with error 701. The unknown
    // server is refused up front with no answer, so three errors arrive.
    QCOMPARE(browse(server, "missing", &seen), int(YRL_OK));
    QCOMPARE(browse(reinterpret_cast<void*>(999), "0", &seen), int(YRL_E_UNKNOWN_SERVER));
    QVERIFY(agent.waitIdle());
    QCOMPARE(seen.titles, (std::vector<std::string>{"a", "b"}));
    QCOMPARE(seen.errors, (std::vector<int>{0, 720, 701}));
    int capabilities = 0;
    QCOMPARE(yrlGetSearchCapabilities(server, &capabilities), int(YRL_OK));
    QCOMPARE(capabilities, YRL_SEARCH_CLASS);
  }

  void cancelDropsQueuedAnswersOfItsContextOnly() {
    YrlFakeAgent agent;
    Seen mine;
    Seen other;
    void* server = agent.addServer("S");
    agent.setFolder(server, "0", {entry("a")});
    // Held answers stay queued, so the cancel comes before either is delivered. Only the answer
    // whose context is mine must be dropped.
    agent.holdAnswers(true);
    browse(server, "0", &mine);
    browse(server, "0", &other);
    QCOMPARE(yrlCancelBrowsingContent(&mine), int(YRL_OK));
    agent.holdAnswers(false);
    QVERIFY(agent.waitIdle());
    QVERIFY(mine.errors.empty());
    QCOMPARE(other.errors.size(), size_t(1));
  }

  void cancelWaitsForARunningCallback() {
    YrlFakeAgent agent;
    Seen seen;
    seen.sleepMs = 200;
    void* server = agent.addServer("S");
    agent.setFolder(server, "0", {entry("a")});
    browse(server, "0", &seen);
    while (!seen.inCallback) std::this_thread::yield();
    yrlCancelBrowsingContent(&seen);
    // Cancel is expected to return only after the running callback has finished: the flag is back
    // to 0 and its error is recorded.
    QCOMPARE(seen.inCallback.load(), 0);
    QCOMPARE(seen.errors.size(), size_t(1));
  }

  void refusedRequestsGetNoAnswer() {
    YrlFakeAgent agent;
    Seen seen;
    void* server = agent.addServer("S");
    // The agent refuses to issue the request. Browse returns the failure and no callback arrives,
    // yet the request is still logged once.
    agent.setIssueResult(YRL_E_FAIL);
    QCOMPARE(browse(server, "0", &seen), int(YRL_E_FAIL));
    QVERIFY(agent.waitIdle());
    QVERIFY(seen.errors.empty());
    QCOMPARE(int(agent.requests().size()), 1);
  }
};

QTEST_GUILESS_MAIN(TestYarrowlinkFake)
#include "test_yarrowlink_fake.moc"

/*
 * A scripted backend that stands in for the network agent. One worker thread runs queued jobs,
 * server announcements and browse answers, strictly in the order they were queued. All state sits
 * under one mutex, and the condition variable changed is notified whenever a job is queued or
 * finishes. browse records the request and queues a job. That job reads the folder only when it
 * runs, so a setFolder issued after the browse still shapes the answer. cancel and uninitialize
 * take browse jobs out of the queue; cancel also waits for a browse callback that is already
 * running.
 */
#include "YarrowlinkFake.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "BrowseAnswer.h"
#include "YrlBackend.h"

namespace {

// When an objectId appears in errors, that error wins over any folder set for it.
struct FakeServer {
  std::string name;
  int searchCapabilities = YRL_SEARCH_CLASS;
  std::map<std::string, std::vector<YrlFakeEntry>> folders;
  std::map<std::string, int> errors;
};

// sequence is assigned by enqueueLocked. browse marks answers, which cancel may drop and
// pendingAnswers counts, as apart from announcements.
struct Job {
  uint64_t sequence = 0;
  bool browse = false;
  void* context = nullptr;
  std::function<void()> run;
};

// Answered for a folder that was never set, and for a server that is gone by the time the job
// runs.
constexpr int kNoSuchObject = 701;

// Handles are counter values starting at 1, so a handle is never null.
void* handleOf(uintptr_t id) { return reinterpret_cast<void*>(id); }

}  // namespace

class YrlFakeAgent::Private : public YrlBackend {
 public:
  Private() : worker([this] { work(); }) {}
  // The queue is cleared under the lock. The worker returns at its next wake, after any job it is
  // running has finished, and join waits for it.
  ~Private() override {
    {
      std::unique_lock<std::mutex> lock(mutex);
      stopping = true;
      queue.clear();
    }
    changed.notify_all();
    worker.join();
  }

  // Every call announces each known server again, so a second yrlInitialize repeats the "added"
  // notifications. The discovery mode is ignored.
  int initialize(const char* name, int, YrlServerCallback callback, void* context) override {
    std::lock_guard<std::mutex> lock(mutex);
    clientName = name;
    ++initializeCount;
    serverCallback = callback;
    serverContext = context;
    for (const auto& server : servers) announceLocked(server.first, server.second.name, 1);
    return YRL_OK;
  }

  int searchCapabilities(void* handle, int* capabilities) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = servers.find(handle);
    if (it == servers.end()) return YRL_E_UNKNOWN_SERVER;
    *capabilities = it->second.searchCapabilities;
    return YRL_OK;
  }

  int browse(YrlBrowseCallback callback, void* context,
             const _BrowseContentParams& request) override {
    std::unique_lock<std::mutex> lock(mutex);
    // The request is recorded before any check, so a refused request also shows up in requests().
    YrlFakeRequest seen;
    seen.serverHandle = request.serverHandle;
    seen.objectId = request.objectId;
    seen.hasCriteria = request.searchCriteria != nullptr;
    seen.searchCriteria = request.searchCriteria ? request.searchCriteria : "";
    seen.context = context;
    requests.push_back(seen);
    // issueResult is checked first, so a refusal is returned even for an unknown server.
    if (issueResult != YRL_OK) return issueResult;
    if (servers.find(request.serverHandle) == servers.end()) return YRL_E_UNKNOWN_SERVER;
    Job job;
    job.browse = true;
    job.context = context;
    job.run = [this, callback, context, seen] { answer(callback, context, seen); };
    const uint64_t sequence = enqueueLocked(std::move(job));
    // Skipped on the worker thread: a callback that browses would otherwise wait for a job only
    // its own thread can run. The wait ends at finished >= sequence because jobs run in order. The
    // empty-and-idle test covers a job that cancel or uninitialize dropped.
    if (answerBeforeReturn && std::this_thread::get_id() != worker.get_id()) {
      changed.wait(lock,
                   [&] { return finished >= sequence || stopping || (queue.empty() && !busy); });
    }
    return YRL_OK;
  }

  int cancel(void* context) override {
    std::unique_lock<std::mutex> lock(mutex);
    dropLocked(context);
    if (std::this_thread::get_id() != worker.get_id()) {
      // A null context waits for any browse callback. Context A waiting while a callback for B
      // runs returns at once.
      changed.wait(lock, [&] { return !runningBrowse || (context && runningContext != context); });
      dropLocked(context);  // what the awaited callback issued meanwhile
    }
    return YRL_OK;
  }

  // Its answers come whole at once: no request is still gathering.
  int end(void*) override { return YRL_OK; }

  // The cleared callback stops further announcements, and the whole queue is dropped,
  // announcements included. A callback that is already running is not waited for.
  int uninitialize() override {
    std::unique_lock<std::mutex> lock(mutex);
    serverCallback = nullptr;
    serverContext = nullptr;
    dropLocked(nullptr);
    queue.clear();
    return YRL_OK;
  }

  // The callback and context are captured when the job is queued.
  void announceLocked(void* handle, const std::string& name, int added) {
    if (!serverCallback) return;
    YrlServerCallback callback = serverCallback;
    void* context = serverContext;
    Job job;
    job.context = context;
    job.run = [callback, context, handle, name, added] {
      UPnPDeviceInfo device{};
      device.serverHandle = handle;
      std::strncpy(device.name, name.c_str(), kUPnPDeviceNameMax);
      callback(&device, added, context);
    };
    enqueueLocked(std::move(job));
  }

  // Looks up the folder under the lock but runs the callback without it, so the callback may call
  // back into the yrl* entry points.
  void answer(YrlBrowseCallback callback, void* context, YrlFakeRequest seen) {
    std::vector<YrlFakeEntry> children;
    int error = kNoSuchObject;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto server = servers.find(seen.serverHandle);
      if (server != servers.end()) {
        auto failing = server->second.errors.find(seen.objectId);
        auto folder = server->second.folders.find(seen.objectId);
        if (failing != server->second.errors.end()) {
          error = failing->second;
        } else if (folder != server->second.folders.end()) {
          error = 0;
          children = folder->second;
        }
      }
    }
    // The items point into answer, which lives only until the callback returns.
    BrowseAnswer answer(children);
    _BrowseContentParams request{};
    request.serverHandle = seen.serverHandle;
    request.objectId = seen.objectId.c_str();
    request.requestedCount = -1;
    request.searchCriteria = seen.hasCriteria ? seen.searchCriteria.c_str() : nullptr;
    // The second argument is the number of items; it is 0 on error.
    callback(error, int(answer.count()), answer.items(), answer.count(), 0, &request, context);
  }

  // Sequences start at 1, so finished == 0 means no job has run yet.
  uint64_t enqueueLocked(Job job) {
    job.sequence = ++enqueued;
    const uint64_t sequence = job.sequence;
    queue.push_back(std::move(job));
    changed.notify_all();
    return sequence;
  }

  // Only browse jobs are removed; a null context removes every one of them.
  void dropLocked(void* context) {
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->browse && (!context || it->context == context))
        it = queue.erase(it);
      else
        ++it;
    }
  }

  // hold only stops dequeuing; a job already running completes. runningBrowse and runningContext
  // feed cancel, and busy feeds waitIdle and browse.
  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || (!hold && !queue.empty()); });
      if (stopping) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      runningBrowse = job.browse;
      runningContext = job.context;
      busy = true;
      lock.unlock();
      job.run();
      lock.lock();
      busy = false;
      // Set only after run returns, so a browse waiting on it returns after its callback has
      // finished.
      finished = job.sequence;
      runningBrowse = false;
      runningContext = nullptr;
      changed.notify_all();
    }
  }

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  bool stopping = false;
  bool hold = false;
  bool busy = false;
  bool runningBrowse = false;
  void* runningContext = nullptr;
  std::map<void*, FakeServer> servers;
  uintptr_t nextHandle = 1;
  YrlServerCallback serverCallback = nullptr;
  void* serverContext = nullptr;
  std::vector<YrlFakeRequest> requests;
  int issueResult = YRL_OK;
  bool answerBeforeReturn = false;
  uint64_t enqueued = 0;
  uint64_t finished = 0;  // sequence of the last job run (jobs run in order)
  int initializeCount = 0;
  std::string clientName;
  std::thread worker;  // last: starts once every member above exists
};

// The backend is installed only once Private and its worker exist.
YrlFakeAgent::YrlFakeAgent() : d(new Private) { yrlSetFakeBackend(d.get()); }

// The fake is uninstalled first, so new calls go to the network agent. Then queued answers are
// dropped and a running browse callback is awaited. The worker is joined when d is destroyed.
YrlFakeAgent::~YrlFakeAgent() {
  yrlSetFakeBackend(nullptr);
  d->uninitialize();
  d->cancel(nullptr);
}

// Announced now only while discovery runs; otherwise the next initialize announces it.
void* YrlFakeAgent::addServer(const std::string& name, int searchCapabilities) {
  std::lock_guard<std::mutex> lock(d->mutex);
  void* handle = handleOf(d->nextHandle++);
  FakeServer& server = d->servers[handle];
  server.name = name;
  server.searchCapabilities = searchCapabilities;
  d->announceLocked(handle, name, 1);
  return handle;
}

// An unknown handle is ignored. The announcement copies the name before the record is erased.
void YrlFakeAgent::removeServer(void* handle) {
  std::lock_guard<std::mutex> lock(d->mutex);
  auto it = d->servers.find(handle);
  if (it == d->servers.end()) return;
  d->announceLocked(handle, it->second.name, 0);
  d->servers.erase(it);
}

// An unknown handle creates a nameless server record, which browse then accepts, though no
// announcement has reported it.
void YrlFakeAgent::setFolder(void* server, const std::string& objectId,
                             std::vector<YrlFakeEntry> children) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->servers[server].folders[objectId] = std::move(children);
}

void YrlFakeAgent::setFolderError(void* server, const std::string& objectId, int error) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->servers[server].errors[objectId] = error;
}

void YrlFakeAgent::setIssueResult(int result) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->issueResult = result;
}

void YrlFakeAgent::setAnswerBeforeReturn(bool on) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->answerBeforeReturn = on;
}

// Releasing the hold wakes the worker for the jobs that were queued meanwhile.
void YrlFakeAgent::holdAnswers(bool hold) {
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->hold = hold;
  }
  d->changed.notify_all();
}

// While held, queued jobs do not count as work. On time-out, returns the predicate's result at
// that moment.
bool YrlFakeAgent::waitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(d->mutex);
  return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return !d->busy && (d->queue.empty() || d->hold); });
}

std::vector<YrlFakeRequest> YrlFakeAgent::requests() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->requests;
}

// Counts browse jobs that are queued; a running one is not counted.
int YrlFakeAgent::pendingAnswers() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  int pending = 0;
  for (const Job& job : d->queue) pending += job.browse ? 1 : 0;
  return pending;
}

// True between initialize and uninitialize, while a server callback is set.
bool YrlFakeAgent::discoveryRunning() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->serverCallback != nullptr;
}

int YrlFakeAgent::initializeCount() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->initializeCount;
}

std::string YrlFakeAgent::clientName() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->clientName;
}

// The network agent over GUPnP, shared by its three parts: discovery and
// admission of devices (YrlNetworkDiscovery.cpp), the messages in flight
// with their limits (YrlNetworkMessages.cpp), and browsing page by page
// (YrlNetworkBrowsing.cpp). Everything runs on one GLib main-loop thread of
// the agent's own. Callers' threads only queue work for that thread and
// wait on the agent's lock; GUPnP objects are touched on the GLib thread
// alone.
//
// YARROWLINK_INTERFACE names one network interface to use (for example "lo"
// in tests); otherwise every interface that comes up is used.
#pragma once

#include <libgupnp-av/gupnp-av.h>
#include <libgupnp/gupnp.h>
#include <libsoup/soup.h>

#include <condition_variable>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BrowseAnswer.h"
#include "DidlItems.h"
#include "YrlBackend.h"

namespace yrlnet {

constexpr const char* kMediaServer = "urn:schemas-upnp-org:device:MediaServer:1";
constexpr const char* kContentDirectory = "urn:schemas-upnp-org:service:ContentDirectory";
constexpr unsigned kPageSize = 200;
constexpr int kActionFailed = 501;
// Bounds of one request, whatever its caller asks: a server whose pages
// never end, or that sends one object a page, still ends its browses.
constexpr size_t kMaxObjectsPerRequest = 1000000;
constexpr unsigned kMaxPagesPerRequest = 50000;
constexpr int kMaxFailuresInARow = 10;  // enough to narrow a page down to one object
// Every answer (a page, a device description, the search capabilities)
// must come in full within this time, however slowly its bytes trickle in
// (YARROWLINK_ANSWER_TIME_LIMIT_MS sets another, in ms).
constexpr guint kAnswerTimeLimitMs = 60000;
// A device description is a few kilobytes: it must come within this time,
// or within the answer time limit when that is shorter.
constexpr guint kDescriptionTimeLimitMs = 10000;
// How many of its time limits a message may wait for a connection.
constexpr guint kMostWaitingTimes = 2;
// Descriptions that GUPnP fetches at once on one session (which opens ten
// connections), and the agent's capability requests: the other connections
// stay free for pages, which also go first in the session's queue. Devices
// announced beyond that wait their turn, at most this many for each control
// point; those announced when the wait is full are left out and join the
// wait when they announce themselves again or answer a search.
// Capability requests wait their turn in the agent; those to a host whose
// connections are all taken let the others go first.
constexpr int kMostDescriptionsInFlight = 4;
constexpr int kMostCapabilityRequestsInFlight = 2;
constexpr size_t kMostDevicesWaiting = 256;
// After the last device left out, the network is searched this many times,
// at most once in this time and each time once the wait is half empty.
constexpr int kSearchesAfterLeavingOut = 3;
constexpr guint kSearchAgainEveryMs = 3000;
// GSSDP's type of an announcement (NOTIFY) in its client's messages.
constexpr gint kSsdpAnnouncement = 2;
// A capability request is a few hundred bytes: it must come within this
// time, or within the answer time limit when that is shorter.
constexpr guint kCapabilitiesTimeLimitMs = 5000;
// How long a thread that ends waits for the messages it ended to complete,
// so that the objects they refer to are released.
constexpr gint64 kDrainAtExitUs = 5 * G_USEC_PER_SEC;
// The most bytes an answer may bring, counted as they arrive; and the most
// that the requests of one browse (one context) hold together while they
// gather: their objects and the pages arriving for them
// (YARROWLINK_ANSWER_BYTE_LIMIT sets another).
constexpr size_t kAnswerByteLimit = size_t(256) * 1024 * 1024;
// The XML reader refuses a text over 10 MB: an answer much larger than that
// cannot be read, whatever the limit above allows.
constexpr size_t kMostReadableAnswerBytes = size_t(16) * 1024 * 1024;
// How often an answer in flight is measured: what a fast link brings in
// this time is all an answer can overshoot its limit by.
constexpr guint kMeasureEveryMs = 10;

inline long positiveSetting(const char* name) {
  const char* text = std::getenv(name);
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : 0;
}

inline guint answerTimeLimitMs() {
  const long value = positiveSetting("YARROWLINK_ANSWER_TIME_LIMIT_MS");
  return value > 0 ? guint(value) : kAnswerTimeLimitMs;
}

inline guint descriptionTimeLimitMs() {
  return std::min(answerTimeLimitMs(), kDescriptionTimeLimitMs);
}

inline guint capabilitiesTimeLimitMs() {
  return std::min(answerTimeLimitMs(), kCapabilitiesTimeLimitMs);
}

inline size_t answerByteLimit() {
  const long value = positiveSetting("YARROWLINK_ANSWER_BYTE_LIMIT");
  return value > 0 ? size_t(value) : kAnswerByteLimit;
}

struct Server {
  std::string udn;
  std::string name;
  int searchCapabilities = 0;
  GUPnPServiceProxy* directory = nullptr;  // GLib thread only; owned reference
};

// A browse request gathers its folder page by page. A page that fails is
// asked again a sixteenth of its size, down to one object (the pages stay
// that small until past the failed one), and an object that fails alone is
// left out: one that the server cannot send (or we cannot
// read) costs itself only. A request ends with what it has gathered once a
// page comes back empty, short with no total known, or past the total; once
// it holds its limit of objects or pages; when a page takes longer than the
// answer time limit; once its objects hold the answer byte limit; after
// kMaxFailuresInARow failed pages; or when the server answers with an
// error of its own (an error only when nothing was gathered). A page whose
// declared length does not fit beside what is gathered fails as it starts.
struct Request {
  uint64_t id = 0;
  YrlBrowseCallback callback = nullptr;
  void* context = nullptr;
  void* server = nullptr;
  std::string objectId;
  bool hasCriteria = false;
  std::string criteria;
  std::vector<YrlFakeEntry> entries;  // pages gathered so far
  unsigned total = 0;
  // GLib thread only:
  size_t limit = 0;                 // most objects to gather
  size_t bytes = 0;                 // what the entries keep
  size_t arriving = 0;              // what the page in flight has brought (or declares)
  size_t byteLimit = 0;             // most bytes the browse's requests hold together
  bool tooLarge = false;            // the page in flight was refused by its length
  bool waiting = false;             // the page in flight gave way to the browse's others
  guint next = 0;                   // StartingIndex of the next page
  guint pageSize = 0;               // RequestedCount of the next page
  guint narrowUntil = 0;            // pages stay narrowed until this index
  unsigned pages = 0;               // pages asked for
  int failures = 0;                 // failed pages in a row
  GCancellable* pending = nullptr;  // the page in flight
  GSource* timer = nullptr;         // its time limit

  ~Request() { stopTimer(); }
  void stopTimer() {
    if (timer) {
      g_source_destroy(timer);
      g_source_unref(timer);
      timer = nullptr;
    }
    g_clear_object(&pending);
  }
};

class YrlNetworkAgent;

// Where a message goes: its host and port.
inline std::string hostOf(GUri* uri) {
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  if (!host) return std::string();
  const int port = g_uri_get_port(uri);
  return std::string(host) + ":" + std::to_string(port > 0 ? port : 80);
}

// A device as SSDP announced it.
struct Announced {
  std::string usn;
  std::vector<std::string> locations;
};

inline void clearSource(GSource** source) {
  if (*source) {
    g_source_destroy(*source);
    g_source_unref(*source);
    *source = nullptr;
  }
}

// One message's answer as it arrives (GLib thread only); the message owns
// it. A message may wait in its session's queue for a connection for
// twice its time limit, and then take its time limit from its connection:
// one queued behind slow answers to its host is not over its limit when it
// finally connects, and one that gets no connection in time is ended all
// the same. A description is measured (its tick runs) only once it is
// connected: a flood of devices queues many. The agent's own messages are
// few and measured from the start: a page whose browse already holds its
// byte limit, or that nobody waits for any more, is ended before it costs
// the server an answer. A description or a capability request that got
// no connection in time is asked again.
struct MessageWatch {
  // A description GUPnP fetches on its own, a page, or a capability request.
  enum class Kind { Description, Page, Capabilities };

  YrlNetworkAgent* agent = nullptr;
  SoupMessage* message = nullptr;
  SoupSession* session = nullptr;  // that it is queued on; not owned
  Kind kind = Kind::Description;
  uint64_t request = 0;                 // the request of a page, or 0
  void* server = nullptr;               // whose capabilities are asked for
  GUPnPControlPoint* point = nullptr;   // that admitted the described device
  Announced device;                     // the described device, when known
  std::string host;                     // where it goes
  GCancellable* cancellable = nullptr;  // ends a message the agent sent
  GSocket* socket = nullptr;            // ends one that GUPnP sent on its own
  gint64 connected = 0;                 // when its connection began; 0: not yet
  gint64 timeLimitUs = 0;
  size_t byteLimit = 0;
  GSource* wait = nullptr;  // its time limit while it waits for a connection
  GSource* tick = nullptr;  // measures it
  bool ended = false;
  bool finished = false;

  ~MessageWatch() {
    stop();
    g_clear_object(&cancellable);
    g_clear_object(&socket);
  }
  void stop() {
    clearSource(&wait);
    clearSource(&tick);
  }
  bool description() const { return kind == Kind::Description; }
  bool overTime() const {
    return connected != 0 && g_get_monotonic_time() - connected > timeLimitUs;
  }
  // A message the agent sent is cancelled. GUPnP gives no way to cancel
  // one of its own, so its connection is closed under it: the next read
  // fails and so does the message. One that has no socket yet loses it as
  // soon as it is reported.
  void end() {
    ended = true;
    stop();
    if (cancellable)
      g_cancellable_cancel(cancellable);
    else if (socket)
      g_socket_close(socket, nullptr);
  }
};

class YrlNetworkAgent : public YrlBackend {
 public:
  YrlNetworkAgent();
  ~YrlNetworkAgent() override;

  int initialize(const char*, int, YrlServerCallback callback, void* context) override;
  int searchCapabilities(void* handle, int* capabilities) override;
  int browse(YrlBrowseCallback callback, void* context,
             const _BrowseContentParams& params) override;
  int cancel(void* context) override;
  int end(void* context) override;
  int uninitialize() override;

 private:
  void invoke(std::function<void()> work);

  // --- discovery and admission of devices (GLib thread) ---
  void startDiscovery();
  GUPnPControlPoint* watch(GUPnPContext* context);
  void prepareSession(GUPnPContext* context);
  static SoupSession* sessionOf(GUPnPControlPoint* point);
  static SoupSession* sessionOf(GUPnPServiceProxy* directory);
  int descriptionsOn(SoupSession* session) const;
  void deviceAnnounced(GUPnPControlPoint* point, const char* usn, const GList* locations);
  void forgetWaiting(GUPnPControlPoint* point, const char* usn);
  void admitWaiting(SoupSession* session);
  void admit(GUPnPControlPoint* point, const Announced& device);
  void leaveOut(GUPnPControlPoint* point, const char* usn);
  void forgetLeftOut();
  void searchAgainSoon(GUPnPControlPoint* point);
  bool searchWhereOwed();
  void search(GUPnPControlPoint* point);
  void endSearches();
  void askAgain(MessageWatch& watch);
  void stopDiscovery();
  void releaseQuietRetired();
  void drainRetired();
  void deviceAppeared(GUPnPDeviceProxy* proxy);
  void queueSearchCapabilities(void* handle, GUPnPServiceProxy* directory);
  void askWaitingCapabilities(SoupSession* session);
  bool hostIsBusy(SoupSession* session, const std::string& host, int more) const;
  void askSearchCapabilities(void* handle, GUPnPServiceProxy* directory);
  void searchCapabilitiesAnswered(void* handle, unsigned run, GUPnPServiceProxy* directory,
                                  GAsyncResult* result);
  void deviceWent(GUPnPDeviceProxy* proxy);
  void announceAll();
  void announce(void* handle, const std::string& name, int added);
  void* handleOf(const std::string& udn);

  // --- messages in flight and their limits (GLib thread) ---
  void messageQueued(SoupSession* session, SoupMessage* message);
  void connectionEvent(MessageWatch& watch, GIOStream* stream);
  void startMeasuring(MessageWatch& watch);
  void messageGone(MessageWatch* watch);
  static size_t answerBytes(SoupMessage* message);
  void measure(MessageWatch& watch);
  void endMessagesInFlight();

  // --- browsing (GLib thread) ---
  void dropRequestsLocked(void* context);
  void answerRequestsOf(void* handle);
  std::shared_ptr<Request> requestOf(uint64_t id);
  bool pageOverflows(Request& request);
  size_t heldByOthers(const Request& request);
  void requestPage(uint64_t id);
  void startTimer(Request& request);
  // One page asked for: its request and its number there.
  struct PageCall {
    YrlNetworkAgent* agent;
    uint64_t id;
    unsigned page;
  };
  void pageAnswered(uint64_t id, unsigned pageNumber, GUPnPServiceProxy* directory,
                    GAsyncResult* result);
  void gaveWayToOthers(uint64_t id, Request& request);
  void resumeWaiting(void* context);
  void pageArrived(uint64_t id, Request& request, std::vector<YrlFakeEntry> page, unsigned objects,
                   guint total);
  void pageFailed(uint64_t id, Request& request, int code);
  void finish(uint64_t id, const Request& request, int code);
  void deliver(uint64_t id, int error);
  void endRequestsOf(void* context, uint64_t lastId);

  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  // GLib thread only:
  bool m_discovering = false;
  unsigned m_discoveryRun = 0;  // counts the starts of discovery
  GUPnPContextManager* m_manager = nullptr;
  std::vector<GUPnPContext*> m_ownedContexts;
  std::vector<GUPnPControlPoint*> m_points;
  // The message being sent by the agent itself: what it is, its request (0
  // for none) or server, and its cancellable.
  struct Sending {
    MessageWatch::Kind kind = MessageWatch::Kind::Description;
    uint64_t request = 0;
    void* server = nullptr;
    GCancellable* cancellable = nullptr;
  };
  Sending m_sending;
  std::set<MessageWatch*> m_watches;  // of the messages alive
  // The messages alive on each session that has any, and how many of them
  // are descriptions.
  struct Load {
    int messages = 0;
    int descriptions = 0;
  };
  std::map<SoupSession*, Load> m_load;
  // The messages alive on each session for each host that has any.
  std::map<std::pair<SoupSession*, std::string>, int> m_hostLoad;
  // Devices announced to a control point that wait for room for their
  // descriptions, in the order they came.
  std::map<GUPnPControlPoint*, std::deque<Announced>> m_waiting;
  // Devices (their USNs) that found the wait full, for each control point,
  // until GSSDP is made to forget them; the searches each control point that
  // left devices out still owes, the browsers of the searches under way, and
  // the timer that paces the searches.
  std::map<GUPnPControlPoint*, std::vector<std::string>> m_forgetting;
  std::map<GUPnPControlPoint*, int> m_searchesOwed;
  std::vector<GSSDPResourceBrowser*> m_searches;
  GSource* m_searchTimer = nullptr;
  // The device being handed to GUPnP, and its control point.
  const Announced* m_admitting = nullptr;
  GUPnPControlPoint* m_admittingPoint = nullptr;
  // The capability requests in flight on each session of the discovery, and
  // the servers whose requests wait their turn; the servers whose request got
  // no connection in time.
  struct CapabilityRequests {
    int inFlight = 0;
    std::deque<void*> waiting;
  };
  std::map<SoupSession*, CapabilityRequests> m_capabilityRequests;
  std::set<void*> m_askCapabilitiesAgain;
  // The GUPnP objects of stopped discoveries (owned references) and the
  // sessions of their messages.
  struct Retired {
    std::vector<gpointer> objects;
    std::vector<SoupSession*> sessions;
  };
  std::vector<Retired> m_retired;
  // Guarded by m_mutex:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<void*, Server> m_servers;
  uintptr_t m_lastHandle = 0;
  YrlServerCallback m_serverCallback = nullptr;
  void* m_serverContext = nullptr;
  std::map<uint64_t, std::shared_ptr<Request>> m_requests;
  uint64_t m_lastRequest = 0;
  bool m_inCallback = false;
  void* m_callbackContext = nullptr;
  std::thread m_thread;  // last: starts once every member above exists
};

}  // namespace yrlnet

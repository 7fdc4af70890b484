// The network agent over GUPnP: discovery of media servers and browsing of
// their content directories, all on one GLib main-loop thread of its own.
// Callers' threads only queue work for that thread and wait on the lock
// below; GUPnP objects are touched on the GLib thread alone.
//
// YARROWLINK_INTERFACE names one network interface to use (for example "lo"
// in tests); otherwise every interface that comes up is used.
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

#if defined(__SANITIZE_THREAD__)
#define YRL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define YRL_TSAN 1
#endif
#endif
#ifdef YRL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Queued work goes through GLib's main-context queue, whose lock
// ThreadSanitizer cannot see (GLib is not built with it): the queuing thread
// hands the work over, the GLib thread takes it, so that what was written
// before queuing counts as written before the work runs.
void handOver([[maybe_unused]] void* work) {
#ifdef YRL_TSAN
  __tsan_release(work);
#endif
}

void takeOver([[maybe_unused]] void* work) {
#ifdef YRL_TSAN
  __tsan_acquire(work);
#endif
}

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
// connections): the others stay free for the agent's own messages, which
// also go first in the session's queue. Devices announced beyond that wait
// their turn, at most this many for each control point (those announced
// when the wait is full are left out until they announce themselves anew).
constexpr int kMostDescriptionsInFlight = 4;
constexpr size_t kMostDevicesWaiting = 256;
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

long positiveSetting(const char* name) {
  const char* text = std::getenv(name);
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : 0;
}

guint answerTimeLimitMs() {
  const long value = positiveSetting("YARROWLINK_ANSWER_TIME_LIMIT_MS");
  return value > 0 ? guint(value) : kAnswerTimeLimitMs;
}

guint descriptionTimeLimitMs() { return std::min(answerTimeLimitMs(), kDescriptionTimeLimitMs); }

size_t answerByteLimit() {
  const long value = positiveSetting("YARROWLINK_ANSWER_BYTE_LIMIT");
  return value > 0 ? size_t(value) : kAnswerByteLimit;
}

// What one gathered object keeps in memory.
size_t bytesOf(const YrlFakeEntry& entry) {
  size_t bytes = sizeof(entry) + entry.objectId.size() + entry.title.size() + entry.artist.size();
  for (const std::string& text : entry.genres) bytes += sizeof(text) + text.size();
  for (const std::string& text : entry.albums) bytes += sizeof(text) + text.size();
  for (const YrlFakeResource& resource : entry.resources)
    bytes += sizeof(resource) + resource.url.size() + resource.protocolInfo.size();
  return bytes;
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

// A device as SSDP announced it.
struct Announced {
  std::string usn;
  std::vector<std::string> locations;
};

void clearSource(GSource** source) {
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
// the server an answer.
struct MessageWatch {
  YrlNetworkAgent* agent = nullptr;
  SoupMessage* message = nullptr;
  SoupSession* session = nullptr;       // that it is queued on; not owned
  bool description = false;             // a description GUPnP fetches on its own
  uint64_t request = 0;                 // the request of a page, or 0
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
  YrlNetworkAgent() {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this] {
      g_main_context_push_thread_default(m_context);
      g_main_loop_run(m_loop);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();  // nobody waits for an answer any more
      }
      stopDiscovery();
      drainRetired();
      g_main_context_pop_thread_default(m_context);
    });
  }

  ~YrlNetworkAgent() override {
    // Quit from inside the loop: a quit issued before the thread has entered
    // g_main_loop_run would be lost and the join below would never return.
    invoke([this] { g_main_loop_quit(m_loop); });
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
  }

  int initialize(const char*, int, YrlServerCallback callback, void* context) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_serverCallback = callback;
      m_serverContext = context;
    }
    invoke([this] {
      if (m_discovering)
        announceAll();
      else
        startDiscovery();
    });
    return YRL_OK;
  }

  int searchCapabilities(void* handle, int* capabilities) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_servers.find(handle);
    if (it == m_servers.end()) return YRL_E_UNKNOWN_SERVER;
    *capabilities = it->second.searchCapabilities;
    return YRL_OK;
  }

  int browse(YrlBrowseCallback callback, void* context,
             const _BrowseContentParams& params) override {
    auto request = std::make_shared<Request>();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_servers.find(params.serverHandle) == m_servers.end()) return YRL_E_UNKNOWN_SERVER;
      request->id = ++m_lastRequest;
      request->callback = callback;
      request->context = context;
      request->server = params.serverHandle;
      request->objectId = params.objectId;
      request->hasCriteria = params.searchCriteria != nullptr;
      request->criteria = params.searchCriteria ? params.searchCriteria : "";
      request->limit = params.requestedCount > 0
                           ? std::min(size_t(params.requestedCount), kMaxObjectsPerRequest)
                           : kMaxObjectsPerRequest;
      request->pageSize = kPageSize;
      request->byteLimit = answerByteLimit();
      m_requests[request->id] = request;
    }
    const uint64_t id = request->id;
    invoke([this, id] { requestPage(id); });
    return YRL_OK;
  }

  int cancel(void* context) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    dropRequestsLocked(context);
    if (std::this_thread::get_id() != m_thread.get_id()) {
      m_changed.wait(lock,
                     [&] { return !m_inCallback || (context && m_callbackContext != context); });
      dropRequestsLocked(context);  // what the awaited callback issued meanwhile
    }
    return YRL_OK;
  }

  int uninitialize() override {
    cancel(nullptr);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_serverCallback = nullptr;
      m_serverContext = nullptr;
    }
    invoke([this] { stopDiscovery(); });
    return YRL_OK;
  }

 private:
  void dropRequestsLocked(void* context) {
    for (auto it = m_requests.begin(); it != m_requests.end();) {
      if (!context || it->second->context == context)
        it = m_requests.erase(it);
      else
        ++it;
    }
  }

  // Runs work on the GLib thread, always queued (never inline), at the
  // priority of the network's own events: however busy the network, the
  // agent's work and its exit take their turn.
  void invoke(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto* heap = new std::function<void()>(std::move(work));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          takeOver(data);
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    handOver(heap);
    g_source_attach(source, m_context);
    g_source_unref(source);
  }

  // --- discovery (GLib thread) ---

  void startDiscovery() {
    m_discovering = true;
    if (const char* iface = std::getenv("YARROWLINK_INTERFACE")) {
      GError* error = nullptr;
      GUPnPContext* context =
          gupnp_context_new_full(iface, nullptr, 0, GSSDP_UDA_VERSION_1_0, &error);
      if (!context) {
        g_clear_error(&error);
        return;
      }
      watch(context);
      m_ownedContexts.push_back(context);
      return;
    }
    m_manager = gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0);
    g_signal_connect(
        m_manager, "context-available",
        G_CALLBACK(+[](GUPnPContextManager* manager, GUPnPContext* context, gpointer self) {
          GUPnPControlPoint* point = static_cast<YrlNetworkAgent*>(self)->watch(context);
          gupnp_context_manager_manage_control_point(manager, point);
        }),
        this);
  }

  GUPnPControlPoint* watch(GUPnPContext* context) {
    prepareSession(context);
    GUPnPControlPoint* point = gupnp_control_point_new(context, kMediaServer);
    // Connected before GUPnP's own handler runs (the signal runs last).
    g_signal_connect(point, "resource-available",
                     G_CALLBACK(+[](GSSDPResourceBrowser* browser, const char* usn,
                                    const GList* locations, gpointer self) {
                       static_cast<YrlNetworkAgent*>(self)->deviceAnnounced(
                           GUPNP_CONTROL_POINT(browser), usn, locations);
                     }),
                     this);
    g_signal_connect(point, "resource-unavailable",
                     G_CALLBACK(+[](GSSDPResourceBrowser* browser, const char* usn, gpointer self) {
                       static_cast<YrlNetworkAgent*>(self)->forgetWaiting(
                           GUPNP_CONTROL_POINT(browser), usn);
                     }),
                     this);
    g_signal_connect(point, "device-proxy-available",
                     G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* proxy, gpointer self) {
                       static_cast<YrlNetworkAgent*>(self)->deviceAppeared(proxy);
                     }),
                     this);
    g_signal_connect(point, "device-proxy-unavailable",
                     G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* proxy, gpointer self) {
                       static_cast<YrlNetworkAgent*>(self)->deviceWent(proxy);
                     }),
                     this);
    gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), TRUE);
    m_points.push_back(point);
    return point;
  }

  // Media servers are reached on the local network, never through a proxy.
  // Looking one up runs in a new worker thread, whose creation waits while
  // any other thread of the process loads a library: this whole thread, and
  // with it every browse, stalled for as long as the download worker's first
  // video library load (up to a minute on a busy machine).
  // Answers are asked for as they are: a compressed answer would be
  // unpacked whole in memory (a few hundred kilobytes on the wire became
  // gigabytes), so the session has no content decoder and every request
  // asks for the identity encoding. Every answer is measured as it arrives
  // (what GUPnP fetches on its own as well, such as device descriptions).
  void prepareSession(GUPnPContext* context) {
    SoupSession* session = gupnp_context_get_session(context);
    g_object_set(session, "proxy-resolver", nullptr, nullptr);
    soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
    g_signal_connect(session, "request-queued",
                     G_CALLBACK(+[](SoupSession* session, SoupMessage* message, gpointer self) {
                       static_cast<YrlNetworkAgent*>(self)->messageQueued(session, message);
                     }),
                     this);
  }

  static SoupSession* sessionOf(GUPnPControlPoint* point) {
    return gupnp_context_get_session(gupnp_control_point_get_context(point));
  }

  int descriptionsOn(SoupSession* session) const {
    auto found = m_load.find(session);
    return found == m_load.end() ? 0 : found->second.descriptions;
  }

  // A device announced itself: GUPnP fetches its description now while
  // its session has room for one more, else the device waits its turn.
  void deviceAnnounced(GUPnPControlPoint* point, const char* usn, const GList* locations) {
    if (m_admitting || !usn) return;
    forgetWaiting(point, usn);
    std::deque<Announced>& waiting = m_waiting[point];
    if (waiting.empty() && descriptionsOn(sessionOf(point)) < kMostDescriptionsInFlight) return;
    g_signal_stop_emission_by_name(point, "resource-available");
    if (waiting.size() >= kMostDevicesWaiting) return;
    Announced device{usn, {}};
    for (const GList* it = locations; it; it = it->next)
      device.locations.emplace_back(static_cast<const char*>(it->data));
    waiting.push_back(std::move(device));
  }

  void forgetWaiting(GUPnPControlPoint* point, const char* usn) {
    auto found = m_waiting.find(point);
    if (found == m_waiting.end() || !usn) return;
    std::deque<Announced>& waiting = found->second;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const Announced& device) { return device.usn == usn; }),
                  waiting.end());
  }

  // Hands the devices that wait on this session over to GUPnP while it has
  // room for their descriptions.
  void admitWaiting(SoupSession* session) {
    for (GUPnPControlPoint* point : m_points) {
      auto found = m_waiting.find(point);
      if (found == m_waiting.end() || sessionOf(point) != session) continue;
      std::deque<Announced>& waiting = found->second;
      while (!waiting.empty() && descriptionsOn(session) < kMostDescriptionsInFlight) {
        const Announced device = std::move(waiting.front());
        waiting.pop_front();
        admit(point, device);
      }
    }
  }

  void admit(GUPnPControlPoint* point, const Announced& device) {
    GList* locations = nullptr;
    for (auto it = device.locations.rbegin(); it != device.locations.rend(); ++it)
      locations = g_list_prepend(locations, const_cast<char*>(it->c_str()));
    m_admitting = true;
    g_signal_emit_by_name(point, "resource-available", device.usn.c_str(), locations);
    m_admitting = false;
    g_list_free(locations);
  }

  // Every message asks for answers as they are and is measured as its
  // answer arrives. A message the agent sends itself (a page, the search
  // capabilities) is queued while it is being sent and carries its
  // cancellable, and a page also its request's id; it goes before the
  // descriptions that wait in the session's queue.
  //
  // A message of GUPnP's own can be ended only through its socket, which
  // the session reports for a connection it opens, never for one it reuses:
  // every message goes on a new connection and asks the server to close it
  // after the answer (an HTTP/1.0 server that answers keep-alive is kept
  // all the same, but nothing is sent on its connection again).
  void messageQueued(SoupSession* session, SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept-Encoding", "identity");
    soup_message_headers_replace(headers, "Connection", "close");
    soup_message_add_flags(
        message, SoupMessageFlags(SOUP_MESSAGE_COLLECT_METRICS | SOUP_MESSAGE_NEW_CONNECTION));
    auto* watch = new MessageWatch;
    watch->agent = this;
    watch->message = message;
    watch->session = session;
    watch->request = m_sending.request;
    watch->description = m_sending.cancellable == nullptr;
    if (m_sending.cancellable) {
      watch->cancellable = G_CANCELLABLE(g_object_ref(m_sending.cancellable));
      soup_message_set_priority(message, SOUP_MESSAGE_PRIORITY_HIGH);
    }
    const guint limitMs = watch->description ? descriptionTimeLimitMs() : answerTimeLimitMs();
    watch->timeLimitUs = gint64(limitMs) * 1000;
    watch->byteLimit = std::min(answerByteLimit(), kMostReadableAnswerBytes);
    watch->wait = g_timeout_source_new(kMostWaitingTimes * limitMs);
    g_source_set_callback(
        watch->wait,
        [](gpointer data) -> gboolean {
          static_cast<MessageWatch*>(data)->end();  // never connected
          return G_SOURCE_REMOVE;
        },
        watch, nullptr);
    g_source_attach(watch->wait, m_context);
    if (!watch->description) startMeasuring(*watch);
    m_watches.insert(watch);
    Load& load = m_load[session];
    ++load.messages;
    if (watch->description) ++load.descriptions;
    g_object_set_data_full(G_OBJECT(message), "yrl-watch", watch, [](gpointer data) {
      auto* watch = static_cast<MessageWatch*>(data);
      watch->agent->messageGone(watch);
    });
    g_signal_connect(
        message, "network-event",
        G_CALLBACK(+[](SoupMessage*, GSocketClientEvent, GIOStream* stream, gpointer data) {
          auto* watch = static_cast<MessageWatch*>(data);
          watch->agent->connectionEvent(*watch, stream);
        }),
        watch);
    g_signal_connect(
        message, "got-headers", G_CALLBACK(+[](SoupMessage*, gpointer data) {
          static_cast<MessageWatch*>(data)->agent->measure(*static_cast<MessageWatch*>(data));
        }),
        watch);
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupMessage*, gpointer data) {
                       static_cast<MessageWatch*>(data)->finished = true;
                       static_cast<MessageWatch*>(data)->stop();
                     }),
                     watch);
  }

  // Every message has a connection of its own (see messageQueued), so it
  // reports the socket it is sent on. Its time starts with its connection.
  void connectionEvent(MessageWatch& watch, GIOStream* stream) {
    if (watch.connected == 0 && !watch.ended && !watch.finished) {
      watch.connected = g_get_monotonic_time();
      clearSource(&watch.wait);
      if (!watch.tick) startMeasuring(watch);
    }
    if (G_IS_SOCKET_CONNECTION(stream))
      g_set_object(&watch.socket, g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream)));
    if (watch.ended && watch.socket && !watch.cancellable) g_socket_close(watch.socket, nullptr);
  }

  void startMeasuring(MessageWatch& watch) {
    watch.tick = g_timeout_source_new(kMeasureEveryMs);
    g_source_set_callback(
        watch.tick,
        [](gpointer data) -> gboolean {
          static_cast<MessageWatch*>(data)->agent->measure(*static_cast<MessageWatch*>(data));
          return G_SOURCE_CONTINUE;
        },
        &watch, nullptr);
    g_source_attach(watch.tick, m_context);
  }

  // The message is freed (GUPnP's callback for it, if any, has run). The
  // devices waiting for room and the objects of a stopped discovery are
  // seen to once libsoup is done with it.
  void messageGone(MessageWatch* watch) {
    m_watches.erase(watch);
    SoupSession* session = watch->session;
    auto load = m_load.find(session);
    if (load != m_load.end()) {
      --load->second.messages;
      if (watch->description) --load->second.descriptions;
      if (load->second.messages == 0) m_load.erase(load);
    }
    const bool description = watch->description;
    delete watch;
    invoke([this, session, description] {
      if (description) admitWaiting(session);
      releaseQuietRetired();
    });
  }

  // What the answer has brought so far, or declares, whichever is more.
  static size_t answerBytes(SoupMessage* message) {
    size_t bytes = 0;
    if (SoupMessageMetrics* metrics = soup_message_get_metrics(message))
      bytes = size_t(soup_message_metrics_get_response_header_bytes_received(metrics) +
                     soup_message_metrics_get_response_body_bytes_received(metrics));
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
      bytes = std::max(bytes, size_t(soup_message_headers_get_content_length(headers)));
    return bytes;
  }

  // An answer that outgrows its limit, or takes longer than the time limit,
  // is ended. A page answer counts against what its browse holds.
  void measure(MessageWatch& watch) {
    if (watch.ended) return;
    const size_t bytes = answerBytes(watch.message);
    bool over = watch.overTime();
    if (watch.request != 0) {
      // A page whose request was cancelled is read by nobody.
      std::shared_ptr<Request> request = requestOf(watch.request);
      if (!request || request->pending != watch.cancellable) {
        over = true;
      } else {
        request->arriving = bytes;
        over = over || pageOverflows(*request);
      }
    } else {
      over = over || bytes > watch.byteLimit;
    }
    if (over) watch.end();
  }

  // Whether the page in flight no longer fits: alone beside what its
  // request holds (it is refused, and may pass smaller), or beside what the
  // other requests of its browse hold (it gives way to them).
  bool pageOverflows(Request& request) {
    const size_t own = request.bytes + request.arriving;
    if (own > request.byteLimit || request.arriving > kMostReadableAnswerBytes) {
      request.tooLarge = true;
      return true;
    }
    if (own + heldByOthers(request) <= request.byteLimit) return false;
    request.waiting = true;
    return true;
  }

  // What the other requests of the browse hold: their objects and their
  // pages arriving.
  size_t heldByOthers(const Request& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t held = 0;
    for (const auto& other : m_requests) {
      const Request& r = *other.second;
      if (&r != &request && r.context == request.context) held += r.bytes + r.arriving;
    }
    return held;
  }

  // Messages still in flight when discovery stops are read by nobody.
  void endMessagesInFlight() {
    const std::vector<MessageWatch*> watches(m_watches.begin(), m_watches.end());
    for (MessageWatch* watch : watches) {
      // Ending one may finish another (a cancelled page) and free its watch.
      if (m_watches.count(watch) && !watch->finished) watch->end();
    }
  }

  // Ends every message of the discovery (those still waiting for a
  // connection too) and keeps its GUPnP objects until those messages have
  // completed: GUPnP's description callbacks refer to their control point,
  // and the context manager does not keep it for them.
  void stopDiscovery() {
    m_discovering = false;
    Retired retired;
    for (GUPnPControlPoint* point : m_points) {
      g_signal_handlers_disconnect_by_data(point, this);
      gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), FALSE);
      SoupSession* session = sessionOf(point);
      soup_session_abort(session);
      retired.sessions.push_back(session);
      retired.objects.push_back(point);
    }
    m_points.clear();
    m_waiting.clear();
    for (GUPnPContext* context : m_ownedContexts) retired.objects.push_back(context);
    m_ownedContexts.clear();
    if (m_manager) {
      g_signal_handlers_disconnect_by_data(m_manager, this);
      retired.objects.push_back(m_manager);
      m_manager = nullptr;
    }
    endMessagesInFlight();
    m_retired.push_back(std::move(retired));
    releaseQuietRetired();
    std::map<void*, Server> gone;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      gone.swap(m_servers);
    }
    for (auto& server : gone) g_clear_object(&server.second.directory);
  }

  // Releases the objects of stopped discoveries whose sessions have no
  // message left.
  void releaseQuietRetired() {
    auto busy = [&](SoupSession* session) { return m_load.count(session) != 0; };
    for (auto it = m_retired.begin(); it != m_retired.end();) {
      if (std::any_of(it->sessions.begin(), it->sessions.end(), busy)) {
        ++it;
        continue;
      }
      const std::vector<gpointer> objects = std::move(it->objects);
      it = m_retired.erase(it);
      for (gpointer object : objects) g_object_unref(object);
    }
  }

  // As the thread ends: the messages ended by stopDiscovery complete in the
  // next turns of the loop, within a bound.
  void drainRetired() {
    const gint64 until = g_get_monotonic_time() + kDrainAtExitUs;
    while (!m_retired.empty() && g_get_monotonic_time() < until) {
      GSource* wake = g_timeout_source_new(kMeasureEveryMs);
      g_source_set_callback(
          wake, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
      g_source_attach(wake, m_context);
      g_main_context_iteration(m_context, TRUE);
      g_source_destroy(wake);
      g_source_unref(wake);
    }
  }

  void deviceAppeared(GUPnPDeviceProxy* proxy) {
    GUPnPDeviceInfo* info = GUPNP_DEVICE_INFO(proxy);
    const char* udn = gupnp_device_info_get_udn(info);
    if (!udn || handleOf(udn)) return;  // the same server seen on another interface
    GUPnPServiceInfo* directory = gupnp_device_info_get_service(info, kContentDirectory);
    if (!directory) return;
    char* name = gupnp_device_info_get_friendly_name(info);
    Server server;
    server.udn = udn;
    server.name = name ? name : "";
    g_free(name);
    server.directory = GUPNP_SERVICE_PROXY(directory);
    void* handle = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      handle = reinterpret_cast<void*>(++m_lastHandle);
      m_servers[handle] = server;
    }
    askSearchCapabilities(handle, server.directory);
  }

  // The server is announced once its search capabilities are known.
  void askSearchCapabilities(void* handle, GUPnPServiceProxy* directory) {
    GUPnPServiceProxyAction* action =
        gupnp_service_proxy_action_new("GetSearchCapabilities", nullptr);
    auto* call = new std::pair<YrlNetworkAgent*, void*>(this, handle);
    GCancellable* cancellable = g_cancellable_new();
    m_sending = Sending{0, cancellable};
    gupnp_service_proxy_call_action_async(
        directory, action, cancellable,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::pair<YrlNetworkAgent*, void*>> call(
              static_cast<std::pair<YrlNetworkAgent*, void*>*>(data));
          call->first->searchCapabilitiesAnswered(call->second, GUPNP_SERVICE_PROXY(object),
                                                  result);
        },
        call);
    m_sending = Sending{};
    g_object_unref(cancellable);
    gupnp_service_proxy_action_unref(action);
  }

  void searchCapabilitiesAnswered(void* handle, GUPnPServiceProxy* directory,
                                  GAsyncResult* result) {
    GError* error = nullptr;
    char* caps = nullptr;
    GUPnPServiceProxyAction* action =
        gupnp_service_proxy_call_action_finish(directory, result, &error);
    if (action)
      gupnp_service_proxy_action_get_result(action, &error, "SearchCaps", G_TYPE_STRING, &caps,
                                            nullptr);
    g_clear_error(&error);
    const bool classSearch =
        caps && (std::strstr(caps, "upnp:class") || std::strcmp(caps, "*") == 0);
    g_free(caps);
    std::string name;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = m_servers.find(handle);
      if (it == m_servers.end()) return;
      it->second.searchCapabilities = classSearch ? YRL_SEARCH_CLASS : 0;
      name = it->second.name;
    }
    announce(handle, name, 1);
  }

  void deviceWent(GUPnPDeviceProxy* proxy) {
    const char* udn = gupnp_device_info_get_udn(GUPNP_DEVICE_INFO(proxy));
    void* handle = udn ? handleOf(udn) : nullptr;
    if (!handle) return;
    Server server;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      server = m_servers[handle];
      m_servers.erase(handle);
    }
    announce(handle, server.name, 0);
    g_clear_object(&server.directory);
    answerRequestsOf(handle);
  }

  // A page in flight to a server that left may never be answered by it (a
  // server that is stopped keeps its connection open): its requests are
  // answered now, so that every browse ends. A late answer finds no request.
  void answerRequestsOf(void* handle) {
    std::vector<uint64_t> ids;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (const auto& request : m_requests) {
        if (request.second->server == handle) ids.push_back(request.first);
      }
    }
    for (uint64_t id : ids) deliver(id, YRL_E_UNKNOWN_SERVER);
  }

  void announceAll() {
    std::map<void*, Server> servers;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      servers = m_servers;
    }
    for (const auto& server : servers) announce(server.first, server.second.name, 1);
  }

  void announce(void* handle, const std::string& name, int added) {
    YrlServerCallback callback = nullptr;
    void* context = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      callback = m_serverCallback;
      context = m_serverContext;
    }
    if (!callback) return;
    UPnPDeviceInfo device{};
    device.serverHandle = handle;
    std::strncpy(device.name, name.c_str(), kUPnPDeviceNameMax);
    callback(&device, added, context);
  }

  void* handleOf(const std::string& udn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& server : m_servers) {
      if (server.second.udn == udn) return server.first;
    }
    return nullptr;
  }

  // --- browsing (GLib thread) ---

  std::shared_ptr<Request> requestOf(uint64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_requests.find(id);
    return found == m_requests.end() ? nullptr : found->second;
  }

  void requestPage(uint64_t id) {
    std::shared_ptr<Request> request;
    GUPnPServiceProxy* directory = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto found = m_requests.find(id);
      if (found == m_requests.end()) return;  // cancelled
      request = found->second;
      auto server = m_servers.find(request->server);
      if (server != m_servers.end()) directory = server->second.directory;
    }
    if (!directory) {
      deliver(id, YRL_E_UNKNOWN_SERVER);
      return;
    }
    ++request->pages;
    const guint start = request->next;
    const guint count = request->pageSize;
    GUPnPServiceProxyAction* action =
        request->hasCriteria
            ? gupnp_service_proxy_action_new(
                  "Search", "ContainerID", G_TYPE_STRING, request->objectId.c_str(),
                  "SearchCriteria", G_TYPE_STRING, request->criteria.c_str(), "Filter",
                  G_TYPE_STRING, "*", "StartingIndex", G_TYPE_UINT, start, "RequestedCount",
                  G_TYPE_UINT, count, "SortCriteria", G_TYPE_STRING, "", nullptr)
            : gupnp_service_proxy_action_new(
                  "Browse", "ObjectID", G_TYPE_STRING, request->objectId.c_str(), "BrowseFlag",
                  G_TYPE_STRING, "BrowseDirectChildren", "Filter", G_TYPE_STRING, "*",
                  "StartingIndex", G_TYPE_UINT, start, "RequestedCount", G_TYPE_UINT, count,
                  "SortCriteria", G_TYPE_STRING, "", nullptr);
    startTimer(*request);
    request->tooLarge = false;
    request->waiting = false;
    request->arriving = 0;
    auto* call = new PageCall{this, id, request->pages};
    m_sending = Sending{id, request->pending};
    gupnp_service_proxy_call_action_async(
        directory, action, request->pending,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          std::unique_ptr<PageCall> call(static_cast<PageCall*>(data));
          call->agent->pageAnswered(call->id, call->page, GUPNP_SERVICE_PROXY(object), result);
        },
        call);
    m_sending = Sending{};
    gupnp_service_proxy_action_unref(action);
  }

  // The page's time limit cancels it; the cancel ends the request.
  void startTimer(Request& request) {
    request.stopTimer();
    request.pending = g_cancellable_new();
    request.timer = g_timeout_source_new(answerTimeLimitMs());
    g_source_set_callback(
        request.timer,
        [](gpointer cancellable) -> gboolean {
          g_cancellable_cancel(G_CANCELLABLE(cancellable));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(request.pending), g_object_unref);
    g_source_attach(request.timer, m_context);
  }

  // One page asked for: its request and its number there.
  struct PageCall {
    YrlNetworkAgent* agent;
    uint64_t id;
    unsigned page;
  };

  void pageAnswered(uint64_t id, unsigned pageNumber, GUPnPServiceProxy* directory,
                    GAsyncResult* result) {
    GError* error = nullptr;
    char* didl = nullptr;
    // An answer too large for the SOAP reader comes back cut, with a Result
    // that ends early and the values after it missing.
    constexpr guint kMissing = G_MAXUINT;
    guint returned = kMissing;
    guint total = 0;
    GUPnPServiceProxyAction* action =
        gupnp_service_proxy_call_action_finish(directory, result, &error);
    const bool answered =
        action &&
        gupnp_service_proxy_action_get_result(action, &error, "Result", G_TYPE_STRING, &didl,
                                              "NumberReturned", G_TYPE_UINT, &returned,
                                              "TotalMatches", G_TYPE_UINT, &total, nullptr) &&
        returned != kMissing;
    // The page's time limit, or a fault of the request itself (no such
    // folder, ...): asking again would not change it. Other failures (an
    // answer that cannot be read, an object too large for the reader, the
    // server failing on one object) may pass in smaller pages.
    std::shared_ptr<Request> request = requestOf(id);
    // A page refused by its length may pass when smaller; one that gave
    // way to the browse's other requests is asked again.
    const bool tooLarge = request && request->tooLarge;
    const bool gaveWay = request && request->waiting;
    const bool conclusive = !tooLarge && !gaveWay && error &&
                            (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                             (error->domain == GUPNP_CONTROL_ERROR && error->code >= 600));
    const int code = error ? (error->code > 0 ? error->code : kActionFailed) : kActionFailed;
    g_clear_error(&error);
    std::vector<YrlFakeEntry> page;
    unsigned objects = 0;
    const bool parsed = answered && didl && parseDidl(didl, &page, &objects);
    g_free(didl);
    // Cancelled, or a page the request no longer waits for.
    if (!request || request->pages != pageNumber) return;
    request->stopTimer();
    request->arriving = 0;
    // One object that does not fit beside what is gathered: the request is
    // full. (Alone, it is left out as any object that fails alone.)
    const bool full = tooLarge && request->pageSize == 1 && request->bytes > 0;
    if (parsed)
      pageArrived(id, *request, std::move(page), objects, total);
    else if (gaveWay)
      gaveWayToOthers(id, *request);
    else if (conclusive || full)
      finish(id, *request, code);
    else
      pageFailed(id, *request, code);
  }

  // The browse's requests hold their byte limit together. One that holds
  // objects ends with them; one that holds nothing waits for another to be
  // answered, then asks for its page again.
  void gaveWayToOthers(uint64_t id, Request& request) {
    if (request.bytes > 0) {
      deliver(id, 0);
    } else if (heldByOthers(request) == 0) {
      request.waiting = false;
      requestPage(id);
    } else {
      request.waiting = true;  // resumed by resumeWaiting
    }
  }

  // Requests of the context that wait for room ask again.
  void resumeWaiting(void* context) {
    std::vector<uint64_t> ids;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (const auto& request : m_requests) {
        Request& r = *request.second;
        if (r.context == context && r.waiting && !r.pending) {
          r.waiting = false;  // resumed once
          ids.push_back(request.first);
        }
      }
    }
    for (uint64_t id : ids) invoke([this, id] { requestPage(id); });
  }

  void pageArrived(uint64_t id, Request& request, std::vector<YrlFakeEntry> page, unsigned objects,
                   guint total) {
    const guint asked = request.pageSize;
    request.failures = 0;
    request.next += objects;
    if (request.next >= request.narrowUntil) request.pageSize = kPageSize;
    const size_t room = request.limit - request.entries.size();
    if (page.size() > room) page.resize(room);
    const size_t others = heldByOthers(request);
    if (request.bytes == 0 && others > 0 && !page.empty() &&
        bytesOf(page.front()) + others > request.byteLimit) {
      request.next -= objects;  // no room while the others hold theirs
      gaveWayToOthers(id, request);
      return;
    }
    size_t kept = 0;
    while (kept < page.size() && request.bytes + others + bytesOf(page[kept]) <= request.byteLimit)
      request.bytes += bytesOf(page[kept++]);
    const bool full = kept < page.size();
    page.resize(kept);
    bool more = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      request.entries.insert(request.entries.end(), std::make_move_iterator(page.begin()),
                             std::make_move_iterator(page.end()));
      request.total = total;
      // TotalMatches 0 means "not known": a full page says there is more.
      const bool unread = total == 0 ? objects >= asked : request.next < total;
      more = objects > 0 && unread && !full && request.entries.size() < request.limit &&
             request.pages < kMaxPagesPerRequest;
    }
    if (more)
      requestPage(id);
    else
      deliver(id, 0);
  }

  void pageFailed(uint64_t id, Request& request, int code) {
    if (++request.failures >= kMaxFailuresInARow || request.pages >= kMaxPagesPerRequest) {
      finish(id, request, code);
      return;
    }
    if (request.pageSize > 1) {
      request.narrowUntil = std::max(request.narrowUntil, request.next + request.pageSize);
      request.pageSize = std::max(1u, request.pageSize / 16);
    } else {
      ++request.next;  // the object that fails alone is left out
      request.pageSize = kPageSize;
      if (request.total != 0 && request.next >= request.total) {
        finish(id, request, code);
        return;
      }
    }
    requestPage(id);
  }

  // Ends the request with what it gathered, or with the error when nothing.
  void finish(uint64_t id, const Request& request, int code) {
    bool gathered = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      gathered = !request.entries.empty();
    }
    deliver(id, gathered ? 0 : code);
  }

  // Hands the answer over unless the request was cancelled meanwhile.
  void deliver(uint64_t id, int error) {
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto found = m_requests.find(id);
      if (found == m_requests.end()) return;
      request = found->second;
      m_requests.erase(found);
      m_inCallback = true;
      m_callbackContext = request->context;
    }
    // The answer takes the entries over: they are not held twice.
    BrowseAnswer answer(error == 0 ? std::move(request->entries) : std::vector<YrlFakeEntry>());
    _BrowseContentParams params{};
    params.serverHandle = request->server;
    params.objectId = request->objectId.c_str();
    params.requestedCount = -1;
    params.searchCriteria = request->hasCriteria ? request->criteria.c_str() : nullptr;
    const int value = int(error == 0 ? request->total : 0);
    request->callback(error, value, answer.items(), answer.count(), 0, &params, request->context);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_inCallback = false;
      m_callbackContext = nullptr;
    }
    m_changed.notify_all();
    resumeWaiting(request->context);
  }

  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  // GLib thread only:
  bool m_discovering = false;
  GUPnPContextManager* m_manager = nullptr;
  std::vector<GUPnPContext*> m_ownedContexts;
  std::vector<GUPnPControlPoint*> m_points;
  // The message being sent by the agent itself: its request (0 for none)
  // and its cancellable.
  struct Sending {
    uint64_t request = 0;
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
  // Devices announced to a control point that wait for room for their
  // descriptions, in the order they came.
  std::map<GUPnPControlPoint*, std::deque<Announced>> m_waiting;
  bool m_admitting = false;  // a waiting device is being handed to GUPnP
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

}  // namespace

YrlBackend* yrlNetworkBackend() {
  static YrlNetworkAgent agent;
  return &agent;
}

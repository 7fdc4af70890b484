// Discovery of media servers and admission of their devices (a few
// descriptions at a time on a session, the others wait their turn), the
// servers found and lost, and the agent's thread with its start and stop.
#include "YrlNetworkAgent.h"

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

namespace yrlnet {

namespace {

std::string controlHostOf(GUPnPServiceProxy* directory) {
  char* url = gupnp_service_info_get_control_url(GUPNP_SERVICE_INFO(directory));
  GUri* uri = url ? g_uri_parse(url, G_URI_FLAGS_NONE, nullptr) : nullptr;
  const std::string host = hostOf(uri);
  if (uri) g_uri_unref(uri);
  g_free(url);
  return host;
}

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

}  // namespace

YrlNetworkAgent::YrlNetworkAgent() {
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

YrlNetworkAgent::~YrlNetworkAgent() {
  // Quit from inside the loop: a quit issued before the thread has entered
  // g_main_loop_run would be lost and the join below would never return.
  invoke([this] { g_main_loop_quit(m_loop); });
  m_thread.join();
  g_main_loop_unref(m_loop);
  g_main_context_unref(m_context);
}

int YrlNetworkAgent::initialize(const char*, int, YrlServerCallback callback, void* context) {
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

int YrlNetworkAgent::searchCapabilities(void* handle, int* capabilities) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_servers.find(handle);
  if (it == m_servers.end()) return YRL_E_UNKNOWN_SERVER;
  *capabilities = it->second.searchCapabilities;
  return YRL_OK;
}

int YrlNetworkAgent::uninitialize() {
  cancel(nullptr);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverCallback = nullptr;
    m_serverContext = nullptr;
  }
  invoke([this] { stopDiscovery(); });
  return YRL_OK;
}

// Runs work on the GLib thread, always queued (never inline), at the
// priority of the network's own events: however busy the network, the
// agent's work and its exit take their turn.
void YrlNetworkAgent::invoke(std::function<void()> work) {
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

void YrlNetworkAgent::startDiscovery() {
  m_discovering = true;
  ++m_discoveryRun;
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

GUPnPControlPoint* YrlNetworkAgent::watch(GUPnPContext* context) {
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
void YrlNetworkAgent::prepareSession(GUPnPContext* context) {
  SoupSession* session = gupnp_context_get_session(context);
  g_object_set(session, "proxy-resolver", nullptr, nullptr);
  soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
  g_signal_connect(session, "request-queued",
                   G_CALLBACK(+[](SoupSession* session, SoupMessage* message, gpointer self) {
                     static_cast<YrlNetworkAgent*>(self)->messageQueued(session, message);
                   }),
                   this);
}

SoupSession* YrlNetworkAgent::sessionOf(GUPnPControlPoint* point) {
  return gupnp_context_get_session(gupnp_control_point_get_context(point));
}

SoupSession* YrlNetworkAgent::sessionOf(GUPnPServiceProxy* directory) {
  return gupnp_context_get_session(gupnp_service_info_get_context(GUPNP_SERVICE_INFO(directory)));
}

int YrlNetworkAgent::descriptionsOn(SoupSession* session) const {
  auto found = m_load.find(session);
  return found == m_load.end() ? 0 : found->second.descriptions;
}

// A device announced itself: GUPnP fetches its description now while
// its session has room for one more, else the device waits its turn, or is
// left out while the wait is full. Either way the device is handed to
// GUPnP by admit(), which knows the device its description is for.
void YrlNetworkAgent::deviceAnnounced(GUPnPControlPoint* point, const char* usn,
                                      const GList* locations) {
  if (m_admitting || !usn) return;
  g_signal_stop_emission_by_name(point, "resource-available");
  forgetWaiting(point, usn);
  Announced device{usn, {}};
  for (const GList* it = locations; it; it = it->next)
    device.locations.emplace_back(static_cast<const char*>(it->data));
  std::deque<Announced>& waiting = m_waiting[point];
  if (waiting.empty() && descriptionsOn(sessionOf(point)) < kMostDescriptionsInFlight)
    admit(point, device);
  else if (waiting.size() < kMostDevicesWaiting)
    waiting.push_back(std::move(device));
  else
    leaveOut(point, usn);
}

void YrlNetworkAgent::forgetWaiting(GUPnPControlPoint* point, const char* usn) {
  if (!usn) return;
  auto found = m_waiting.find(point);
  if (found == m_waiting.end()) return;
  std::deque<Announced>& waiting = found->second;
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                               [&](const Announced& device) { return device.usn == usn; }),
                waiting.end());
}

// Hands the devices that wait on this session over to GUPnP while it has
// room for their descriptions.
void YrlNetworkAgent::admitWaiting(SoupSession* session) {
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

void YrlNetworkAgent::admit(GUPnPControlPoint* point, const Announced& device) {
  GList* locations = nullptr;
  for (auto it = device.locations.rbegin(); it != device.locations.rend(); ++it)
    locations = g_list_prepend(locations, const_cast<char*>(it->c_str()));
  m_admitting = &device;
  m_admittingPoint = point;
  g_signal_emit_by_name(point, "resource-available", device.usn.c_str(), locations);
  m_admitting = nullptr;
  m_admittingPoint = nullptr;
  g_list_free(locations);
}

// GSSDP reports a device once, when it first hears of it: a device left
// out is made unknown to GSSDP again, so that GSSDP reports it anew when it
// next announces itself or answers a search. Nothing of it is kept here,
// however many there are. The network is searched a few times after the
// last device was left out, each time once the wait has room: the devices
// left out answer without waiting for their own next announcement (servers
// announce themselves every quarter of an hour or so), also those whose
// announcement was lost in the crowd.
void YrlNetworkAgent::leaveOut(GUPnPControlPoint* point, const char* usn) {
  // GSSDP is reporting this device now: it is made unknown only once that
  // report is over.
  if (m_forgetting.empty()) invoke([this] { forgetLeftOut(); });
  m_forgetting[point].emplace_back(usn);
  searchAgainSoon(point);
}

// A device is made unknown to GSSDP as if it had said goodbye: the message
// goes to the control point's client only, never to the network.
void YrlNetworkAgent::forgetLeftOut() {
  std::map<GUPnPControlPoint*, std::vector<std::string>> forgetting;
  forgetting.swap(m_forgetting);
  for (const auto& left : forgetting) {
    if (std::find(m_points.begin(), m_points.end(), left.first) == m_points.end()) continue;
    GSSDPClient* client = gssdp_resource_browser_get_client(GSSDP_RESOURCE_BROWSER(left.first));
    for (const std::string& usn : left.second) {
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
      soup_message_headers_append(headers, "NT", kMediaServer);
      soup_message_headers_append(headers, "NTS", "ssdp:byebye");
      soup_message_headers_append(headers, "USN", usn.c_str());
      g_signal_emit_by_name(client, "message-received", gssdp_client_get_host_ip(client), guint(0),
                            kSsdpAnnouncement, headers);
      soup_message_headers_unref(headers);
    }
  }
}

// Every device left out starts the count of searches owed anew.
void YrlNetworkAgent::searchAgainSoon(GUPnPControlPoint* point) {
  m_searchesOwed[point] = kSearchesAfterLeavingOut;
  if (m_searchTimer) return;
  m_searchTimer = g_timeout_source_new(kSearchAgainEveryMs);
  g_source_set_callback(
      m_searchTimer,
      [](gpointer self) -> gboolean {
        return static_cast<YrlNetworkAgent*>(self)->searchWhereOwed() ? G_SOURCE_CONTINUE
                                                                      : G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(m_searchTimer, m_context);
}

// Ends the searches of the last turn (their requests have gone out) and
// searches the network of each control point that owes a search and whose
// wait is half empty; true while a search is owed or under way.
bool YrlNetworkAgent::searchWhereOwed() {
  endSearches();
  for (auto it = m_searchesOwed.begin(); it != m_searchesOwed.end();) {
    GUPnPControlPoint* point = it->first;
    if (std::find(m_points.begin(), m_points.end(), point) == m_points.end()) {
      it = m_searchesOwed.erase(it);
      continue;
    }
    auto waiting = m_waiting.find(point);
    if (waiting == m_waiting.end() || waiting->second.size() <= kMostDevicesWaiting / 2) {
      search(point);
      if (--it->second == 0) {
        it = m_searchesOwed.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (!m_searchesOwed.empty() || !m_searches.empty()) return true;
  g_source_unref(m_searchTimer);  // GLib destroys it as it returns
  m_searchTimer = nullptr;
  return false;
}

// Searches from a browser of the agent's own on the control point's client:
// the answers reach every browser of the client, so the control point hears
// of the devices it does not know. The control point's own rescan would also
// make it forget every device whose answer does not come, and in a crowd
// answers are lost while their devices are still there.
void YrlNetworkAgent::search(GUPnPControlPoint* point) {
  GSSDPClient* client = gssdp_resource_browser_get_client(GSSDP_RESOURCE_BROWSER(point));
  GSSDPResourceBrowser* browser = gssdp_resource_browser_new(client, kMediaServer);
  gssdp_resource_browser_set_active(browser, TRUE);
  m_searches.push_back(browser);
}

void YrlNetworkAgent::endSearches() {
  for (GSSDPResourceBrowser* browser : m_searches) g_object_unref(browser);
  m_searches.clear();
}

// A description or a capability request that got no connection in time
// never reached its device: the device is described again in its turn (at
// the back of the wait: one whose host stays busy must not hold the front),
// the server asked again once this request has ended.
void YrlNetworkAgent::askAgain(MessageWatch& watch) {
  if (watch.kind == MessageWatch::Kind::Capabilities) {
    m_askCapabilitiesAgain.insert(watch.server);
    return;
  }
  const bool watched = std::find(m_points.begin(), m_points.end(), watch.point) != m_points.end();
  if (!watch.description() || watch.device.usn.empty() || !watched) return;
  std::deque<Announced>& waiting = m_waiting[watch.point];
  if (waiting.size() < kMostDevicesWaiting)
    waiting.push_back(watch.device);
  else
    leaveOut(watch.point, watch.device.usn.c_str());
}

// Ends every message of the discovery (those still waiting for a
// connection too) and keeps its GUPnP objects until those messages have
// completed: GUPnP's description callbacks refer to their control point,
// and the context manager does not keep it for them.
void YrlNetworkAgent::stopDiscovery() {
  m_discovering = false;
  endSearches();  // while their clients are surely alive
  Retired retired;
  for (GUPnPControlPoint* point : m_points) {
    g_signal_handlers_disconnect_by_data(point, this);
    g_signal_handlers_disconnect_by_data(gupnp_control_point_get_context(point), this);
    gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), FALSE);
    SoupSession* session = sessionOf(point);
    soup_session_abort(session);
    retired.sessions.push_back(session);
    retired.objects.push_back(point);
  }
  m_points.clear();
  m_waiting.clear();
  m_forgetting.clear();
  m_searchesOwed.clear();
  clearSource(&m_searchTimer);
  m_capabilityRequests.clear();
  m_askCapabilitiesAgain.clear();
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
void YrlNetworkAgent::releaseQuietRetired() {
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
void YrlNetworkAgent::drainRetired() {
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

void YrlNetworkAgent::deviceAppeared(GUPnPDeviceProxy* proxy) {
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
  queueSearchCapabilities(handle, server.directory);
}

// The server is announced once its search capabilities are known. A few
// requests go at once on a session, the others wait their turn.
void YrlNetworkAgent::queueSearchCapabilities(void* handle, GUPnPServiceProxy* directory) {
  SoupSession* session = sessionOf(directory);
  m_capabilityRequests[session].waiting.push_back(handle);
  askWaitingCapabilities(session);
}

// A request to a host whose connections are all taken would wait for one
// and hold its place among the few: it waits its turn here, and the
// requests to other hosts go before it.
void YrlNetworkAgent::askWaitingCapabilities(SoupSession* session) {
  auto found = m_capabilityRequests.find(session);
  if (found == m_capabilityRequests.end()) return;
  CapabilityRequests& requests = found->second;
  std::vector<std::pair<void*, GUPnPServiceProxy*>> asking;
  std::map<std::string, int> picked;
  for (auto it = requests.waiting.begin();
       it != requests.waiting.end() &&
       requests.inFlight + int(asking.size()) < kMostCapabilityRequestsInFlight;) {
    GUPnPServiceProxy* directory = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto server = m_servers.find(*it);
      if (server != m_servers.end()) directory = server->second.directory;
    }
    if (!directory) {  // the server went meanwhile
      it = requests.waiting.erase(it);
      continue;
    }
    const std::string host = controlHostOf(directory);
    if (hostIsBusy(session, host, picked[host])) {
      ++it;
      continue;
    }
    ++picked[host];
    asking.emplace_back(*it, directory);
    it = requests.waiting.erase(it);
  }
  requests.inFlight += int(asking.size());
  for (const auto& ask : asking) askSearchCapabilities(ask.first, ask.second);
}

bool YrlNetworkAgent::hostIsBusy(SoupSession* session, const std::string& host, int more) const {
  guint connections = 0;
  g_object_get(session, "max-conns-per-host", &connections, nullptr);
  auto load = m_hostLoad.find({session, host});
  const int alive = load == m_hostLoad.end() ? 0 : load->second;
  return connections > 0 && alive + more >= int(connections);
}

void YrlNetworkAgent::askSearchCapabilities(void* handle, GUPnPServiceProxy* directory) {
  GUPnPServiceProxyAction* action =
      gupnp_service_proxy_action_new("GetSearchCapabilities", nullptr);
  struct Call {
    YrlNetworkAgent* agent;
    void* handle;
    unsigned run;
  };
  auto* call = new Call{this, handle, m_discoveryRun};
  GCancellable* cancellable = g_cancellable_new();
  m_sending = Sending{MessageWatch::Kind::Capabilities, 0, handle, cancellable};
  gupnp_service_proxy_call_action_async(
      directory, action, cancellable,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        call->agent->searchCapabilitiesAnswered(call->handle, call->run,
                                                GUPNP_SERVICE_PROXY(object), result);
      },
      call);
  m_sending = Sending{};
  g_object_unref(cancellable);
  gupnp_service_proxy_action_unref(action);
}

// The request makes room for the next. One that got no connection in time
// is asked again in its turn; any other announces the server.
void YrlNetworkAgent::searchCapabilitiesAnswered(void* handle, unsigned run,
                                                 GUPnPServiceProxy* directory,
                                                 GAsyncResult* result) {
  GError* error = nullptr;
  char* caps = nullptr;
  GUPnPServiceProxyAction* action =
      gupnp_service_proxy_call_action_finish(directory, result, &error);
  if (action)
    gupnp_service_proxy_action_get_result(action, &error, "SearchCaps", G_TYPE_STRING, &caps,
                                          nullptr);
  g_clear_error(&error);
  const bool classSearch = caps && (std::strstr(caps, "upnp:class") || std::strcmp(caps, "*") == 0);
  g_free(caps);
  const bool again = m_askCapabilitiesAgain.erase(handle) > 0;
  SoupSession* session = run == m_discoveryRun ? sessionOf(directory) : nullptr;
  auto requests = m_capabilityRequests.find(session);
  if (requests != m_capabilityRequests.end()) {
    --requests->second.inFlight;
    if (again) requests->second.waiting.push_back(handle);
  }
  std::string name;
  bool known = false;
  if (!again) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_servers.find(handle);
    if (it != m_servers.end()) {
      it->second.searchCapabilities = classSearch ? YRL_SEARCH_CLASS : 0;
      name = it->second.name;
      known = true;
    }
  }
  if (known) announce(handle, name, 1);
  askWaitingCapabilities(session);
}

void YrlNetworkAgent::deviceWent(GUPnPDeviceProxy* proxy) {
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

void YrlNetworkAgent::announceAll() {
  std::map<void*, Server> servers;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    servers = m_servers;
  }
  for (const auto& server : servers) announce(server.first, server.second.name, 1);
}

void YrlNetworkAgent::announce(void* handle, const std::string& name, int added) {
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

void* YrlNetworkAgent::handleOf(const std::string& udn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& server : m_servers) {
    if (server.second.udn == udn) return server.first;
  }
  return nullptr;
}

}  // namespace yrlnet

YrlBackend* yrlNetworkBackend() {
  static yrlnet::YrlNetworkAgent agent;
  return &agent;
}

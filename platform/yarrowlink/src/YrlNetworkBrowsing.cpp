// Browse and search requests, gathered page by page within their bounds.
#include "YrlNetworkAgent.h"

namespace yrlnet {

namespace {

// What one gathered object keeps in memory.
size_t bytesOf(const YrlFakeEntry& entry) {
  size_t bytes = sizeof(entry) + entry.objectId.size() + entry.title.size() + entry.artist.size();
  for (const std::string& text : entry.genres) bytes += sizeof(text) + text.size();
  for (const std::string& text : entry.albums) bytes += sizeof(text) + text.size();
  for (const YrlFakeResource& resource : entry.resources)
    bytes += sizeof(resource) + resource.url.size() + resource.protocolInfo.size();
  return bytes;
}

}  // namespace

int YrlNetworkAgent::browse(YrlBrowseCallback callback, void* context,
                            const _BrowseContentParams& params) {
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

// The work runs later: only the requests issued before this call are
// ended, not those a caller issues after it returns.
int YrlNetworkAgent::end(void* context) {
  uint64_t issuedBefore = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    issuedBefore = m_lastRequest;
  }
  invoke([this, context, issuedBefore] { endRequestsOf(context, issuedBefore); });
  return YRL_OK;
}

int YrlNetworkAgent::cancel(void* context) {
  std::unique_lock<std::mutex> lock(m_mutex);
  dropRequestsLocked(context);
  if (std::this_thread::get_id() != m_thread.get_id()) {
    m_changed.wait(lock,
                   [&] { return !m_inCallback || (context && m_callbackContext != context); });
    dropRequestsLocked(context);  // what the awaited callback issued meanwhile
  }
  return YRL_OK;
}

void YrlNetworkAgent::dropRequestsLocked(void* context) {
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (!context || it->second->context == context)
      it = m_requests.erase(it);
    else
      ++it;
  }
}

// Whether the page in flight no longer fits: alone beside what its
// request holds (it is refused, and may pass smaller), or beside what the
// other requests of its browse hold (it gives way to them).
bool YrlNetworkAgent::pageOverflows(Request& request) {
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
size_t YrlNetworkAgent::heldByOthers(const Request& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t held = 0;
  for (const auto& other : m_requests) {
    const Request& r = *other.second;
    if (&r != &request && r.context == request.context) held += r.bytes + r.arriving;
  }
  return held;
}

// A page in flight to a server that left may never be answered by it (a
// server that is stopped keeps its connection open): its requests are
// answered now, so that every browse ends. A late answer finds no request.
void YrlNetworkAgent::answerRequestsOf(void* handle) {
  std::vector<uint64_t> ids;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& request : m_requests) {
      if (request.second->server == handle) ids.push_back(request.first);
    }
  }
  for (uint64_t id : ids) deliver(id, YRL_E_UNKNOWN_SERVER);
}

std::shared_ptr<Request> YrlNetworkAgent::requestOf(uint64_t id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto found = m_requests.find(id);
  return found == m_requests.end() ? nullptr : found->second;
}

void YrlNetworkAgent::requestPage(uint64_t id) {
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
                "Search", "ContainerID", G_TYPE_STRING, request->objectId.c_str(), "SearchCriteria",
                G_TYPE_STRING, request->criteria.c_str(), "Filter", G_TYPE_STRING, "*",
                "StartingIndex", G_TYPE_UINT, start, "RequestedCount", G_TYPE_UINT, count,
                "SortCriteria", G_TYPE_STRING, "", nullptr)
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
  m_sending = Sending{MessageWatch::Kind::Page, id, nullptr, request->pending};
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
void YrlNetworkAgent::startTimer(Request& request) {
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

void YrlNetworkAgent::pageAnswered(uint64_t id, unsigned pageNumber, GUPnPServiceProxy* directory,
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
  const bool answered = action &&
                        gupnp_service_proxy_action_get_result(
                            action, &error, "Result", G_TYPE_STRING, &didl, "NumberReturned",
                            G_TYPE_UINT, &returned, "TotalMatches", G_TYPE_UINT, &total, nullptr) &&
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
void YrlNetworkAgent::gaveWayToOthers(uint64_t id, Request& request) {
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
void YrlNetworkAgent::resumeWaiting(void* context) {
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

void YrlNetworkAgent::pageArrived(uint64_t id, Request& request, std::vector<YrlFakeEntry> page,
                                  unsigned objects, guint total) {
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

void YrlNetworkAgent::pageFailed(uint64_t id, Request& request, int code) {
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
void YrlNetworkAgent::finish(uint64_t id, const Request& request, int code) {
  bool gathered = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    gathered = !request.entries.empty();
  }
  deliver(id, gathered ? 0 : code);
}

// Hands the answer over unless the request was cancelled meanwhile.
void YrlNetworkAgent::deliver(uint64_t id, int error) {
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

// The requests of the context issued up to lastId are answered with what
// they gathered, and their pages still queued or in flight are ended: the
// caller keeps no more.
void YrlNetworkAgent::endRequestsOf(void* context, uint64_t lastId) {
  std::vector<std::shared_ptr<Request>> ending;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& request : m_requests)
      if (request.first <= lastId && request.second->context == context)
        ending.push_back(request.second);
  }
  for (const std::shared_ptr<Request>& request : ending) {
    deliver(request->id, 0);
    if (request->pending) g_cancellable_cancel(request->pending);
  }
}

}  // namespace yrlnet

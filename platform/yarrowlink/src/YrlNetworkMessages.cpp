// The messages in flight on the agent's sessions (descriptions GUPnP fetches
// on its own, pages, search capabilities): each is measured as its answer
// arrives and ended at its byte or time limit.
#include "YrlNetworkAgent.h"

namespace yrlnet {

namespace {

guint timeLimitMs(MessageWatch::Kind kind) {
  switch (kind) {
    case MessageWatch::Kind::Description:
      return descriptionTimeLimitMs();
    case MessageWatch::Kind::Capabilities:
      return capabilitiesTimeLimitMs();
    case MessageWatch::Kind::Page:
      break;
  }
  return answerTimeLimitMs();
}

}  // namespace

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
void YrlNetworkAgent::messageQueued(SoupSession* session, SoupMessage* message) {
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  soup_message_headers_replace(headers, "Accept-Encoding", "identity");
  soup_message_headers_replace(headers, "Connection", "close");
  soup_message_add_flags(
      message, SoupMessageFlags(SOUP_MESSAGE_COLLECT_METRICS | SOUP_MESSAGE_NEW_CONNECTION));
  auto* watch = new MessageWatch;
  watch->agent = this;
  watch->message = message;
  watch->session = session;
  watch->kind = m_sending.kind;
  watch->request = m_sending.request;
  watch->server = m_sending.server;
  watch->host = hostOf(soup_message_get_uri(message));
  ++m_hostLoad[{session, watch->host}];
  if (watch->description() && m_admitting) {
    watch->point = m_admittingPoint;
    watch->device = *m_admitting;
  }
  if (m_sending.cancellable) {
    watch->cancellable = G_CANCELLABLE(g_object_ref(m_sending.cancellable));
    soup_message_set_priority(message, SOUP_MESSAGE_PRIORITY_HIGH);
  }
  const guint limitMs = timeLimitMs(watch->kind);
  watch->timeLimitUs = gint64(limitMs) * 1000;
  watch->byteLimit = std::min(answerByteLimit(), kMostReadableAnswerBytes);
  watch->wait = g_timeout_source_new(kMostWaitingTimes * limitMs);
  g_source_set_callback(
      watch->wait,
      [](gpointer data) -> gboolean {
        auto* watch = static_cast<MessageWatch*>(data);  // never connected
        watch->agent->askAgain(*watch);
        watch->end();
        return G_SOURCE_REMOVE;
      },
      watch, nullptr);
  g_source_attach(watch->wait, m_context);
  if (!watch->description()) startMeasuring(*watch);
  m_watches.insert(watch);
  Load& load = m_load[session];
  ++load.messages;
  if (watch->description()) ++load.descriptions;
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
void YrlNetworkAgent::connectionEvent(MessageWatch& watch, GIOStream* stream) {
  if (watch.connected == 0 && !watch.ended && !watch.finished) {
    watch.connected = g_get_monotonic_time();
    clearSource(&watch.wait);
    if (!watch.tick) startMeasuring(watch);
  }
  if (G_IS_SOCKET_CONNECTION(stream))
    g_set_object(&watch.socket, g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream)));
  if (watch.ended && watch.socket && !watch.cancellable) g_socket_close(watch.socket, nullptr);
}

void YrlNetworkAgent::startMeasuring(MessageWatch& watch) {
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
void YrlNetworkAgent::messageGone(MessageWatch* watch) {
  m_watches.erase(watch);
  SoupSession* session = watch->session;
  auto load = m_load.find(session);
  if (load != m_load.end()) {
    --load->second.messages;
    if (watch->description()) --load->second.descriptions;
    if (load->second.messages == 0) m_load.erase(load);
  }
  auto hostLoad = m_hostLoad.find({session, watch->host});
  if (hostLoad != m_hostLoad.end() && --hostLoad->second == 0) m_hostLoad.erase(hostLoad);
  const bool description = watch->description();
  delete watch;
  invoke([this, session, description] {
    if (description) admitWaiting(session);
    askWaitingCapabilities(session);
    releaseQuietRetired();
  });
}

// What the answer has brought so far, or declares, whichever is more.
size_t YrlNetworkAgent::answerBytes(SoupMessage* message) {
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
void YrlNetworkAgent::measure(MessageWatch& watch) {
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

// Messages still in flight when discovery stops are read by nobody.
void YrlNetworkAgent::endMessagesInFlight() {
  const std::vector<MessageWatch*> watches(m_watches.begin(), m_watches.end());
  for (MessageWatch* watch : watches) {
    // Ending one may finish another (a cancelled page) and free its watch.
    if (m_watches.count(watch) && !watch->finished) watch->end();
  }
}

}  // namespace yrlnet

// A media server of the tests' own, made of a plain SSDP responder and a
// plain HTTP server, so that every answer can be bent on purpose: pages that
// lie about their totals or never end, answers and pictures that trickle,
// bodies without an end (pictures, pages, the device description, the
// search capabilities), descriptions that keep their connection open. Runs
// on the thread's Qt event loop; meant for the loopback interface of a
// private network namespace; several may run at once, each a host of its
// own with one device or more.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <zlib.h>

#include <functional>
#include <memory>

// The sanitizers make the same work cost several times the CPU time: the
// bounds of the tests' waits for events are this many times longer there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UPNP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define UPNP_TEST_SANITIZED 1
#endif
#endif
#ifdef UPNP_TEST_SANITIZED
constexpr int kSanitizedWaitFactor = 3;
#else
constexpr int kSanitizedWaitFactor = 1;
#endif

// Runs Qt's loop until done() or timeoutMs. The servers answer on this
// thread: the loop sleeps only until the next event comes (the tick wakes
// it for what other threads change), then handles all that is queued.
inline bool waitForServedEvents(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(10);
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

class MisbehavingMediaServer : public QObject {
 public:
  // When an answer goes out gzip-encoded (with padding that packs to almost
  // nothing, so a client that unpacks it holds far more than it received).
  enum class Gzip { Never, WhenAsked, Always };
  // How an answer that never ends is sent: in chunks, or after a length
  // far beyond what comes before the connection ends.
  enum class Endless { No, Chunked, HugeLength };
  // Whether a description's connection stays open after its answer,
  // whatever the client asked: No closes it; Http11 keeps it, as HTTP/1.1
  // does by default; Http10 keeps it and says "Connection: Keep-Alive", as
  // an HTTP/1.0 server does.
  enum class KeepAlive { No, Http11, Http10 };

  // One device that the server announces and describes.
  struct Device {
    QString name;
    Endless endless = Endless::No;        // how its description never ends
    int trickleMs = 0;                    // each byte of its description this long after the last
    KeepAlive keepAlive = KeepAlive::No;  // of a description sent whole at once
    QByteArray controlUrl = "/control";   // of its content directory (kSilentPath: never answers)
    QByteArray location = {};             // announced instead of its description's URL
    bool answersSearches = true;          // false: it only announces itself
  };
  // A path whose requests are read and never answered.
  static constexpr const char* kSilentPath = "/silent";

  struct BrowseCall {
    QByteArray objectId;
    quint32 start = 0;
    quint32 count = 0;
  };
  struct Page {
    QByteArray didl;  // the DIDL-Lite text, not yet escaped
    quint32 returned = 0;
    quint32 total = 0;
    int trickleMs = 0;  // each byte of the whole answer this long after the last
    Gzip gzip = Gzip::Never;
    qint64 padding = 0;    // spaces after the envelope, in the gzip form only
    bool endless = false;  // chunks of one Result text without end
  };
  using Browser = std::function<Page(const BrowseCall&)>;

  struct Body {
    QByteArray bytes;
    qint64 declaredLength = -1;  // Content-Length sent; -1: the bytes' length
    bool endless = false;        // no Content-Length, 64 KiB blocks until closed
    int trickleMs = 0;           // one piece this long after the last
    int pieceBytes = 1;          // what one piece of a trickle holds
    Gzip gzip = Gzip::Never;
    qint64 padding = 0;  // bytes after the picture, in the gzip form only
  };

  // description: how the device description is sent; capabilities: whether
  // the search capabilities' answer never ends; host: the loopback address
  // its HTTP server listens on (a host of its own for the client).
  explicit MisbehavingMediaServer(const QString& name, Endless description = Endless::No,
                                  bool endlessCapabilities = false)
    : MisbehavingMediaServer(Device{name, description}, endlessCapabilities) {}
  explicit MisbehavingMediaServer(const Device& device, bool endlessCapabilities = false,
                                  const QHostAddress& host = QHostAddress(QHostAddress::LocalHost))
    : m_endlessCapabilities(endlessCapabilities) {
    m_devices << Hosted{device, uuid(), "/description.xml"};
    if (!m_http.listen(host, 0)) {
      m_error = "no HTTP port: " + m_http.errorString();
      return;
    }
    connect(&m_http, &QTcpServer::newConnection, this, [this] { accept(); });
    if (!m_ssdp.bind(QHostAddress::AnyIPv4, 1900,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) ||
        !m_ssdp.joinMulticastGroup(group(), QNetworkInterface::interfaceFromName("lo"))) {
      m_error = "no SSDP socket: " + m_ssdp.errorString();
      return;
    }
    m_ssdp.setMulticastInterface(QNetworkInterface::interfaceFromName("lo"));
    connect(&m_ssdp, &QUdpSocket::readyRead, this, [this] { answerSearches(); });
    connect(&m_alive, &QTimer::timeout, this, [this] { notifyAll("ssdp:alive"); });
    m_alive.start(1000);
    notifyAll("ssdp:alive");
  }
  ~MisbehavingMediaServer() override {
    if (m_error.isEmpty()) notifyAll("ssdp:byebye");
    for (const QPointer<QTcpSocket>& socket : m_sockets) {
      if (socket) socket->abort();
    }
  }

  bool isRunning() const { return m_error.isEmpty(); }
  QString error() const { return m_error; }
  QString name() const { return m_devices.first().device.name; }
  // A further device on this server's host and port, announced from now on;
  // the path of its description.
  QByteArray addDevice(const Device& device) {
    const QByteArray path = "/description" + QByteArray::number(m_devices.size() + 1) + ".xml";
    m_devices << Hosted{device, uuid(), path};
    if (m_error.isEmpty()) notify(m_devices.last(), "ssdp:alive");
    return path;
  }
  // How often every device is announced anew (once a second at first).
  void setAnnounceEveryMs(int ms) { m_alive.start(ms); }
  void setBrowser(Browser browser) { m_browser = std::move(browser); }
  void setFile(const QByteArray& path, const Body& body) { m_files[path] = body; }
  QString url(const QByteArray& path) const {
    return QString("http://%1:%2%3")
        .arg(m_http.serverAddress().toString())
        .arg(m_http.serverPort())
        .arg(QString::fromUtf8(path));
  }
  QList<BrowseCall> browses() const { return m_browses; }
  void clearBrowses() { m_browses.clear(); }
  qint64 bytesSent(const QByteArray& path) const { return m_sent.value(path); }
  // Connections that served path and have ended (closed by either side).
  int closedFor(const QByteArray& path) const { return m_closed.value(path); }
  int requestsFor(const QByteArray& path) const { return m_requests.value(path); }
  // Searches for media servers heard (each search request, also repeats).
  int searchesHeard() const { return m_searchesHeard; }
  // Requests for any device description.
  int descriptionRequests() const {
    int requests = 0;
    for (const Hosted& hosted : m_devices) requests += m_requests.value(hosted.path);
    return requests;
  }
  // The heads of the requests for path, in order.
  QList<QByteArray> heads(const QByteArray& path) const { return m_heads.value(path); }
  static QByteArray header(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
      const int colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
        return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
  }
  int openTransfers() const {
    int open = 0;
    for (const QPointer<QTcpSocket>& socket : m_sockets)
      open += socket && socket->state() == QAbstractSocket::ConnectedState;
    return open;
  }

  // DIDL-Lite texts for browsers.
  static QByteArray didl(const QByteArray& objects) {
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">" +
           objects + "</DIDL-Lite>";
  }
  // date empty: no dc:date; size 0: no size attribute.
  static QByteArray image(const QByteArray& id, const QByteArray& title, const QString& url,
                          const QByteArray& date = QByteArray(), qint64 size = 1234) {
    QByteArray item = "<item id=\"" + id + "\" parentID=\"0\" restricted=\"1\"><dc:title>" + title +
                      "</dc:title><upnp:class>object.item.imageItem.photo</upnp:class>";
    if (!date.isEmpty()) item += "<dc:date>" + date + "</dc:date>";
    item += "<res protocolInfo=\"http-get:*:image/jpeg:*\"";
    if (size > 0) item += " size=\"" + QByteArray::number(size) + "\"";
    return item + ">" + url.toHtmlEscaped().toUtf8() + "</res></item>";
  }
  static QByteArray folder(const QByteArray& id) {
    return "<container id=\"" + id + "\" parentID=\"0\" restricted=\"1\"><dc:title>" + id +
           "</dc:title><upnp:class>object.container.storageFolder</upnp:class></container>";
  }

 private:
  static QHostAddress group() { return QHostAddress(QStringLiteral("239.255.255.250")); }

  struct Hosted {
    Device device;
    QByteArray uuid;
    QByteArray path;  // of its description
  };

  static QByteArray uuid() {
    static int devices = 0;
    const qint64 id = qint64(QCoreApplication::applicationPid()) * 1000 + devices++;
    return "uuid:6d697362-6568-6176-696e-" + QByteArray::number(id).rightJustified(12, '0');
  }

  QByteArray location(const Hosted& hosted) const {
    return hosted.device.location.isEmpty() ? url(hosted.path).toUtf8() : hosted.device.location;
  }

  void notifyAll(const QByteArray& kind) {
    for (const Hosted& hosted : m_devices) notify(hosted, kind);
  }

  void notify(const Hosted& hosted, const QByteArray& kind) {
    const QByteArray message =
        "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
        "CACHE-CONTROL: max-age=1800\r\nLOCATION: " +
        location(hosted) + "\r\nNT: " + type() + "\r\nNTS: " + kind +
        "\r\nSERVER: Linux/6 UPnP/1.0 Tests/1.0\r\nUSN: " + hosted.uuid + "::" + type() +
        "\r\n\r\n";
    m_ssdp.writeDatagram(message, group(), 1900);
  }

  void answerSearches() {
    while (m_ssdp.hasPendingDatagrams()) {
      QByteArray datagram(int(m_ssdp.pendingDatagramSize()), '\0');
      QHostAddress sender;
      quint16 port = 0;
      m_ssdp.readDatagram(datagram.data(), datagram.size(), &sender, &port);
      if (!datagram.startsWith("M-SEARCH")) continue;
      if (!datagram.contains("ssdp:all") && !datagram.contains("MediaServer")) continue;
      ++m_searchesHeard;
      for (const Hosted& hosted : m_devices) {
        if (!hosted.device.answersSearches) continue;
        const QByteArray answer =
            "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
            "LOCATION: " +
            location(hosted) + "\r\nSERVER: Linux/6 UPnP/1.0 Tests/1.0\r\nST: " + type() +
            "\r\nUSN: " + hosted.uuid + "::" + type() + "\r\n\r\n";
        m_ssdp.writeDatagram(answer, sender, port);
      }
    }
  }

  void accept() {
    while (QTcpSocket* socket = m_http.nextPendingConnection()) {
      m_sockets << socket;
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_paths.contains(socket)) ++m_closed[m_paths.take(socket)];
      });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void read(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end);
    const QRegularExpressionMatch length =
        QRegularExpression("(?i)content-length:\\s*(\\d+)").match(QString::fromLatin1(head));
    const int bodyLength = length.hasMatch() ? length.captured(1).toInt() : 0;
    if (buffer.size() < end + 4 + bodyLength) return;
    const QByteArray body = buffer.mid(end + 4, bodyLength);
    m_buffers.remove(socket);
    const QByteArray target = head.split(' ').value(1);
    ++m_requests[target];
    m_heads[target] << head;
    m_paths[socket] = target;
    if (const Hosted* hosted = deviceDescribedAt(target)) {
      describe(socket, *hosted);
    } else if (target == kSilentPath) {
      // The connection stays open, and silent, until the client goes.
    } else if (target == "/control") {
      control(socket, head, body);
    } else if (m_files.contains(target)) {
      serveFile(socket, head, target, m_files.value(target));
    } else {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
    }
  }

  const Hosted* deviceDescribedAt(const QByteArray& path) const {
    for (const Hosted& hosted : m_devices) {
      if (hosted.path == path) return &hosted;
    }
    return nullptr;
  }

  void describe(QTcpSocket* socket, const Hosted& hosted) {
    const Device& device = hosted.device;
    if (device.endless != Endless::No) {
      pourText(socket, hosted.path, "text/xml", descriptionUntilName(hosted), device.endless);
    } else if (device.keepAlive != KeepAlive::No && device.trickleMs == 0) {
      const QByteArray body = description(hosted);
      const QByteArray status = device.keepAlive == KeepAlive::Http10
                                    ? "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\n"
                                    : "HTTP/1.1 200 OK\r\n";
      socket->write(status + "Content-Type: text/xml\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
      m_sent[hosted.path] += body.size();
    } else {
      send(socket, hosted.path, "text/xml", description(hosted), device.trickleMs);
    }
  }

  static QByteArray argument(const QByteArray& body, const char* name) {
    const QString pattern = QString("<%1>([^<]*)</%1>").arg(QLatin1String(name));
    return QRegularExpression(pattern).match(QString::fromUtf8(body)).captured(1).toUtf8();
  }

  void control(QTcpSocket* socket, const QByteArray& head, const QByteArray& body) {
    if (head.contains("#GetSearchCapabilities") && m_endlessCapabilities) {
      pourText(socket, "/control", "text/xml; charset=\"utf-8\"",
               soapUntil("GetSearchCapabilities", "<SearchCaps>"), Endless::Chunked);
      return;
    }
    if (head.contains("#GetSearchCapabilities")) {
      send(socket, "/control", "text/xml; charset=\"utf-8\"",
           soap("GetSearchCapabilities", "<SearchCaps></SearchCaps>"), 0);
      return;
    }
    BrowseCall call;
    call.objectId = argument(body, "ObjectID");
    call.start = argument(body, "StartingIndex").toUInt();
    call.count = argument(body, "RequestedCount").toUInt();
    m_browses << call;
    const Page page = m_browser ? m_browser(call) : Page{didl(""), 0, 0, 0};
    if (page.endless) {
      pourText(socket, "/control", "text/xml; charset=\"utf-8\"", soapUntil("Browse", "<Result>"),
               Endless::Chunked);
      return;
    }
    const QByteArray result = QString::fromUtf8(page.didl).toHtmlEscaped().toUtf8();
    const QByteArray answer = soap(
        "Browse", "<Result>" + result + "</Result><NumberReturned>" +
                      QByteArray::number(page.returned) + "</NumberReturned><TotalMatches>" +
                      QByteArray::number(page.total) + "</TotalMatches><UpdateID>1</UpdateID>");
    if (zipped(page.gzip, head)) {
      sendZipped(socket, "/control", "text/xml; charset=\"utf-8\"", answer, page.padding, ' ');
      return;
    }
    send(socket, "/control", "text/xml; charset=\"utf-8\"", answer, page.trickleMs);
  }

  static bool zipped(Gzip gzip, const QByteArray& head) {
    return gzip == Gzip::Always ||
           (gzip == Gzip::WhenAsked && header(head, "Accept-Encoding").contains("gzip"));
  }

  // bytes and then padding times fill, gzip-encoded piece by piece: the
  // unpacked text is never held here.
  static QByteArray gzip(const QByteArray& bytes, qint64 padding, char fill) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray packed;
    const QByteArray block(1 << 20, fill);
    auto pack = [&](const QByteArray& in, int flush) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
      stream.avail_in = uInt(in.size());
      char out[1 << 16];
      do {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof(out);
        deflate(&stream, flush);
        packed.append(out, int(sizeof(out) - stream.avail_out));
      } while (stream.avail_out == 0);
    };
    pack(bytes, Z_NO_FLUSH);
    for (qint64 left = padding; left > 0; left -= block.size())
      pack(left >= block.size() ? block : block.left(int(left)), Z_NO_FLUSH);
    pack(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return packed;
  }

  void sendZipped(QTcpSocket* socket, const QByteArray& path, const QByteArray& type,
                  const QByteArray& body, qint64 padding, char fill) {
    const QByteArray key = body + QByteArray::number(padding) + fill;
    if (m_zippedKey != key) {
      m_zipped = gzip(body, padding, fill);
      m_zippedKey = key;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                  "\r\nContent-Encoding: gzip\r\nContent-Length: " +
                  QByteArray::number(m_zipped.size()) + "\r\nConnection: close\r\n\r\n" + m_zipped);
    m_sent[path] += m_zipped.size();
    socket->disconnectFromHost();
  }

  static QByteArray soap(const QByteArray& action, const QByteArray& arguments) {
    return soapUntil(action, arguments) + "</u:" + action + "Response></s:Body></s:Envelope>";
  }
  // The envelope up to and with text, open.
  static QByteArray soapUntil(const QByteArray& action, const QByteArray& text) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
           action + "Response xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\">" + text;
  }

  void send(QTcpSocket* socket, const QByteArray& path, const QByteArray& type,
            const QByteArray& body, int trickleMs) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: close\r\n\r\n";
    if (trickleMs > 0) {
      socket->write(head);
      trickle(socket, path, body, trickleMs);
      return;
    }
    socket->write(head + body);
    m_sent[path] += body.size();
    socket->disconnectFromHost();
  }

  void serveFile(QTcpSocket* socket, const QByteArray& request, const QByteArray& path,
                 const Body& body) {
    if (zipped(body.gzip, request)) {
      sendZipped(socket, path, "image/jpeg", body.bytes, body.padding, '\0');
      return;
    }
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n";
    if (!body.endless) {
      const qint64 length = body.declaredLength >= 0 ? body.declaredLength : body.bytes.size();
      head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    socket->write(head + "\r\n");
    if (body.endless) {
      pour(socket, path);
    } else if (body.trickleMs > 0) {
      trickle(socket, path, body.bytes, body.trickleMs, body.pieceBytes);
    } else {
      socket->write(body.bytes);
      m_sent[path] += body.bytes.size();
      socket->disconnectFromHost();
    }
  }

  // One piece at a time until all are out or the client goes.
  void trickle(QTcpSocket* socket, const QByteArray& path, const QByteArray& bytes, int ms,
               int pieceBytes = 1) {
    auto* timer = new QTimer(socket);
    auto next = std::make_shared<int>(0);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [=] {
      if (!guard || guard->state() != QAbstractSocket::ConnectedState) return timer->stop();
      if (*next >= bytes.size()) {
        timer->stop();
        guard->disconnectFromHost();
        return;
      }
      const QByteArray piece = bytes.mid(*next, pieceBytes);
      *next += piece.size();
      guard->write(piece);
      m_sent[path] += piece.size();
    });
    timer->start(ms);
  }

  // 64 KiB blocks for as long as the client reads them, each framed as a
  // chunk when chunked.
  void pour(QTcpSocket* socket, const QByteArray& path, bool chunked = false) {
    const QByteArray block(64 * 1024, 'x');
    const QByteArray framed = chunked ? chunk(block) : block;
    auto refill = [=] {
      while (socket->state() == QAbstractSocket::ConnectedState &&
             socket->bytesToWrite() < 4 * framed.size()) {
        socket->write(framed);
        m_sent[path] += framed.size();
      }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
  }

  static QByteArray chunk(const QByteArray& bytes) {
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
  }

  // prefix, then one text without end: in chunks, or after a length of 2 GB.
  void pourText(QTcpSocket* socket, const QByteArray& path, const QByteArray& type,
                const QByteArray& prefix, Endless endless) {
    const bool chunked = endless == Endless::Chunked;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
    head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                    : QByteArray("Content-Length: 2000000000\r\n");
    socket->write(head + "\r\n" + (chunked ? chunk(prefix) : prefix));
    m_sent[path] += prefix.size();
    pour(socket, path, chunked);
  }

  // The description up to the open friendly name.
  static QByteArray descriptionUntilName(const Hosted& hosted) {
    return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
           "<deviceType>" +
           type() + "</deviceType><UDN>" + hosted.uuid + "</UDN><friendlyName>";
  }

  static QByteArray description(const Hosted& hosted) {
    return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
           "<deviceType>" +
           type() + "</deviceType><friendlyName>" + hosted.device.name.toHtmlEscaped().toUtf8() +
           "</friendlyName><manufacturer>Tests</manufacturer><modelName>Misbehaving</modelName>"
           "<UDN>" +
           hosted.uuid +
           "</UDN><serviceList><service>"
           "<serviceType>urn:schemas-upnp-org:service:ContentDirectory:1</serviceType>"
           "<serviceId>urn:upnp-org:serviceId:ContentDirectory</serviceId>"
           "<SCPDURL>/cds.xml</SCPDURL><controlURL>" +
           hosted.device.controlUrl +
           "</controlURL>"
           "<eventSubURL>/event</eventSubURL></service></serviceList></device></root>";
  }

  static QByteArray type() {
    return QByteArrayLiteral("urn:schemas-upnp-org:device:MediaServer:1");
  }

  QList<Hosted> m_devices;  // the first is the server's own
  bool m_endlessCapabilities = false;
  QString m_error;
  int m_searchesHeard = 0;
  QTcpServer m_http;
  QUdpSocket m_ssdp;
  QTimer m_alive;
  Browser m_browser;
  QMap<QByteArray, Body> m_files;
  QMap<QTcpSocket*, QByteArray> m_buffers;
  QList<QPointer<QTcpSocket>> m_sockets;
  QList<BrowseCall> m_browses;
  QMap<QByteArray, qint64> m_sent;
  QMap<QTcpSocket*, QByteArray> m_paths;  // what each open connection serves
  QMap<QByteArray, int> m_closed;
  QMap<QByteArray, int> m_requests;
  QMap<QByteArray, QList<QByteArray>> m_heads;
  QByteArray m_zippedKey;  // what m_zipped was packed from
  QByteArray m_zipped;
};

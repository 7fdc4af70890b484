// A tiny HTTP/1.1 server on 127.0.0.1 for download tests: answers routes
// set by the test, records every request head, can hold answers back.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// Lives on the thread that created it: sockets are accepted and read only while that thread's
// event loop runs.
class LoopbackHttpServer : public QObject {
 public:
  // A route with no settings answers 200 with an empty body; hold keeps the connection open
  // without answering.
  struct Route {
    int status = 200;
    QByteArray body;
    bool hold = false;  // never answer
  };

  // Port 0 lets the system choose a free port, which port() reads back.
  LoopbackHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
  }

  quint16 port() const { return m_server.serverPort(); }
  QString url(const QString& target) const {
    return QString("http://127.0.0.1:%1%2").arg(port()).arg(target);
  }
  // target: path and query as sent in the request line.
  void setRoute(const QByteArray& target, const Route& route) { m_routes[target] = route; }
  // Every head is kept in arrival order, including held and unknown targets.
  QList<QByteArray> heads() const { return m_heads; }
  int heldCount() const { return m_held.size(); }

 private:
  // Drains every pending connection. Each socket deletes itself once the client disconnects.
  void accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  // Collects bytes per socket until the blank line that ends the head. Any body is ignored, and
  // the buffer is dropped so that later bytes start a new head. For "GET /a?x=1 HTTP/1.1" the
  // target is "/a?x=1"; a target with no route gets 404.
  void read(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end);
    m_buffers.remove(socket);
    m_heads << head;
    const QByteArray target = head.split(' ').value(1);
    const Route route = m_routes.value(target, Route{404, "<html>missing</html>", false});
    if (route.hold) {
      m_held << socket;
      return;
    }
    // The reason phrase is always "X". "Connection: close" and the disconnect after it end each
    // exchange after one answer.
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
    answer += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n" + route.body;
    socket->write(answer);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  QMap<QByteArray, Route> m_routes;
  QMap<QTcpSocket*, QByteArray> m_buffers;
  QList<QByteArray> m_heads;
  // QPointer turns to null once a held socket is deleted, but the entry stays in the list and is
  // still counted by heldCount().
  QList<QPointer<QTcpSocket>> m_held;
};

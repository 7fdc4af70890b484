// Fixtures shared by the UPnP tests: scripted entries and an event sink.
#pragma once

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "BrowseEvent.h"
#include "ServerEvent.h"
#include "UPnPFileEvent.h"
#include "YarrowlinkFake.h"

// A small JPEG picture, as a server hands out.
inline QByteArray jpegBytes() {
  QImage image(256, 192, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

inline YrlFakeEntry folderEntry(const std::string& id) {
  YrlFakeEntry entry;
  entry.objectId = id;
  entry.title = id;
  entry.container = true;
  return entry;
}

inline YrlFakeEntry mediaEntry(const std::string& id, const std::string& title, int mediaClass,
                               const std::string& url, int width = 0, int height = 0) {
  YrlFakeEntry entry;
  entry.objectId = id;
  entry.title = title;
  entry.mediaClass = mediaClass;
  YrlFakeResource resource;
  resource.url = url;
  resource.width = width;
  resource.height = height;
  resource.size = 1000;
  entry.resources.push_back(resource);
  return entry;
}

inline YrlFakeEntry imageEntry(const std::string& id, const std::string& title) {
  return mediaEntry(id, title, YRL_CLASS_IMAGE, "http://127.0.0.1:9/" + id + ".jpg");
}

// Records what the controller posts, in arrival order.
class EventSink : public QObject {
 public:
  struct Server {
    void* handle;
    QString name;
    int added;
  };
  QList<int> chunkSizes;
  QList<UPnPFileInfo> files;
  QList<Server> servers;
  QList<int> order;  // event types in arrival order
  int browseEvents = 0;

 protected:
  void customEvent(QEvent* event) override {
    order << int(event->type());
    if (event->type() == UPnPFileEvent::kType) {
      auto* files_ = static_cast<UPnPFileEvent*>(event);
      chunkSizes << files_->m_files.size();
      for (const UPnPFileInfo* info : files_->m_files) files << *info;
    } else if (event->type() == ServerEvent::kType) {
      auto* server = static_cast<ServerEvent*>(event);
      servers << Server{server->m_device ? server->m_device->serverHandle : nullptr,
                        server->m_device ? QString::fromUtf8(server->m_device->name) : QString(),
                        server->m_added};
    } else if (event->type() == BrowseEvent::kType) {
      ++browseEvents;
    }
  }
};

// Lets the fake answer everything queued, then delivers the posted events.
inline bool settle(YrlFakeAgent& agent) {
  const bool idle = agent.waitIdle();
  QCoreApplication::sendPostedEvents();
  return idle;
}

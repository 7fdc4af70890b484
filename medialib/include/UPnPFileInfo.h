// One media item found while browsing a UPnP server; a plain copyable value.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class UPnPFileInfo {
 public:
  UPnPFileInfo() = default;
  UPnPFileInfo(const UPnPFileInfo&) = default;
  UPnPFileInfo& operator=(const UPnPFileInfo&) = default;
  UPnPFileInfo(UPnPFileInfo&&) = default;
  UPnPFileInfo& operator=(UPnPFileInfo&&) = default;

  QString id;  // the server's object id (cut after "}." when it has "{")
  QString title;
  QString url;  // the chosen resource's URL
  QString protocolInfo;
  QString localPath;             // the downloaded copy, empty until then
  bool done = false;             // the downloader has handled the item
  void* serverHandle = nullptr;  // the agent's handle of the server
  int mediaClass = 0;            // 1 video, 2 audio, 3 image
  QDateTime date;
  qint64 size = 0;
  QString where;
  int rating = 3;
  QString tags;
  QString artist;
  QStringList genres;
  QStringList albums;
  int width = 0;
  int height = 0;
  int duration = 0;  // seconds
  int aspectRatioX = 0;
  int aspectRatioY = 0;
  QString format;  // the URL's extension without dot (videos)
};

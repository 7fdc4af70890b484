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

  // The small fields come last, together: no padding between them, so a
  // record fills 144 bytes instead of 160 (a browsed list reads and writes
  // one per item).
  QString id;  // the server's object id (cut after "}." when it has "{")
  QString title;
  QString url;  // the chosen resource's URL
  QString protocolInfo;
  QString localPath;             // the downloaded copy, empty until then
  void* serverHandle = nullptr;  // the agent's handle of the server
  QDateTime date;
  qint64 size = 0;
  QString where;
  QString tags;
  QString artist;
  QStringList genres;
  QStringList albums;
  QString format;      // the URL's extension without dot (videos)
  int mediaClass = 0;  // 1 video, 2 audio, 3 image
  int rating = 3;
  int width = 0;
  int height = 0;
  int duration = 0;  // seconds
  int aspectRatioX = 0;
  int aspectRatioY = 0;
  bool done = false;  // the downloader has handled the item
};

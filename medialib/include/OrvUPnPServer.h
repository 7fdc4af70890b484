// One media server: its record, an always empty tag list and a pixmap that
// nothing in the library sets.
#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QStringList>

#include "DBUPnPServerInfo.h"

class OrvUPnPServer {
 public:
  OrvUPnPServer();
  OrvUPnPServer(const OrvUPnPServer& other);
  OrvUPnPServer& operator=(const OrvUPnPServer& other);
  virtual ~OrvUPnPServer();

  QPixmap getPixmapSmall();
  QStringList getPhotoFileTagList();
  void saveMemory();

  DBUPnPServerInfo m_serverInfo;
  QStringList m_tagList;
  QPixmap m_pixmap;
};

Q_DECLARE_METATYPE(OrvUPnPServer*)

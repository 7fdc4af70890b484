/*
 * Holds one media server's info and a small pixmap. Copies are memberwise, and after saveMemory
 * getPixmapSmall returns a null pixmap.
 */
#include "OrvUPnPServer.h"

OrvUPnPServer::OrvUPnPServer() = default;

OrvUPnPServer::OrvUPnPServer(const OrvUPnPServer& other) = default;

OrvUPnPServer& OrvUPnPServer::operator=(const OrvUPnPServer& other) = default;

OrvUPnPServer::~OrvUPnPServer() = default;

QPixmap OrvUPnPServer::getPixmapSmall() { return m_pixmap; }

QStringList OrvUPnPServer::getPhotoFileTagList() { return QStringList(); }

void OrvUPnPServer::saveMemory() { m_pixmap = QPixmap(); }

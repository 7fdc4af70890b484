/*
 * Keeps the list of media servers reported by the controller. Its ServerEvents reach customEvent,
 * and _MediaServerChanged adds, updates or removes entries by server handle. The list owns its
 * heap copies, and m_mutex guards it. lockBuffer and unlockBuffer let a caller hold that mutex
 * around copyBuffer. Server notification is switched on at construction and off at destruction.
 */
#include "OrvUPnPServers.h"

#include <QMutexLocker>

#include "CUPnPControler.h"
#include "ServerEvent.h"

OrvUPnPServers::OrvUPnPServers(QObject* parent)
  : QObject(parent), m_controler(new CUPnPControler(this, MEDIA_ITEM_IMAGE)) {
  qRegisterMetaType<OrvUPnPServer*>("OrvUPnPServer*");
  CUPnPControler::EnableServerNotify(true);
}

OrvUPnPServers::~OrvUPnPServers() {
  CUPnPControler::EnableServerNotify(false);
  delete m_controler;
  clearPhotoFiles();
}

void OrvUPnPServers::LoadServerList() {
  if (m_controler) m_controler->Initialize();
}

void OrvUPnPServers::customEvent(QEvent* event) {
  if (event->type() != ServerEvent::kType) return;
  auto* server = static_cast<ServerEvent*>(event);
  _MediaServerChanged(server->m_device, server->m_added);
}

void OrvUPnPServers::_MediaServerChanged(UPnPDeviceInfo* device, int added) {
  if (!device) return;
  // The local server is copied into a heap object by addPhotoFile, or copied over the stored one
  // by updatePhotoFile.
  if (added) {
    OrvUPnPServer server;
    server.m_serverInfo.serverHandle = device->serverHandle;
    server.m_serverInfo.name = QString::fromUtf8(device->name);
    // The agent reports its known servers again when the list is loaded
    // again: each server is listed once.
    if (getServerByHandle(device->serverHandle))
      updatePhotoFile(&server);
    else
      addPhotoFile(&server);
    return;
  }
  // Loops until no entry has this handle, so duplicates go too. Each entry is unlinked first, then
  // freed here.
  while (OrvUPnPServer* gone = getServerByHandle(device->serverHandle)) {
    deletePhotoFile(gone);
    delete gone;
  }
}

int OrvUPnPServers::photoFilesCount() {
  QMutexLocker lock(&m_mutex);
  return m_servers.size();
}

OrvUPnPServer* OrvUPnPServers::getPhotoFile(int index) {
  QMutexLocker lock(&m_mutex);
  return index >= 0 && index < m_servers.size() ? m_servers.at(index) : nullptr;
}

OrvUPnPServer* OrvUPnPServers::getServerByHandle(void* handle) {
  QMutexLocker lock(&m_mutex);
  for (OrvUPnPServer* server : m_servers) {
    if (server->m_serverInfo.serverHandle == handle) return server;
  }
  return nullptr;
}

// _addPhotoFile takes no lock of its own, so it relies on the one held here.
bool OrvUPnPServers::addPhotoFile(OrvUPnPServer* server) {
  QMutexLocker lock(&m_mutex);
  auto* stored = new OrvUPnPServer(*server);
  const int index = _addPhotoFile(stored);
  emit photoFileAdded(index, stored);
  return true;
}

// When no entry matches, the index is -1, and getPhotoFile then emits null.
bool OrvUPnPServers::updatePhotoFile(OrvUPnPServer* server) {
  const int index = _updatePhotoFile(server);
  emit photoFileUpdated(index, getPhotoFile(index));
  return true;
}

bool OrvUPnPServers::deletePhotoFile(OrvUPnPServer* server) {
  _deletePhotoFile(server);
  emit photoFileDeleted(server);
  return true;
}

void OrvUPnPServers::lockBuffer() { m_mutex.lock(); }

void OrvUPnPServers::unlockBuffer() { m_mutex.unlock(); }

// Takes no lock, so a caller holding lockBuffer gets a consistent copy.
void OrvUPnPServers::copyBuffer(QVector<OrvUPnPServer*>& buffer) { buffer = m_servers.toVector(); }

void OrvUPnPServers::copyBuffer(QList<OrvUPnPServer*>& buffer) { buffer = m_servers; }

QStringList OrvUPnPServers::getAllPhotoFilesTagList() { return QStringList(); }

void OrvUPnPServers::clearPhotoFiles() {
  QMutexLocker lock(&m_mutex);
  qDeleteAll(m_servers);
  m_servers.clear();
}

int OrvUPnPServers::_addPhotoFile(OrvUPnPServer* server) {
  m_servers.append(server);
  return m_servers.size() - 1;
}

int OrvUPnPServers::_updatePhotoFile(OrvUPnPServer* server) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_servers.size(); ++i) {
    if (m_servers.at(i)->m_serverInfo.serverHandle == server->m_serverInfo.serverHandle) {
      *m_servers[i] = *server;
      return i;
    }
  }
  return -1;
}

// Removes only the first match and does not free it: freeing is left to the caller.
int OrvUPnPServers::_deletePhotoFile(OrvUPnPServer* server) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_servers.size(); ++i) {
    if (m_servers.at(i)->m_serverInfo.serverHandle == server->m_serverInfo.serverHandle) {
      m_servers.removeAt(i);
      return i;
    }
  }
  return -1;
}

// The media servers that the client agent finds, in arrival order. Owns the
// controller that starts the agent; server notifications are on while the
// list exists. Changes happen on the list's thread only.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "OrvUPnPServer.h"
#include "Yarrowlink.h"

class CUPnPControler;

class OrvUPnPServers : public QObject {
  Q_OBJECT

 public:
  explicit OrvUPnPServers(QObject* parent = nullptr);
  ~OrvUPnPServers() override;

  // Starts the agent; servers then arrive as events.
  void LoadServerList();

  int photoFilesCount();
  OrvUPnPServer* getPhotoFile(int index);
  OrvUPnPServer* getServerByHandle(void* handle);

  bool addPhotoFile(OrvUPnPServer* server);
  bool updatePhotoFile(OrvUPnPServer* server);
  bool deletePhotoFile(OrvUPnPServer* server);

  void lockBuffer();
  void unlockBuffer();
  // The caller holds lockBuffer().
  void copyBuffer(QVector<OrvUPnPServer*>& buffer);
  void copyBuffer(QList<OrvUPnPServer*>& buffer);
  QStringList getAllPhotoFilesTagList();

 signals:
  void photoFileAdded(int index, OrvUPnPServer* server);
  void photoFileUpdated(int index, OrvUPnPServer* server);
  void photoFileDeleted(OrvUPnPServer* server);

 protected:
  void customEvent(QEvent* event) override;

 private:
  void _MediaServerChanged(UPnPDeviceInfo* device, int added);
  void clearPhotoFiles();
  int _addPhotoFile(OrvUPnPServer* server);
  int _updatePhotoFile(OrvUPnPServer* server);
  int _deletePhotoFile(OrvUPnPServer* server);

  QList<OrvUPnPServer*> m_servers;  // owned; guarded by m_mutex
  QMutex m_mutex;
  CUPnPControler* m_controler;
};

// A small UPnP media server on the loopback interface for end-to-end tests:
// a GUPnP root device whose ContentDirectory answers Browse from folders
// that the test fills. Runs on the thread's default GLib main context,
// which Qt's event loop iterates (helpers below iterate it as well).
#pragma once

// GLib names a struct member "signals", which Qt defines as a keyword.
#ifdef signals
#undef signals
#include <libgupnp/gupnp.h>
#define signals Q_SIGNALS
#else
#include <libgupnp/gupnp.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class LoopbackMediaServer {
 public:
  struct Entry {
    QString id;
    QString title;
    bool container = false;
    QString upnpClass;  // for items
    QString url;        // for items
    QString resolution;
  };

  // folder: where the description documents are written.
  LoopbackMediaServer(const QString& folder, const QString& name) {
    writeDocuments(folder, name);
    // The HTTP server takes a free port on one loopback address and then
    // the same port on the other, where it may be the local end of a
    // client's connection to an earlier server of the test ("Address
    // already in use"); a new try takes another port.
    for (int attempt = 0; attempt < 5 && !m_root; ++attempt) start(folder);
    if (!m_root) return;
    GUPnPServiceInfo* service = gupnp_device_info_get_service(
        GUPNP_DEVICE_INFO(m_root), "urn:schemas-upnp-org:service:ContentDirectory");
    m_service = GUPNP_SERVICE(service);
    g_signal_connect(m_service, "action-invoked::Browse", G_CALLBACK(&onBrowse), this);
    g_signal_connect(m_service, "action-invoked::Search", G_CALLBACK(&onSearch), this);
    g_signal_connect(m_service, "action-invoked::GetSearchCapabilities", G_CALLBACK(&onSearchCaps),
                     this);
    announce();
  }

  ~LoopbackMediaServer() {
    for (GUPnPServiceAction* action : m_held)
      gupnp_service_action_return_error(action, 501, "Server stopped");
    if (m_root) gupnp_root_device_set_available(m_root, FALSE);
    g_clear_object(&m_service);
    g_clear_object(&m_root);
    g_clear_object(&m_context);
  }

  bool isRunning() const { return m_root != nullptr; }
  QString error() const { return m_error; }
  void setFolder(const QString& id, const QList<Entry>& children) { m_folders[id] = children; }
  int browseCount() const { return m_browses; }
  int searchCount() const { return m_searches; }
  // "upnp:class" lets clients search by class; empty: browsing only.
  void setSearchCapabilities(const QByteArray& caps) { m_searchCaps = caps; }
  // The page of this folder that starts at this index is received but never
  // answered, as by a server that stalls.
  void holdPage(const QString& folder, unsigned start) {
    m_holdFolder = folder;
    m_holdStart = start;
  }
  int heldPages() const { return m_held.size(); }
  // Says goodbye on the network while its connections stay open.
  void leave() { gupnp_root_device_set_available(m_root, FALSE); }

  // Runs Qt's and GLib's loops until done() or the time-out.
  // Generous: the first video library load of a process (seconds on a busy
  // machine) holds the dynamic loader that the agent needs for its threads.
  static bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    // The loop sleeps only until the next event comes (the tick wakes it
    // for what other threads change), then handles all that is queued.
    QTimer tick;
    tick.start(10);
    while (!done()) {
      if (timer.elapsed() > timeoutMs) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
    return true;
  }

 private:
  void start(const QString& folder) {
    GError* error = nullptr;
    g_clear_object(&m_context);
    m_context = gupnp_context_new_full("lo", nullptr, 0, GSSDP_UDA_VERSION_1_0, &error);
    if (!m_context) {
      m_error = QString::fromUtf8(error ? error->message : "no context");
      g_clear_error(&error);
      return;
    }
    m_root =
        gupnp_root_device_new(m_context, "description.xml", folder.toUtf8().constData(), &error);
    if (!m_root) {
      m_error = QString::fromUtf8(error ? error->message : "no root device");
      g_clear_error(&error);
    }
  }

  // On start, the device first says goodbye for each of its resources (to
  // clear stale caches) and then announces them, one message after another.
  // A client that finds the device through a search answer before the last
  // goodbye is out sees it leave again (and its browse fail). The messages
  // are sent here, before any client can look.
  void announce() {
    GSSDPResourceGroup* group = gupnp_root_device_get_ssdp_resource_group(m_root);
    gssdp_resource_group_set_message_delay(group, 0);
    gupnp_root_device_set_available(m_root, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  static void onSearchCaps(GUPnPService*, GUPnPServiceAction* action, gpointer data) {
    auto* self = static_cast<LoopbackMediaServer*>(data);
    gupnp_service_action_set(action, "SearchCaps", G_TYPE_STRING, self->m_searchCaps.constData(),
                             nullptr);
    gupnp_service_action_return_success(action);
  }

  static void onBrowse(GUPnPService*, GUPnPServiceAction* action, gpointer data) {
    auto* self = static_cast<LoopbackMediaServer*>(data);
    ++self->m_browses;
    char* id = nullptr;
    guint start = 0;
    guint requested = 0;
    gupnp_service_action_get(action, "ObjectID", G_TYPE_STRING, &id, "StartingIndex", G_TYPE_UINT,
                             &start, "RequestedCount", G_TYPE_UINT, &requested, nullptr);
    const QString folder = QString::fromUtf8(id);
    g_free(id);
    if (folder == self->m_holdFolder && start == self->m_holdStart) {
      self->m_held << action;
      return;
    }
    if (!self->m_folders.contains(folder)) {
      gupnp_service_action_return_error(action, 701, "No such object");
      return;
    }
    const QList<Entry> all = self->m_folders.value(folder);
    const QList<Entry> page = all.mid(int(start), requested ? int(requested) : -1);
    const QByteArray didl = didlOf(folder, page).toUtf8();
    gupnp_service_action_set(action, "Result", G_TYPE_STRING, didl.constData(), "NumberReturned",
                             G_TYPE_UINT, guint(page.size()), "TotalMatches", G_TYPE_UINT,
                             guint(all.size()), "UpdateID", G_TYPE_UINT, 1u, nullptr);
    gupnp_service_action_return_success(action);
  }

  // Every item below the container whose class starts with the class named
  // in the criteria (upnp:class derivedfrom "...").
  static void onSearch(GUPnPService*, GUPnPServiceAction* action, gpointer data) {
    auto* self = static_cast<LoopbackMediaServer*>(data);
    ++self->m_searches;
    char* id = nullptr;
    char* criteria = nullptr;
    guint start = 0;
    guint requested = 0;
    gupnp_service_action_get(action, "ContainerID", G_TYPE_STRING, &id, "SearchCriteria",
                             G_TYPE_STRING, &criteria, "StartingIndex", G_TYPE_UINT, &start,
                             "RequestedCount", G_TYPE_UINT, &requested, nullptr);
    const QString container = QString::fromUtf8(id);
    const QString wanted = QString::fromUtf8(criteria).section('"', 1, 1);
    g_free(id);
    g_free(criteria);
    QList<Entry> all;
    self->collect(container, wanted, &all);
    const QList<Entry> page = all.mid(int(start), requested ? int(requested) : -1);
    const QByteArray didl = didlOf(container, page).toUtf8();
    gupnp_service_action_set(action, "Result", G_TYPE_STRING, didl.constData(), "NumberReturned",
                             G_TYPE_UINT, guint(page.size()), "TotalMatches", G_TYPE_UINT,
                             guint(all.size()), "UpdateID", G_TYPE_UINT, 1u, nullptr);
    gupnp_service_action_return_success(action);
  }

  void collect(const QString& folder, const QString& upnpClass, QList<Entry>* found) const {
    for (const Entry& e : m_folders.value(folder)) {
      if (e.container)
        collect(e.id, upnpClass, found);
      else if (e.upnpClass.startsWith(upnpClass))
        found->append(e);
    }
  }

  static QString didlOf(const QString& parent, const QList<Entry>& entries) {
    QString didl =
        "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">";
    for (const Entry& e : entries) {
      if (e.container) {
        didl += QString(
                    "<container id=\"%1\" parentID=\"%2\" restricted=\"1\"><dc:title>%3"
                    "</dc:title><upnp:class>object.container.storageFolder</upnp:class>"
                    "</container>")
                    .arg(e.id, parent, e.title.toHtmlEscaped());
      } else {
        didl += QString(
                    "<item id=\"%1\" parentID=\"%2\" restricted=\"1\"><dc:title>%3</dc:title>"
                    "<upnp:class>%4</upnp:class><dc:date>2024-05-06</dc:date>"
                    "<res protocolInfo=\"http-get:*:image/jpeg:*\" size=\"1234\" "
                    "resolution=\"%5\">%6</res></item>")
                    .arg(e.id, parent, e.title.toHtmlEscaped(), e.upnpClass, e.resolution,
                         e.url.toHtmlEscaped());
      }
    }
    return didl + "</DIDL-Lite>";
  }

  // Each server of a test run has its own device id.
  static int& serial() {
    static int count = 0;
    return count;
  }

  static void writeDocuments(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    QFile description(folder + "/description.xml");
    description.open(QIODevice::WriteOnly);
    description.write(
        QString("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                "<deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>"
                "<friendlyName>%1</friendlyName><manufacturer>Tests</manufacturer>"
                "<modelName>Loopback</modelName><UDN>uuid:5e1f0a3c-%3-4000-8000-%2</UDN>"
                "<serviceList><service>"
                "<serviceType>urn:schemas-upnp-org:service:ContentDirectory:1</serviceType>"
                "<serviceId>urn:upnp-org:serviceId:ContentDirectory</serviceId>"
                "<SCPDURL>/ContentDirectory.xml</SCPDURL>"
                "<controlURL>/ContentDirectory/control</controlURL>"
                "<eventSubURL>/ContentDirectory/event</eventSubURL>"
                "</service></serviceList></device></root>")
            .arg(name.toHtmlEscaped())
            .arg(QCoreApplication::applicationPid(), 12, 10, QChar('0'))
            .arg(++serial(), 4, 10, QChar('0'))
            .toUtf8());
    QFile scpd(folder + "/ContentDirectory.xml");
    scpd.open(QIODevice::WriteOnly);
    scpd.write(
        "<?xml version=\"1.0\"?><scpd xmlns=\"urn:schemas-upnp-org:service-1-0\">"
        "<specVersion><major>1</major><minor>0</minor></specVersion><actionList>"
        "<action><name>GetSearchCapabilities</name><argumentList>"
        "<argument><name>SearchCaps</name><direction>out</direction>"
        "<relatedStateVariable>SearchCapabilities</relatedStateVariable></argument>"
        "</argumentList></action>"
        "<action><name>Browse</name><argumentList>"
        "<argument><name>ObjectID</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_ObjectID</relatedStateVariable></argument>"
        "<argument><name>BrowseFlag</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_BrowseFlag</relatedStateVariable></argument>"
        "<argument><name>Filter</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Filter</relatedStateVariable></argument>"
        "<argument><name>StartingIndex</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Index</relatedStateVariable></argument>"
        "<argument><name>RequestedCount</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>SortCriteria</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_SortCriteria</relatedStateVariable></argument>"
        "<argument><name>Result</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Result</relatedStateVariable></argument>"
        "<argument><name>NumberReturned</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>TotalMatches</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>UpdateID</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_UpdateID</relatedStateVariable></argument>"
        "</argumentList></action>"
        "<action><name>Search</name><argumentList>"
        "<argument><name>ContainerID</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_ObjectID</relatedStateVariable></argument>"
        "<argument><name>SearchCriteria</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_SearchCriteria</relatedStateVariable></argument>"
        "<argument><name>Filter</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Filter</relatedStateVariable></argument>"
        "<argument><name>StartingIndex</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Index</relatedStateVariable></argument>"
        "<argument><name>RequestedCount</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>SortCriteria</name><direction>in</direction>"
        "<relatedStateVariable>A_ARG_TYPE_SortCriteria</relatedStateVariable></argument>"
        "<argument><name>Result</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Result</relatedStateVariable></argument>"
        "<argument><name>NumberReturned</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>TotalMatches</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_Count</relatedStateVariable></argument>"
        "<argument><name>UpdateID</name><direction>out</direction>"
        "<relatedStateVariable>A_ARG_TYPE_UpdateID</relatedStateVariable></argument>"
        "</argumentList></action></actionList><serviceStateTable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_SearchCriteria</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>SearchCapabilities</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_ObjectID</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_BrowseFlag</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_Filter</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_Index</name>"
        "<dataType>ui4</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_Count</name>"
        "<dataType>ui4</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_SortCriteria</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_Result</name>"
        "<dataType>string</dataType></stateVariable>"
        "<stateVariable sendEvents=\"no\"><name>A_ARG_TYPE_UpdateID</name>"
        "<dataType>ui4</dataType></stateVariable>"
        "</serviceStateTable></scpd>");
  }

  GUPnPContext* m_context = nullptr;
  GUPnPRootDevice* m_root = nullptr;
  GUPnPService* m_service = nullptr;
  QMap<QString, QList<Entry>> m_folders;
  QString m_error;
  int m_browses = 0;
  int m_searches = 0;
  QByteArray m_searchCaps;
  QString m_holdFolder;
  unsigned m_holdStart = 0;
  QList<GUPnPServiceAction*> m_held;
};

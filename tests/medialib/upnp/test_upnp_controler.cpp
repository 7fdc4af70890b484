// The controller over the client agent: events, chunks, recursion, counts,
// resource choice, filters, and destruction while answers are under way.
#include <QtTest>

#include <cstring>
#include <memory>

#include "CUPnPControler.h"
#include "UPnPTestSupport.h"

class TestUPnPControler : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_agent.reset(new YrlFakeAgent); }
  void cleanup() { m_agent.reset(); }

  void answerOfManyItemsComesInChunksOf5000() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    std::vector<YrlFakeEntry> items;
    for (int i = 0; i < 12001; ++i) items.push_back(imageEntry("i" + std::to_string(i), "t"));
    m_agent->setFolder(server, "0", items);
    QCOMPARE(controler.BrowseContent(server, const_cast<char*>("0")), int(YRL_OK));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.chunkSizes, (QList<int>{5000, 5000, 2001}));
    QCOMPARE(sink.browseEvents, 1);
    QCOMPARE(sink.order.last(), int(BrowseEvent::kType));
  }

  void foldersAreBrowsedAndOneBrowseEventFollowsTheLastAnswer() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {folderEntry("A"), imageEntry("a", "a"), folderEntry("B")});
    m_agent->setFolder(server, "A", {imageEntry("b", "b")});
    m_agent->setFolder(server, "B", {imageEntry("c", "c"), imageEntry("d", "d")});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(int(m_agent->requests().size()), 3);
    QCOMPARE(sink.files.size(), 4);
    QCOMPARE(sink.browseEvents, 1);
    QCOMPARE(sink.order.last(), int(BrowseEvent::kType));
    QCOMPARE(CUPnPControler::issuedBrowses(), 3);
    QCOMPARE(CUPnPControler::answeredBrowses(), 3);
  }

  // Regression: the request was counted after the agent returned, so an
  // answer arriving first balanced the counts early (and a failure never).
  void issuedBrowseCountedBeforeIssue() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a"), folderEntry("A")});
    m_agent->setFolder(server, "A", {imageEntry("b", "b")});
    m_agent->setAnswerBeforeReturn(true);
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.files.size(), 2);
    QCOMPARE(sink.browseEvents, 1);
    QCOMPARE(sink.order.last(), int(BrowseEvent::kType));
  }

  void refusedBrowseIsUncountedAndFinishes() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setIssueResult(YRL_E_FAIL);
    QCOMPARE(controler.BrowseContent(server, const_cast<char*>("0")), int(YRL_E_FAIL));
    QVERIFY(settle(*m_agent));
    QCOMPARE(CUPnPControler::issuedBrowses(), 0);
    QCOMPARE(sink.browseEvents, 1);
  }

  void answerWithErrorCountsButPostsNoItems() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a"), folderEntry("A")});
    m_agent->setFolderError(server, "A", 720);
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.chunkSizes, QList<int>{1});
    QCOMPARE(CUPnPControler::answeredBrowses(), 2);
    QCOMPARE(sink.browseEvents, 1);
  }

  void criteriaFollowKindAndCapabilities_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("capabilities");
    QTest::addColumn<QString>("criteria");  // null: none sent
    QTest::newRow("video") << 1 << 1 << "upnp:class derivedfrom \"object.item.videoItem\"";
    QTest::newRow("music") << 2 << 1 << "upnp:class derivedfrom \"object.item.audioItem\"";
    QTest::newRow("image") << 3 << 1 << "upnp:class derivedfrom \"object.item.imageItem\"";
    QTest::newRow("other kind") << 7 << 1 << QString();
    QTest::newRow("no class search") << 3 << 0 << QString();
  }
  void criteriaFollowKindAndCapabilities() {
    QFETCH(int, kind);
    QFETCH(int, capabilities);
    QFETCH(QString, criteria);
    EventSink sink;
    CUPnPControler controler(&sink, kind);
    void* server = m_agent->addServer("NAS", capabilities);
    m_agent->setFolder(server, "0", {folderEntry("A")});
    m_agent->setFolder(server, "A", {});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    const std::vector<YrlFakeRequest> requests = m_agent->requests();
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(requests[0].hasCriteria, !criteria.isNull());
    QCOMPARE(QString::fromStdString(requests[0].searchCriteria), criteria.isNull() ? "" : criteria);
    QVERIFY(!requests[1].hasCriteria);  // folders are browsed without criteria
    QCOMPARE(requests[1].objectId, std::string("A"));
  }

  void imageResourceChoice_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("chosen");
    QTest::newRow("widest") << QList<int>{160, 1024, 640} << QList<int>{0, 0, 0} << 1;
    QTest::newRow("highest without widths") << QList<int>{0, 0} << QList<int>{120, 480} << 1;
    QTest::newRow("first when equal") << QList<int>{300, 300} << QList<int>{1, 2} << 0;
  }
  void imageResourceChoice() {
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, heights);
    QFETCH(int, chosen);
    std::vector<YrlFakeResource> resources;
    for (int i = 0; i < widths.size(); ++i) {
      YrlFakeResource resource;
      resource.url = "http://127.0.0.1:9/r" + std::to_string(i) + ".jpg";
      resource.width = widths[i];
      resource.height = heights[i];
      resource.size = 100 + i;
      resources.push_back(resource);
    }
    const QList<UPnPFileInfo> files = browseImageWith(resources);
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].url, QString("http://127.0.0.1:9/r%1.jpg").arg(chosen));
    QCOMPARE(files[0].size, qint64(100 + chosen));
    QCOMPARE(files[0].width, widths[chosen]);
    QCOMPARE(files[0].height, heights[chosen]);
  }

  // Regression: a server-made resize (".jpg?width=160,height=120") was
  // chosen for being wider, its type read from the whole URL, and the item
  // dropped.
  void originalsAreChosenAndTypedByPath_data() {
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("chosen");
    const QString jpeg = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01;DLNA.ORG_CI=0";
    const QString thumb = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;DLNA.ORG_CI=1";
    QTest::newRow("original before a wider resize")
        << QStringList{"/M/1.jpg", "/R/1.jpg?width=160,height=120"} << QStringList{jpeg, thumb}
        << QList<int>{120, 160} << 0;
    QTest::newRow("resize before a wider original")
        << QStringList{"/R/1.jpg?width=160,height=120", "/M/1.jpg"} << QStringList{thumb, jpeg}
        << QList<int>{160, 640} << 1;
    QTest::newRow("converted flag without a query")
        << QStringList{"/M/1.jpg", "/T/1.jpg"} << QStringList{jpeg, thumb} << QList<int>{100, 160}
        << 0;
    QTest::newRow("only resizes: the widest, typed by its path")
        << QStringList{"/R/1.jpg?w=80", "/R/1.jpg?w=160"} << QStringList{thumb, thumb}
        << QList<int>{80, 160} << 1;
    QTest::newRow("no extension: typed by the MIME type")
        << QStringList{"/media/17"} << QStringList{jpeg} << QList<int>{640} << 0;
  }
  void originalsAreChosenAndTypedByPath() {
    QFETCH(QStringList, urls);
    QFETCH(QStringList, protocols);
    QFETCH(QList<int>, widths);
    QFETCH(int, chosen);
    std::vector<YrlFakeResource> resources;
    for (int i = 0; i < urls.size(); ++i) {
      YrlFakeResource resource;
      resource.url = "http://127.0.0.1:9" + urls[i].toStdString();
      resource.protocolInfo = protocols[i].toStdString();
      resource.width = widths[i];
      resources.push_back(resource);
    }
    const QList<UPnPFileInfo> files = browseImageWith(resources);
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].url, "http://127.0.0.1:9" + urls[chosen]);
    QCOMPARE(files[0].protocolInfo, protocols[chosen]);
  }

  // Regression: the cancelled request stayed counted and the next browse
  // never signalled its end.
  void browseAfterACancelFinishes() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a")});
    m_agent->holdAnswers(true);
    controler.BrowseContent(server, const_cast<char*>("0"));
    QCOMPARE(controler.CancelBrowsing(), int(YRL_OK));
    m_agent->holdAnswers(false);
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.browseEvents, 0);
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.browseEvents, 1);
    QCOMPARE(CUPnPControler::answeredBrowses(), CUPnPControler::issuedBrowses());
  }

  // Regression: a folder that lists itself, or two that list each other,
  // were browsed again and again and the browse never ended.
  void everyFolderIsBrowsedOncePerBrowse() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {folderEntry("0"), folderEntry("A"), imageEntry("a", "a")});
    m_agent->setFolder(server, "A", {folderEntry("0"), folderEntry("A"), imageEntry("b", "b")});
    for (int round = 1; round <= 2; ++round) {
      controler.BrowseContent(server, const_cast<char*>("0"));
      QVERIFY(settle(*m_agent));
      QCOMPARE(int(m_agent->requests().size()), 2 * round);  // "0" and "A" each time
      QCOMPARE(sink.browseEvents, round);
    }
    QCOMPARE(sink.files.size(), 4);
  }

  void foldersDeeperThanTheLimitAreLeftOut() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    const int levels = CUPnPControler::kMaxFolderDepth + 5;
    for (int level = 0; level < levels; ++level)
      m_agent->setFolder(server, std::to_string(level), {folderEntry(std::to_string(level + 1))});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(int(m_agent->requests().size()), CUPnPControler::kMaxFolderDepth + 1);
    QCOMPARE(sink.browseEvents, 1);
  }

  void videoTakesTheFirstResource() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_VIDEO);
    void* server = m_agent->addServer("NAS");
    YrlFakeEntry entry = mediaEntry("v", "v", YRL_CLASS_VIDEO, "http://127.0.0.1:9/small.mp4", 320);
    YrlFakeResource large;
    large.url = "http://127.0.0.1:9/large.mp4";
    large.width = 1920;
    entry.resources.push_back(large);
    m_agent->setFolder(server, "0", {entry});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.files.size(), 1);
    QCOMPARE(sink.files[0].url, QString("http://127.0.0.1:9/small.mp4"));
  }

  void itemsOfOtherKindsOrTypesAreDropped() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    YrlFakeEntry bare = imageEntry("bare", "bare");
    bare.resources.clear();
    m_agent->setFolder(
        server, "0",
        {imageEntry("keep", "keep"),
         mediaEntry("video", "v", YRL_CLASS_VIDEO, "http://127.0.0.1:9/v.mp4"),
         mediaEntry("text", "t", YRL_CLASS_IMAGE, "http://127.0.0.1:9/t.txt"), bare});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.files.size(), 1);
    QCOMPARE(sink.files[0].id, QString("keep"));
  }

  void recordFieldsAreConverted() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_MUSIC);
    void* server = m_agent->addServer("NAS");
    YrlFakeEntry song =
        mediaEntry("s1", "Caf\xc3\xa9", YRL_CLASS_AUDIO, "http://127.0.0.1:9/s.mp3");
    song.artist = "Bj\xc3\xb6rk";
    song.date = 1600000000;
    song.genres = {"Pop", "Jazz"};
    song.albums = {"One"};
    song.resources[0].duration = 215;
    song.resources[0].protocolInfo = "http-get:*:audio/mpeg:*";
    m_agent->setFolder(server, "0", {song});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.files.size(), 1);
    const UPnPFileInfo& info = sink.files[0];
    QCOMPARE(info.title, QString::fromUtf8("Caf\xc3\xa9"));
    QCOMPARE(info.artist, QString::fromUtf8("Bj\xc3\xb6rk"));
    QCOMPARE(info.date, QDateTime::fromSecsSinceEpoch(1600000000));
    QCOMPARE(info.date.timeSpec(), Qt::LocalTime);
    QCOMPARE(info.genres, (QStringList{"Pop", "Jazz"}));
    QCOMPARE(info.albums, QStringList{"One"});
    QCOMPARE(info.duration, 215);
    QCOMPARE(info.protocolInfo, QString("http-get:*:audio/mpeg:*"));
    QCOMPARE(info.serverHandle, server);
    QCOMPARE(info.mediaClass, 2);
    QCOMPARE(info.rating, 3);
    QVERIFY(!info.done);
    QVERIFY(info.localPath.isEmpty());
  }

  // Regression: an item without a date got 1970-01-01T00:00:00.
  void itemWithoutADateHasNone() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a")});
    controler.BrowseContent(server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(sink.files.size(), 1);
    QVERIFY(sink.files[0].date.isNull());
  }

  void objectIdCut_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kept");
    QTest::newRow("braces and dot") << "{AB}.12}.x"
                                    << "{AB}.";
    QTest::newRow("no brace") << "AB}.12"
                              << "AB}.12";
    QTest::newRow("brace without end") << "{AB.12"
                                       << "{AB.12";
    QTest::newRow("plain") << "64$1$2"
                           << "64$1$2";
  }
  void objectIdCut() {
    QFETCH(QString, id);
    QFETCH(QString, kept);
    QCOMPARE(UPnPTrimObjectId(id), kept);
  }

  void serverEventsFollowTheSwitch() {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    CUPnPControler::EnableServerNotify(false);
    QCOMPARE(controler.Initialize(), int(YRL_OK));
    QCOMPARE(m_agent->clientName(), std::string("OrvHC"));
    m_agent->addServer("Off");
    QVERIFY(settle(*m_agent));
    QVERIFY(sink.servers.isEmpty());

    CUPnPControler::EnableServerNotify(true);
    void* server = m_agent->addServer("M\xc3\xbcsik");
    m_agent->removeServer(server);
    QVERIFY(settle(*m_agent));
    CUPnPControler::EnableServerNotify(false);
    QCOMPARE(sink.servers.size(), 2);
    QCOMPARE(sink.servers[0].handle, server);
    QCOMPARE(sink.servers[0].name, QString::fromUtf8("M\xc3\xbcsik"));
    QVERIFY(sink.servers[0].added != 0);
    QCOMPARE(sink.servers[1].added, 0);
  }

  void serverEventCopiesAtMostTheRecord() {
    UPnPDeviceInfo device;
    device.serverHandle = reinterpret_cast<void*>(7);
    std::memset(device.name, 'x', sizeof device.name);  // no terminator at all
    ServerEvent event(&device, 1);
    QCOMPARE(qstrlen(event.m_device->name), uint(kUPnPDeviceNameMax));
    ServerEvent none(nullptr, 1);
    QVERIFY(!none.m_device);
  }

  // Regression: a controller destroyed while another lives kept receiving
  // callbacks for its requests.
  void destroyedControlerGetsNoCallbacks() {
    EventSink keeper;
    EventSink gone;
    CUPnPControler staying(&keeper, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a"), folderEntry("A")});
    m_agent->setFolder(server, "A", {imageEntry("b", "b")});
    {
      CUPnPControler leaving(&gone, MEDIA_ITEM_IMAGE);
      m_agent->holdAnswers(true);
      leaving.BrowseContent(server, const_cast<char*>("0"));
      QCOMPARE(m_agent->pendingAnswers(), 1);
    }
    QCOMPARE(m_agent->pendingAnswers(), 0);
    m_agent->holdAnswers(false);
    QVERIFY(settle(*m_agent));
    QVERIFY(gone.order.isEmpty());
    QVERIFY(keeper.order.isEmpty());
  }

  void destructionRemovesPendingItemEvents() {
    EventSink sink;
    void* server = m_agent->addServer("NAS");
    m_agent->setFolder(server, "0", {imageEntry("a", "a")});
    {
      CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
      controler.BrowseContent(server, const_cast<char*>("0"));
      QVERIFY(m_agent->waitIdle());
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(sink.files.isEmpty());
    QCOMPARE(sink.browseEvents, 1);  // a pending BrowseEvent is still delivered
  }

 private:
  // Browses one image item with these resources: what the controller made
  // of it.
  QList<UPnPFileInfo> browseImageWith(const std::vector<YrlFakeResource>& resources) {
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    void* server = m_agent->addServer("NAS");
    YrlFakeEntry entry = imageEntry("p", "p");
    entry.resources = resources;
    m_agent->setFolder(server, "0", {entry});
    controler.BrowseContent(server, const_cast<char*>("0"));
    if (!settle(*m_agent)) return {};
    return sink.files;
  }

  std::unique_ptr<YrlFakeAgent> m_agent;
};

QTEST_GUILESS_MAIN(TestUPnPControler)
#include "test_upnp_controler.moc"

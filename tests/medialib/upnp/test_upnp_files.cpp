// The browsed media list and its view: title order, duplicates, clearing,
// the downloader's hand-over, and the view's keys and clearing.
#include <QtTest>

#include <win32/files.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <QSignalSpy>

#include <memory>
#include <random>

#include "CUPnPControler.h"
#include "EnvironmentScope.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPFilesSort.h"
#include "UPnPTestSupport.h"

namespace {

OrvUPnPFile fileWith(const QString& id, const QString& title) {
  OrvUPnPFile file;
  file.m_fileInfo.id = id;
  file.m_fileInfo.title = title;
  file.m_fileInfo.url = "http://127.0.0.1:9/" + id + ".jpg";
  file.m_fileInfo.done = true;  // nothing for the downloader to do
  return file;
}

QStringList titles(OrvUPnPFiles& list) {
  QStringList result;
  for (int i = 0; i < list.photoFilesCount(); ++i) result << list.getPhotoFile(i)->m_fileInfo.title;
  return result;
}

QStringList titles(OrvUPnPFilesSort& view) {
  QStringList result;
  for (int i = 0; i < view.photoFilesCount(); ++i)
    result << view.getOrvPhotoFile(i)->m_fileInfo.title;
  return result;
}

}  // namespace

class TestUPnPFiles : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_agent.reset(new YrlFakeAgent);
    m_server = m_agent->addServer("NAS");
  }
  void cleanup() { m_agent.reset(); }

  void itemsAreKeptInTitleOrder() {
    OrvUPnPFiles list(nullptr, 0);
    QSignalSpy added(&list, &OrvUPnPFiles::photoFileAdded);
    for (const char* title : {"b", "A", "c"}) {
      OrvUPnPFile file = fileWith(title, title);
      QVERIFY(list.addPhotoFile(&file));
    }
    QCOMPARE(titles(list), (QStringList{"A", "b", "c"}));
    QCOMPARE(added.size(), 3);
    QCOMPARE(added[0][0].toInt(), 0);
    QCOMPARE(added[1][0].toInt(), 0);
    QCOMPARE(added[2][0].toInt(), 2);
  }

  // A browsed chunk goes in at once; the order is the one that adding its
  // items one by one gives, equal titles included, and a host that inserts
  // each signalled item at its index ends with the list's order.
  void chunkIsStoredAsIfAddedOneByOne() {
    const QStringList stored{"b", "d", "b"};
    const QStringList browsed{"c", "b", "A", "e", "b", "A", "d", "A"};
    OrvUPnPFiles one(nullptr, 0);
    OrvUPnPFiles chunk(nullptr, 0);
    std::vector<YrlFakeEntry> entries;
    for (int i = 0; i < stored.size(); ++i) {
      OrvUPnPFile file = fileWith(QString("s%1").arg(i), stored[i]);
      one.addPhotoFile(&file);
      chunk.addPhotoFile(&file);
    }
    QStringList host = titles(chunk);
    for (int i = 0; i < browsed.size(); ++i) {
      const QString id = QString("n%1").arg(i);
      OrvUPnPFile file = fileWith(id, browsed[i]);
      one.addPhotoFile(&file);
      entries.push_back(imageEntry(id.toStdString(), browsed[i].toStdString()));
    }
    m_agent->setFolder(m_server, "0", entries);
    QList<UPnPFileInfo*> infos;
    EventSink sink;
    CUPnPControler controler(&sink, MEDIA_ITEM_IMAGE);
    controler.BrowseContent(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QSignalSpy added(&chunk, &OrvUPnPFiles::photoFileAdded);
    for (const UPnPFileInfo& info : sink.files) infos << new UPnPFileInfo(info);
    UPnPFileEvent event(nullptr, 0, nullptr, 0, 0, nullptr, MEDIA_ITEM_IMAGE);
    event.m_files = infos;  // the event's own
    QCoreApplication::sendEvent(&chunk, &event);
    QStringList ids;
    for (int i = 0; i < one.photoFilesCount(); ++i) ids << one.getPhotoFile(i)->m_fileInfo.id;
    QStringList chunkIds;
    for (int i = 0; i < chunk.photoFilesCount(); ++i)
      chunkIds << chunk.getPhotoFile(i)->m_fileInfo.id;
    QCOMPARE(chunkIds, ids);
    QCOMPARE(added.size(), browsed.size());
    for (const QList<QVariant>& signal : added)
      host.insert(signal[0].toInt(), signal[1].value<OrvUPnPFile*>()->m_fileInfo.title);
    QCOMPARE(host, titles(chunk));
  }

  // Several chunks of few distinct titles, each merged into what the ones
  // before left: the list's order and the signalled places are those of
  // adding the items one by one, chunk after chunk.
  void chunksInTurnAreStoredAsIfAddedOneByOne() {
    std::mt19937 pick(5);
    OrvUPnPFiles one(nullptr, 0);
    OrvUPnPFiles chunked(nullptr, 0);
    QSignalSpy added(&chunked, &OrvUPnPFiles::photoFileAdded);
    QStringList host;
    for (int chunk = 0, next = 0; chunk < 6; ++chunk) {
      UPnPFileEvent event(nullptr, 0, nullptr, 0, 0, nullptr, MEDIA_ITEM_IMAGE);
      for (int i = 0, size = 1 + int(pick() % 40); i < size; ++i, ++next) {
        const QString title = QString(QChar('a' + int(pick() % 6)));
        OrvUPnPFile file = fileWith(QString("n%1").arg(next), title);
        one.addPhotoFile(&file);
        event.m_files << new UPnPFileInfo(file.m_fileInfo);
      }
      added.clear();
      QCoreApplication::sendEvent(&chunked, &event);
      for (const QList<QVariant>& signal : added)
        host.insert(signal[0].toInt(), signal[1].value<OrvUPnPFile*>()->m_fileInfo.id);
      QStringList ids, chunkIds;
      for (int i = 0; i < one.photoFilesCount(); ++i) ids << one.getPhotoFile(i)->m_fileInfo.id;
      for (int i = 0; i < chunked.photoFilesCount(); ++i)
        chunkIds << chunked.getPhotoFile(i)->m_fileInfo.id;
      QCOMPARE(chunkIds, ids);
      QCOMPARE(host, ids);
    }
  }

  void sameItemFromTwoFoldersIsStoredOnce() {
    m_agent->setFolder(m_server, "0", {folderEntry("A"), folderEntry("B")});
    m_agent->setFolder(m_server, "A", {imageEntry("p1", "One")});
    m_agent->setFolder(m_server, "B", {imageEntry("p1", "One"), imageEntry("p2", "Two")});
    OrvUPnPFiles images(nullptr, MEDIA_ITEM_IMAGE);
    images.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(titles(images), (QStringList{"One", "Two"}));
    OrvUPnPFile duplicate = fileWith("other", "One");
    duplicate.m_fileInfo.url = images.getPhotoFile(0)->m_fileInfo.url;
    QVERIFY(!images.addPhotoFile(&duplicate));
  }

  // Many items stored, a third of them removed (updated ones keep their
  // url and id): every stored url and id is still found, the removed ones
  // are not, and they can be stored again.
  void storedUrlsAndIdsAreFoundAfterRemovals() {
    const int count = 3000;
    OrvUPnPFiles list(nullptr, 0);
    for (int i = 0; i < count; ++i) {
      OrvUPnPFile file = fileWith(QString::number(i), QString("t%1").arg(i % 50));
      QVERIFY(list.addPhotoFile(&file));
    }
    std::vector<std::unique_ptr<OrvUPnPFile>> removed;
    for (int i = 0; i < count; i += 3) {
      OrvUPnPFile* stored = list.findPhotoFileByID(QString::number(i));
      QVERIFY(stored);
      list.deletePhotoFile(stored);
      removed.emplace_back(stored);  // the list no longer owns it
      OrvUPnPFile renamed = fileWith(QString::number(i + 1), "renamed");
      list.updatePhotoFile(&renamed);
    }
    QCOMPARE(list.photoFilesCount(), count - count / 3);
    for (int i = 0; i < count; ++i) {
      const bool stored = i % 3 != 0;
      OrvUPnPFile sameId = fileWith(QString::number(i), "x");
      sameId.m_fileInfo.url = QString("http://127.0.0.1:9/other%1.jpg").arg(i);
      OrvUPnPFile sameUrl = fileWith(QString("other%1").arg(i), "x");
      sameUrl.m_fileInfo.url = "http://127.0.0.1:9/" + QString::number(i) + ".jpg";
      QCOMPARE(list.addPhotoFile(&sameId), !stored);
      QCOMPARE(list.addPhotoFile(&sameUrl), !stored);
    }
    QCOMPARE(list.photoFilesCount(), count + count / 3);
  }

  // An item updated to another's url shares it; once that other item is
  // removed (and its owner reuses it), the url is still known through the
  // first, until it goes too.
  void sharedUrlIsKnownWhileAnyStoredItemHasIt() {
    OrvUPnPFiles list(nullptr, 0);
    for (const char* id : {"a", "b", "c"}) {
      OrvUPnPFile file = fileWith(id, id);
      QVERIFY(list.addPhotoFile(&file));
    }
    const QString sharedUrl = list.findPhotoFileByID("a")->m_fileInfo.url;
    OrvUPnPFile c = fileWith("c", "c");
    c.m_fileInfo.url = sharedUrl;
    list.updatePhotoFile(&c);
    OrvUPnPFile newcomer = fileWith("d", "d");
    newcomer.m_fileInfo.url = sharedUrl;
    for (const char* id : {"a", "c"}) {
      std::unique_ptr<OrvUPnPFile> removed(list.findPhotoFileByID(id));
      QVERIFY(removed);
      list.deletePhotoFile(removed.get());
      removed->m_fileInfo.url = "http://127.0.0.1:9/reused.jpg";  // no longer the list's
      QCOMPARE(list.addPhotoFile(&newcomer), QByteArray(id) == "c");
    }
  }

  void browseFinishIsSignalledOnce() {
    m_agent->setFolder(m_server, "0", {folderEntry("A"), imageEntry("p", "P")});
    m_agent->setFolder(m_server, "A", {imageEntry("q", "Q")});
    OrvUPnPFiles list(nullptr, 7);
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(list.photoFilesCount(), 0);  // other kinds support no file type
  }

  void updateOfAnUnknownItemStillSignals() {
    OrvUPnPFiles list(nullptr, 0);
    QSignalSpy updated(&list, &OrvUPnPFiles::photoFileUpdated);
    OrvUPnPFile stranger = fileWith("x", "X");
    QVERIFY(list.updatePhotoFile(&stranger));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated[0][0].toInt(), -1);
    QVERIFY(!updated[0][1].value<OrvUPnPFile*>());
  }

  void nextFileToDoIsACopyOfTheFirstNotDone() {
    OrvUPnPFiles list(nullptr, 0);
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFile b = fileWith("b", "b");
    b.m_fileInfo.done = false;
    list.addPhotoFile(&a);
    list.addPhotoFile(&b);
    std::unique_ptr<OrvUPnPFile> next(list.GetNextFileToDO());
    QVERIFY(next);
    QCOMPARE(next->m_fileInfo.id, QString("b"));
    QVERIFY(next.get() != list.getPhotoFile(1));
    next->m_fileInfo.done = true;
    next->m_fileInfo.localPath = "/x";
    list.updatePhotoFile(next.get());
    QCOMPARE(list.getPhotoFile(1)->getFullPath(), QString("/x"));
    QVERIFY(!list.GetNextFileToDO());
  }

  // An item's pictures (a decoded thumbnail, the pixmap made from it or
  // from its BMP bytes) go with its copies and assignments, each copy on
  // its own, and through the list's update of a stored item.
  void picturesFollowCopiesAndUpdates() {
    QImage wide(4, 3, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage square(2, 2, QImage::Format_RGB32);
    square.fill(Qt::blue);
    OrvUPnPFile a = fileWith("a", "a");
    QVERIFY(a.getPixmapSmall().isNull());
    a.setThumbnail(wide);
    QCOMPARE(a.getPixmapSmall().size(), QSize(4, 3));
    OrvUPnPFile copy(a);
    copy.setThumbnail(square);
    QCOMPARE(copy.getPixmapSmall().size(), QSize(2, 2));
    QCOMPARE(a.getPixmapSmall().size(), QSize(4, 3));
    a.saveMemory();  // the pixmap goes, the image it came from stays
    QCOMPARE(a.getPixmapSmall().size(), QSize(4, 3));
    OrvUPnPFile assigned = fileWith("c", "c");
    assigned = a;
    QCOMPARE(assigned.getPixmapSmall().size(), QSize(4, 3));
    assigned = copy;
    QCOMPARE(assigned.getPixmapSmall().size(), QSize(2, 2));
    assigned = fileWith("d", "d");
    QVERIFY(assigned.getPixmapSmall().isNull());
    OrvUPnPFile fromBytes = fileWith("e", "e");
    QBuffer bytes(&fromBytes.m_thumbnail);
    QVERIFY(bytes.open(QIODevice::WriteOnly) && square.save(&bytes, "BMP"));
    QCOMPARE(fromBytes.getPixmapSmall().size(), QSize(2, 2));
    OrvUPnPFiles list(nullptr, 0);
    OrvUPnPFile stored = fileWith("s", "s");
    stored.m_fileInfo.done = false;
    list.addPhotoFile(&stored);
    std::unique_ptr<OrvUPnPFile> next(list.GetNextFileToDO());
    QVERIFY(next);
    QVERIFY(list.getPhotoFile(0)->getPixmapSmall().isNull());
    next->setThumbnail(wide);
    list.updatePhotoFile(next.get());
    next.reset();
    QCOMPARE(list.getPhotoFile(0)->getPixmapSmall().size(), QSize(4, 3));
  }

  // Regression: downloads went to a fixed folder under the shared temporary
  // folder; when someone else had made that one first (or opened it up),
  // they went to "/OrvImage/" at the root.
  void downloadFolderIsPrivateAndOwn_data() {
    QTest::addColumn<int>("preempted");  // mode of a fixed-name folder made first, or 0
    QTest::newRow("nothing in the way") << 0;
    QTest::newRow("fixed name taken, open to others") << 0777;
    QTest::newRow("fixed name taken, readable by others") << 0755;
  }
  void downloadFolderIsPrivateAndOwn() {
    QFETCH(int, preempted);
    QTemporaryDir temp;
    std::unique_ptr<OrvUPnPFiles> first, second;
    {
      testsupport::EnvironmentScope environment;
      environment.set("TMPDIR", temp.path());
      if (preempted) {
        const QString fixed = temp.path() + "/zelo-" + QString::number(getuid());
        QVERIFY(QDir().mkpath(fixed));
        QVERIFY(chmod(QFile::encodeName(fixed).constData(), mode_t(preempted)) == 0);
      }
      first.reset(new OrvUPnPFiles(nullptr, MEDIA_ITEM_IMAGE));
      second.reset(new OrvUPnPFiles(nullptr, MEDIA_ITEM_IMAGE));
    }
    const QString folder = first->temporaryFolder();
    QVERIFY2(folder.startsWith(temp.path() + '/'), qPrintable(folder));
    QVERIFY(folder.endsWith("/OrvImage/"));
    QVERIFY(folder != second->temporaryFolder());
    const QFileInfo own(QFileInfo(folder.chopped(1)).path());  // the folder made for the list
    QCOMPARE(own.ownerId(), uint(getuid()));
    QCOMPARE(own.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    const QString base = QFileInfo(folder.chopped(1)).path();
    first.reset();
    QVERIFY(!QFileInfo::exists(base));  // nothing left behind
  }

  // Regression: answers posted before a cancel arrived after signal_clear
  // and refilled the list; the next browse then finished at once.
  void cancelledBrowseDoesNotRefillTheList() {
    m_agent->setFolder(m_server, "0", {imageEntry("a", "A"), imageEntry("b", "B")});
    OrvUPnPFiles list(nullptr, 7);  // no downloader
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    QSignalSpy cleared(&list, &OrvUPnPFiles::signal_clear);
    OrvUPnPFile probe = fileWith("x", "x");
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(m_agent->waitIdle());  // answered and posted, not yet delivered
    list.CancelLoadingUPnPFiles();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(list.photoFilesCount(), 0);
    QVERIFY(list.addPhotoFile(&probe));
  }

  // Regression: cancelling freed items that queued signals still carried.
  void cancelKeepsItemsUntilQueuedSignalsAreDelivered() {
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    OrvUPnPFilesSort view;
    view.sortBy(2, Qt::AscendingOrder, false);  // adding compares titles
    connect(&list, &OrvUPnPFiles::photoFileAdded, &view, &OrvUPnPFilesSort::addPhotoFile,
            Qt::QueuedConnection);
    connect(&list, &OrvUPnPFiles::signal_clear, &view, &OrvUPnPFilesSort::slot_clear,
            Qt::QueuedConnection);
    QSignalSpy cleared(&list, &OrvUPnPFiles::signal_clear);
    QDir().mkpath(list.temporaryFolder());
    QFile leftover(list.temporaryFolder() + "old0.jpg");
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    OrvUPnPFile b = fileWith("b", "b");
    OrvUPnPFile a = fileWith("a", "a");
    list.addPhotoFile(&b);
    list.addPhotoFile(&a);
    list.CancelLoadingUPnPFiles();
    QCOMPARE(list.photoFilesCount(), 0);
    QCOMPARE(cleared.size(), 1);
    QVERIFY(QDir(list.temporaryFolder()).exists());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 0);

    // A host that listens to the view through a queued connection of its
    // own gets the items after everything queued by the list.
    QStringList hostTitles;
    QObject host;
    connect(
        &view, &OrvUPnPFilesSort::photoFileAdded, &host,
        [&](OrvUPnPFile* item) { hostTitles << item->m_fileInfo.title; }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(hostTitles, (QStringList{"b", "a"}));
    QCOMPARE(view.photoFilesCount(), 0);
  }

  // Every cancelled browse stayed in memory until the list was destroyed.
  // An item's title key lives as long as the item: it is gone once the
  // item is freed.
  void cancelledBrowseIsFreedOnceItsSignalsAreDelivered() {
    OrvUPnPFiles list(nullptr, 7);  // no downloader: nothing else holds a copy
    OrvUPnPFilesSort view;
    connect(&list, &OrvUPnPFiles::photoFileAdded, &view, &OrvUPnPFilesSort::addPhotoFile,
            Qt::QueuedConnection);
    QStringList hostTitles;
    QObject host;
    connect(
        &view, &OrvUPnPFilesSort::photoFileAdded, &host,
        [&](OrvUPnPFile* item) { hostTitles << item->m_fileInfo.title; }, Qt::QueuedConnection);
    std::vector<std::weak_ptr<const UPnPTitleKey>> keys;
    for (const char* title : {"b", "a"}) {
      OrvUPnPFile file = fileWith(title, title);
      list.addPhotoFile(&file);
    }
    for (int i = 0; i < list.photoFilesCount(); ++i)
      keys.push_back(list.getPhotoFile(i)->m_titleKey);
    list.CancelLoadingUPnPFiles();
    for (const auto& key : keys) QVERIFY(!key.expired());  // still on their way
    for (int round = 0; round < 5; ++round) QCoreApplication::sendPostedEvents();
    QCOMPARE(hostTitles, (QStringList{"b", "a"}));
    for (const auto& key : keys) QVERIFY(key.expired());
  }

  void viewKeysAndOrders_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("date up") << 1 << int(Qt::AscendingOrder) << QStringList{"b", "c", "a"};
    QTest::newRow("date down") << 1 << int(Qt::DescendingOrder) << QStringList{"a", "c", "b"};
    QTest::newRow("name down") << 2 << int(Qt::DescendingOrder) << QStringList{"c", "b", "a"};
    QTest::newRow("artist up") << 8 << int(Qt::AscendingOrder) << QStringList{"c", "a", "b"};
    QTest::newRow("duration down") << 10 << int(Qt::DescendingOrder) << QStringList{"b", "a", "c"};
    QTest::newRow("format up") << 11 << int(Qt::AscendingOrder) << QStringList{"a", "b", "c"};
  }
  void viewKeysAndOrders() {
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFile b = fileWith("b", "b");
    OrvUPnPFile c = fileWith("c", "c");
    a.m_fileInfo.date = QDateTime::fromSecsSinceEpoch(300);
    b.m_fileInfo.date = QDateTime::fromSecsSinceEpoch(100);
    c.m_fileInfo.date = QDateTime::fromSecsSinceEpoch(200);
    a.m_fileInfo.artist = "Mid";
    b.m_fileInfo.artist = "Zed";
    c.m_fileInfo.artist = "Abe";
    a.m_fileInfo.duration = 20;
    b.m_fileInfo.duration = 30;
    c.m_fileInfo.duration = 10;
    a.m_fileInfo.format = "avi";
    b.m_fileInfo.format = "mkv";
    c.m_fileInfo.format = "mp4";
    OrvUPnPFilesSort view;
    view.addPhotoFile(0, &a);
    view.addPhotoFile(1, &b);
    view.addPhotoFile(2, &c);
    view.sortBy(type, Qt::SortOrder(order), false);
    QCOMPARE(titles(view), expected);
    // New entries find their place in the chosen order.
    OrvUPnPFilesSort grown;
    grown.sortBy(type, Qt::SortOrder(order), false);
    grown.addPhotoFile(0, &c);
    grown.addPhotoFile(1, &a);
    grown.addPhotoFile(2, &b);
    QCOMPARE(titles(grown), expected);
  }

  // A sorted view takes a browsed chunk item by item but merges it in when
  // next read: the order is the one of inserting each item at its
  // bisected place (among equal titles, before the last stored one), and
  // the count is exact meanwhile.
  void viewMergesAChunkAsIfAddedOneByOne() {
    const QStringList stored{"b", "d", "b"};
    const QStringList browsed{"c", "b", "A", "e", "b", "A", "d", "A"};
    std::vector<OrvUPnPFile> files;
    files.reserve(size_t(stored.size() + browsed.size()));
    for (int i = 0; i < stored.size(); ++i)
      files.push_back(fileWith(QString("s%1").arg(i), stored[i]));
    for (int i = 0; i < browsed.size(); ++i)
      files.push_back(fileWith(QString("n%1").arg(i), browsed[i]));
    for (bool readMidway : {false, true}) {
      OrvUPnPFilesSort view;
      view.sortBy(2, Qt::AscendingOrder, false);
      QSignalSpy added(&view, &OrvUPnPFilesSort::photoFileAdded);
      for (size_t i = 0; i < files.size(); ++i) {
        view.addPhotoFile(int(i), &files[i]);
        QCOMPARE(view.photoFilesCount(), int(i) + 1);
        if (readMidway && i % 4 == 0) view.getOrvPhotoFile(0);
      }
      QStringList ids;
      for (int i = 0; i < view.photoFilesCount(); ++i)
        ids << view.getOrvPhotoFile(i)->m_fileInfo.id;
      QCOMPARE(ids,
               (QStringList{"n5", "n7", "n2", "s2", "n1", "n4", "s0", "n0", "n6", "s1", "n3"}));
      QCOMPARE(added.size(), int(files.size()));
    }
  }

  void albumKeyWithoutAlbumsAnswersTrueBothWays() {
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFile b = fileWith("b", "b");
    a.m_fileInfo.albums = QStringList{"X"};
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      OrvUPnPFilesSort album;
      OrvUPnPFilesSort who;
      for (OrvUPnPFilesSort* view : {&album, &who}) {
        view->addPhotoFile(0, &a);
        view->addPhotoFile(1, &b);
      }
      album.sortBy(7, order, false);
      who.sortBy(3, order, false);
      QCOMPARE(titles(album), titles(who));
    }
  }

  void sameSortWithForceOnlyResets() {
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFile b = fileWith("b", "b");
    OrvUPnPFilesSort view;
    view.addPhotoFile(0, &b);
    view.addPhotoFile(1, &a);
    QSignalSpy reset(&view, &OrvUPnPFilesSort::resetModel);
    view.sortBy(0, Qt::AscendingOrder, true);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(titles(view), (QStringList{"b", "a"}));
    view.sortBy(0, Qt::AscendingOrder, false);
    QCOMPARE(reset.size(), 1);
  }

  void clearEmptiesAndUnsorts() {
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFilesSort view;
    view.sortBy(2, Qt::DescendingOrder, false);
    view.addPhotoFile(0, &a);
    view.getOrvViewPhotoFile(0)->setSelected(true);
    view.setFocusIndex(0);
    QSignalSpy deleted(&view, &OrvUPnPFilesSort::photoFileDeleted);
    view.slot_clear();
    QCOMPARE(view.photoFilesCount(), 0);
    QCOMPARE(view.getSortType(), 0);
    QCOMPARE(view.getSortOrder(), Qt::DescendingOrder);
    QCOMPARE(view.getFocusIndex(), -1);
    QVERIFY(!view.ifNeedUpdate());
    QCOMPARE(deleted.size(), 0);
  }

  void deleteMatchesByIdAndSelectionEnumerates() {
    OrvUPnPFile a = fileWith("a", "a");
    OrvUPnPFile b = fileWith("b", "b");
    OrvUPnPFile c = fileWith("c", "c");
    OrvUPnPFilesSort view;
    for (OrvUPnPFile* file : {&a, &b, &c}) view.addPhotoFile(-1, file);
    view.getOrvViewPhotoFile(0)->setSelected(true);
    view.getOrvViewPhotoFile(2)->setSelected(true);
    QCOMPARE(view.getSelectedObject(1), static_cast<void*>(&c));
    QVERIFY(!view.getSelectedObject(2));
    OrvUPnPFile sameId = fileWith("b", "renamed");
    view.deletePhotoFile(&sameId);
    QCOMPARE(titles(view), (QStringList{"a", "c"}));
    OrvUPnPFilesSort copy;
    copy.addPhotoFile(-1, &b);
    copy = view;
    QCOMPARE(titles(copy), (QStringList{"b", "a", "c"}));
  }

 private:
  std::unique_ptr<YrlFakeAgent> m_agent;
  void* m_server = nullptr;
};

QTEST_MAIN(TestUPnPFiles)
#include "test_upnp_files.moc"

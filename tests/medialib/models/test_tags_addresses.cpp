// Tag and address models: reference counts, sorted lists, positions.
#include <QtTest>

#include <QThread>

#include <functional>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoAddresses.h"
#include "OrvPhotoTags.h"

using namespace modeltest;

namespace {

const QString kInfoDb = photoDb("ImageInfo.db");

QVariant tagCount(const QString& tag) {
  return scalar(kInfoDb, "select count from TagList where tag=?", {tag});
}

QVariant addressCount(const QString& addr) {
  return scalar(kInfoDb, "select count from AddrList where addr=?", {addr});
}

DBAddressInfo place(const QString& addr, double latitude) {
  DBAddressInfo info;
  info.addr = addr;
  info.latitude = latitude;
  info.longitude = 10.5;
  info.altitude = 12.0;
  return info;
}

// The two names a photo counts uses of: one more use, one less, and the
// stored count, on the calling thread's connections.
struct CountedName {
  std::function<bool()> add;
  std::function<bool()> remove;
  std::function<QVariant()> count;
};

CountedName countedName(const QString& kind) {
  if (kind == "tag") {
    return {[] {
              QString sea = "sea";
              return OrvPhotoTags().addPhotoTagToDB(sea);
            },
            [] {
              QString sea = "sea";
              return OrvPhotoTags().deletePhotoTagToDB(sea);
            },
            [] { return tagCount("sea"); }};
  }
  return {[] {
            DBAddressInfo harbour = place("Harbour", 47.5);
            return OrvPhotoAddresses().addPhotoAddressToDB(harbour);
          },
          [] {
            QString harbour = "Harbour";
            return OrvPhotoAddresses().deletePhotoAddressToDB(harbour);
          },
          [] { return addressCount("Harbour"); }};
}

// A thread that runs work times times with its own connections of the tag
// and address tables and counts in *succeeded the runs that answered true.
QThread* worker(const std::function<bool()>& work, int times, int* succeeded) {
  return QThread::create([work, times, succeeded] {
    DatabaseService* service = getDatabaseService();
    service->getTagListDB()->openConnection();
    service->getAddrListDB()->openConnection();
    for (int i = 0; i < times; ++i) *succeeded += work() ? 1 : 0;
    service->getAddrListDB()->closeConnection();
    service->getTagListDB()->closeConnection();
  });
}

}  // namespace

class TestTagsAddresses : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() { clearPhotoTables(); }

  void tagCountsRiseAndFall() {
    OrvPhotoTags tags;
    QString sea = "sea";
    QVERIFY(tags.addPhotoTagToDB(sea));
    QVERIFY(tags.addPhotoTagToDB(sea));
    QVERIFY(tags.updatePhotoTagToDB(sea));
    QCOMPARE(scalar(kInfoDb, "select count(*) from TagList").toInt(), 1);
    QCOMPARE(tagCount(sea).toInt(), 3);
    QVERIFY(tags.deletePhotoTagToDB(sea));
    QCOMPARE(tagCount(sea).toInt(), 2);
    QVERIFY(tags.deletePhotoTagToDB(sea));
    QVERIFY(tags.deletePhotoTagToDB(sea));
    QVERIFY(!tagCount(sea).isValid());
    QVERIFY(tags.deletePhotoTagToDB(sea));  // no row: nothing, still true
  }

  void tagWithCountZeroGoesLower() {
    OrvPhotoTags tags;
    QString odd = "odd";
    QVERIFY(tags.addPhotoTagToDB(odd));
    rows(kInfoDb, "update TagList set count=0");
    QVERIFY(tags.deletePhotoTagToDB(odd));
    QCOMPARE(tagCount(odd).toInt(), -1);
  }

  void tagListIsSortedAndRefilled() {
    OrvPhotoTags tags;
    for (QString tag : {"pear", "apple", "fig"}) tags.addPhotoTagToDB(tag);
    const QStringList expected = {"apple", "fig", "pear"};
    QCOMPARE(tags.getAllPhotoFilesTagList(), expected);
    QCOMPARE(tags.getAllPhotoFilesTagList(), expected);
  }

  void wholeTagTextMatchesOnlyExactRow() {
    OrvPhotoTags tags;
    QString a = "a", joined = "a,b";
    tags.addPhotoTagToDB(a);
    QVERIFY(tags.deletePhotoTagToDB(joined));
    QCOMPARE(tagCount(a).toInt(), 1);
  }

  // A permanent delete passed the whole comma-joined tag text as one tag, so
  // the counts of the photo's tags never went down.
  void permanentDeleteSplitsTags() {
    OrvPhotoTags tags;
    for (QString tag : {"sun", "sun", "sea"}) tags.addPhotoTagToDB(tag);
    QVERIFY(tags.deletePhotoTagsOf("sun,,sea,"));
    QCOMPARE(tagCount("sun").toInt(), 1);
    QVERIFY(!tagCount("sea").isValid());
  }

  void addressKeepsFirstPosition() {
    OrvPhotoAddresses addresses;
    DBAddressInfo first = place("Bergen", 60.39);
    DBAddressInfo second = place("Bergen", 1.0);
    QVERIFY(addresses.addPhotoAddressToDB(first));
    QVERIFY(addresses.updatePhotoAddressToDB(second));
    QCOMPARE(addressCount("Bergen").toInt(), 2);
    QString bergen = "Bergen";
    DBAddressInfo out;
    out.addr = "kept";
    QVERIFY(addresses.GetGPSBy(bergen, out));
    QCOMPARE(out.latitude, 60.39);
    QCOMPARE(out.longitude, 10.5);
    QCOMPARE(out.altitude, 12.0);
    QCOMPARE(out.addr, QString("kept"));

    QVERIFY(addresses.deletePhotoAddressToDB(bergen));
    QCOMPARE(addressCount("Bergen").toInt(), 1);
    QVERIFY(addresses.GetGPSBy(bergen, out));
    QVERIFY(addresses.deletePhotoAddressToDB(bergen));
    QVERIFY(!addressCount("Bergen").isValid());
  }

  void unknownAddressLeavesRecord() {
    OrvPhotoAddresses addresses;
    QString nowhere = "Nowhere";
    DBAddressInfo out = place("x", 5.0);
    QVERIFY(!addresses.GetGPSBy(nowhere, out));
    QCOMPARE(out.latitude, 5.0);
  }

  void addressListIsSorted() {
    OrvPhotoAddresses addresses;
    for (const char* name : {"oslo", "bergen", "alta"}) {
      DBAddressInfo info = place(name, 1.0);
      addresses.addPhotoAddressToDB(info);
    }
    QCOMPARE(addresses.getAllPhotoFilesAddressList(), (QStringList{"alta", "bergen", "oslo"}));
  }

  void regression_twoThreadsCountEveryUse_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removing");
    QTest::newRow("tag, adds beside adds") << "tag" << false;
    QTest::newRow("tag, removals beside adds") << "tag" << true;
    QTest::newRow("address, adds beside adds") << "address" << false;
    QTest::newRow("address, removals beside adds") << "address" << true;
  }

  // The count was read and written back one higher as two statements, so
  // two threads adding one tag or address lost uses (4,000 adds counted
  // 3,281 to 3,598 times), and removals beside adds left it too high: a
  // tag vanished while photos carried it, or stayed listed when none did.
  void regression_twoThreadsCountEveryUse() {
    QFETCH(QString, kind);
    QFETCH(bool, removing);
    const int kUses = 400;
    const CountedName name = countedName(kind);
    // Removals need uses to remove: the count starts at kUses + 1.
    const int start = removing ? kUses + 1 : 0;
    for (int i = 0; i < start; ++i) QVERIFY(name.add());
    int first = 0, second = 0;
    QThread* adding = worker(name.add, kUses, &first);
    QThread* other = worker(removing ? name.remove : name.add, kUses, &second);
    adding->start();
    other->start();
    QVERIFY(adding->wait(120000));
    QVERIFY(other->wait(120000));
    delete adding;
    delete other;
    QCOMPARE(first, kUses);
    QCOMPARE(second, kUses);
    QCOMPARE(name.count().toInt(), removing ? start : 2 * kUses);
  }
};

QTEST_MAIN(TestTagsAddresses)
#include "test_tags_addresses.moc"

// Tag and address models: reference counts, sorted lists, positions.
#include <QtTest>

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
};

QTEST_MAIN(TestTagsAddresses)
#include "test_tags_addresses.moc"

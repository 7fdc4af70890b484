// The photo item: thumbnails on demand, recent size, tags, people names, copying.
#include <QtTest>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoFile.h"

using namespace modeltest;

namespace {

// Every row these tests write uses this one path, so an item built by itemFor(kPath) finds the
// thumbnail and face rows stored for it.
const QString kPath = QStringLiteral("/photos/a.jpg");

// Writes one thumbnail row for kPath whose width is the one the tests later read back as the
// pixmap width. The caller must pass one of the four thumbnail tables, because the cast treats it
// as an ImageThumbnailDB.
void storeThumbnail(SQLiteDatabase* table, int width) {
  DBImageThumbnail row = thumbnailRow(kPath, width);
  static_cast<ImageThumbnailDB*>(table)->insertRecord(&row);
}

// Gives an item only its photo row and reads no thumbnail yet, so its last size stays NoSize until
// a pixmap getter runs.
OrvPhotoFile itemFor(const QString& path) {
  OrvPhotoFile item;
  item.m_dbImageInfo = photoRow(path);
  return item;
}

}  // namespace

class TestPhotoItem : public QObject {
  Q_OBJECT

 private slots:
  // The database opens once per run, and init empties the photo tables before every test so rows
  // never carry over from one test to the next.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() { clearPhotoTables(); }

  void newItemIsEmpty() {
    OrvPhotoFile item;
    QCOMPARE(item.lastSize(), int(OrvPhotoFile::NoSize));
    QCOMPARE(item.m_dbImageInfo.mediaRating, 3);
    QCOMPARE(item.m_dbImageInfo.latitude, 10000.0);
  }

  // Each size gets its own width, so a pixmap read from the wrong table shows up as a wrong width.
  void thumbnailOfEachSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::newRow("mini") << int(OrvPhotoFile::Mini) << 64;
    QTest::newRow("small") << int(OrvPhotoFile::Small) << 128;
    QTest::newRow("medium") << int(OrvPhotoFile::Medium) << 256;
    QTest::newRow("large") << int(OrvPhotoFile::Large) << 384;
  }

  void thumbnailOfEachSize() {
    QFETCH(int, size);
    QFETCH(int, width);
    DatabaseService* service = getDatabaseService();
    // The array is indexed by the size value, which assumes Mini, Small, Medium and Large are 0 to
    // 3 in that order.
    SQLiteDatabase* tables[] = {
        service->getImageThumbnailMiniDB(), service->getImageThumbnailSmallDB(),
        service->getImageThumbnailMediumDB(), service->getImageThumbnailLargeDB()};
    storeThumbnail(tables[size], width);
    OrvPhotoFile item = itemFor(kPath);
    // Picks the getter that matches the data row; the default branch serves Large.
    auto pixmapOf = [size](OrvPhotoFile& photo) {
      switch (size) {
        case OrvPhotoFile::Mini:
          return photo.getPixmapMini();
        case OrvPhotoFile::Small:
          return photo.getPixmapSmall();
        case OrvPhotoFile::Medium:
          return photo.getPixmapMedium();
        default:
          return photo.getPixmapLarge();
      }
    };
    // The first read goes to the table and records the size asked as the item's last size.
    QCOMPARE(pixmapOf(item).width(), width);
    QCOMPARE(item.lastSize(), size);
    // The cache answers once the row is gone.
    clearPhotoTables();
    // With the rows gone, the same width can only come from the item's own cache, and
    // getPixmapRecent answers with the size read last.
    QCOMPARE(pixmapOf(item).width(), width);
    QCOMPARE(item.getPixmapRecent().width(), width);
  }

  // A null result is not kept: the last size is still set to Mini, but once the row exists the
  // next call reads it and returns width 64.
  void missingThumbnailIsRetried() {
    OrvPhotoFile item = itemFor(kPath);
    QVERIFY(item.getPixmapMini().isNull());
    QCOMPARE(item.lastSize(), int(OrvPhotoFile::Mini));
    storeThumbnail(getDatabaseService()->getImageThumbnailMiniDB(), 64);
    QCOMPARE(item.getPixmapMini().width(), 64);
  }

  // On an item that has never been read, getPixmapRecent falls back to Mini and records Mini as
  // the last size.
  void recentOfNewItemIsMini() {
    storeThumbnail(getDatabaseService()->getImageThumbnailMiniDB(), 64);
    OrvPhotoFile item = itemFor(kPath);
    QCOMPARE(item.getPixmapRecent().width(), 64);
    QCOMPARE(item.lastSize(), int(OrvPhotoFile::Mini));
  }

  // saveMemory resets the last size to NoSize, so getPixmapRecent reads Mini (64) again. After the
  // tables are cleared, the dropped Small pixmap comes back null, which proves the cache was
  // emptied.
  void saveMemoryDropsThumbnails() {
    storeThumbnail(getDatabaseService()->getImageThumbnailSmallDB(), 128);
    storeThumbnail(getDatabaseService()->getImageThumbnailMiniDB(), 64);
    OrvPhotoFile item = itemFor(kPath);
    QCOMPARE(item.getPixmapSmall().width(), 128);
    item.saveMemory();
    QCOMPARE(item.lastSize(), int(OrvPhotoFile::NoSize));
    QCOMPARE(item.getPixmapRecent().width(), 64);
    clearPhotoTables();
    QVERIFY(item.getPixmapSmall().isNull());
  }

  // A copy holds the thumbnails its source read; dropping them must not be
  // skipped as if it held none, nor a second time after another read.
  void saveMemoryDropsCopiedAndRereadThumbnails() {
    // Trace: the item caches Mini and the copy takes that cache. The item drops its cache and
    // re-reads 64 while the row still exists. After the tables are cleared, both the copy's
    // saveMemory and the item's second saveMemory must leave null pixmaps.
    storeThumbnail(getDatabaseService()->getImageThumbnailMiniDB(), 64);
    OrvPhotoFile item = itemFor(kPath);
    QCOMPARE(item.getPixmapMini().width(), 64);
    OrvPhotoFile copy(item);
    item.saveMemory();
    QCOMPARE(item.getPixmapMini().width(), 64);  // read again
    clearPhotoTables();
    copy.saveMemory();
    QVERIFY(copy.getPixmapMini().isNull());
    item.saveMemory();
    QVERIFY(item.getPixmapMini().isNull());
  }

  // getByteArraySmall goes to the table on each call. It is empty while no row exists, and it
  // neither caches the bytes nor changes the last size.
  void byteArraySmallReadsAfresh() {
    OrvPhotoFile item = itemFor(kPath);
    QVERIFY(item.getByteArraySmall().isEmpty());
    storeThumbnail(getDatabaseService()->getImageThumbnailSmallDB(), 128);
    QCOMPARE(item.getByteArraySmall(), bmpBytes(128, 64));
    QCOMPARE(item.lastSize(), int(OrvPhotoFile::NoSize));
  }

  // Self-assignment and the copy constructor both keep the cached Mini pixmap. Assigning another
  // item empties the target's cache but keeps the target's own last size, Large, rather than the
  // source's Mini.
  void assignment() {
    storeThumbnail(getDatabaseService()->getImageThumbnailMiniDB(), 64);
    OrvPhotoFile item = itemFor(kPath);
    item.getPixmapMini();
    OrvPhotoFile& self = item;
    item = self;
    clearPhotoTables();
    QCOMPARE(item.getPixmapMini().width(), 64);  // kept by self-assignment

    OrvPhotoFile copy(item);  // the copy constructor keeps the cache
    QCOMPARE(copy.getPixmapMini().width(), 64);

    OrvPhotoFile target = itemFor(kPath);
    target.getPixmapLarge();
    target = item;  // same row, but the cache goes; last size stays
    QCOMPARE(target.lastSize(), int(OrvPhotoFile::Large));
    QVERIFY(target.getPixmapMini().isNull());
  }

  // The tag text is split on commas. Empty pieces are dropped, and blanks around a tag are kept as
  // they are.
  void tagList_data() {
    QTest::addColumn<QString>("mediaTag");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("double comma and trailing") << "sea,,sun," << QStringList{"sea", "sun"};
    QTest::newRow("blanks kept") << " a , b" << QStringList{" a ", " b"};
  }

  void tagList() {
    QFETCH(QString, mediaTag);
    QFETCH(QStringList, tags);
    OrvPhotoFile item;
    item.m_dbImageInfo.mediaTag = mediaTag;
    QCOMPARE(item.getPhotoFileTagList(), tags);
  }

  // Names come in face-row order, and a face with no person row gives an empty name. The list is
  // filled on the first call, so clearing the tables leaves it unchanged. Assigning a fresh item
  // empties it, and because the tables are now empty it is not refilled.
  void peopleNamesInFaceOrder() {
    addFace("42", "Bob");
    addFace("7", "Ann");
    addFace("no-person", QString());
    OrvPhotoFile item = itemFor(kPath);
    const QStringList expected = {"Bob", "Ann", ""};
    QCOMPARE(item.getPeopleNameList(), expected);
    clearPhotoTables();
    QCOMPARE(item.getPeopleNameList(), expected);  // filled once
    item = itemFor(kPath);
    QVERIFY(item.getPeopleNameList().isEmpty());
  }

  // The GUID was spliced into the name statement: a quote broke it and a
  // GUID that is not a bare number was a syntax error.
  void peopleNameLookupBindsGuid() {
    // This GUID holds braces, a hyphen and a quote, so the lookup only finds Ann if the GUID is
    // bound as a value.
    addFace("{5A-it's}", "Ann");
    OrvPhotoFile item = itemFor(kPath);
    QCOMPARE(item.getPeopleNameList(), QStringList{"Ann"});
  }

 private:
  // A face of the test photo with guid, and a person of that guid when
  // name is not null.
  static void addFace(const QString& guid, const QString& name) {
    // A failing QVERIFY returns only from this helper; the test goes on, but the failure is
    // recorded. A null name adds the face row alone, so that face's lookup finds no person.
    DatabaseService* service = getDatabaseService();
    DBImageFaceInfo face;
    face.fullPath = kPath;
    face.peopleGUID = guid;
    QVERIFY(service->getImageFaceInfoDB()->insertRecord(&face));
    if (name.isNull()) return;
    PEOPLE_INFO person;
    person.name = name;
    person.peopleGUID = guid;
    QVERIFY(service->getPeopleInfoDB()->insertRecord(&person));
  }
};

// QTEST_MAIN runs each private slot as a test. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestPhotoItem)
#include "test_photo_item.moc"

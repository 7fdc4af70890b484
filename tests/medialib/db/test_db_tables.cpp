// Every table class: identity, exact CREATE texts, indexes and the effect of
// each record operation on the rows.
#include <QtTest>

#include <QHash>
#include <QSqlError>

#include "DatabaseService.h"
#include "DbTestSupport.h"
#include "db/TableSchemas.h"

using dbtest::rows;
using dbtest::scalar;

namespace {

DatabaseService* service() { return getDatabaseService(); }

// Maps a class name to that table object of the service. The data-driven tests pass
// QTest::currentDataTag(), so each row name in their _data functions must be a key here. An
// unknown name gives nullptr from QHash::value, which the callers catch with QVERIFY(t). The hash
// is rebuilt on every call, so it always holds the objects the service returns now, even after
// init has set the service up again.
SQLiteDatabase* tableByClass(const QString& className) {
  DatabaseService* s = service();
  const QHash<QString, SQLiteDatabase*> tables = {
      {"AlbumFileListDB", s->getAlbumFileListDB()},
      {"AlbumInfoDB", s->getAlbumInfoDB()},
      {"ImageInfoDB", s->getImageInfoDB()},
      {"ImageThumbnailMiniDB", s->getImageThumbnailMiniDB()},
      {"ImageThumbnailSmallDB", s->getImageThumbnailSmallDB()},
      {"ImageThumbnailMediumDB", s->getImageThumbnailMediumDB()},
      {"ImageThumbnailLargeDB", s->getImageThumbnailLargeDB()},
      {"ImageFaceInfoDB", s->getImageFaceInfoDB()},
      {"AddrListDB", s->getAddrListDB()},
      {"TagListDB", s->getTagListDB()},
      {"VideoInfoDB", s->getVideoInfoDB()},
      {"VideoPlayListDB", s->getVideoPlayListDB()},
      {"VideoPlayListMappingDB", s->getVideoPlayListMappingDB()},
      {"PeopleFaceDB", s->getPeopleFaceDB()},
      {"PeopleGroupDB", s->getPeopleGroupDB()},
      {"PeopleGroupPeopleListDB", s->getPeopleGroupPeopleListDB()},
      {"PeopleInfoDB", s->getPeopleInfoDB()},
      {"OnlineAlbumFileListDB", s->getOnlineAlbumFileListDB()},
      {"OnlineAlbumInfoDB", s->getOnlineAlbumInfoDB()},
      {"OnlineImageInfoDB", s->getOnlineImageInfoDB()},
      {"OnlineImageThumbnailMiniDB", s->getOnlineImageThumbnailMiniDB()},
      {"OnlineImageThumbnailSmallDB", s->getOnlineImageThumbnailSmallDB()},
      {"OnlineImageThumbnailMediumDB", s->getOnlineImageThumbnailMediumDB()},
      {"OnlineImageThumbnailLargeDB", s->getOnlineImageThumbnailLargeDB()},
  };
  // value() on a missing key returns a default-constructed pointer, that is nullptr, rather than
  // inserting an entry.
  return tables.value(className);
}

// SQLite keeps a CREATE text as given except that it upper-cases the two
// leading keywords and joins them with a single blank.
QString storedForm(QString statement) {
  // "Create  TABLE" with two blanks is 13 characters, so exactly that prefix is swapped for the
  // 12-character "CREATE TABLE"; for example "Create  TABLE [TagList](..." becomes "CREATE TABLE
  // [TagList](...". Texts that already start with "CREATE TABLE" pass through unchanged.
  if (statement.startsWith(QStringLiteral("Create  TABLE")))
    statement.replace(0, 13, QStringLiteral("CREATE TABLE"));
  // The expected index statements end with ';' but the text SQLite keeps has no trailing
  // semicolon, so it is dropped before comparing.
  if (statement.endsWith(QLatin1Char(';'))) statement.chop(1);
  return statement;
}

// Counts rows of the table's own file and table name. The where text is pasted after the table
// name and any values bind to its placeholders; with no clause the query is "select count(*) from
// X " with a harmless trailing blank.
int rowCount(SQLiteDatabase* table, const QString& where = QString(),
             const QVariantList& values = {}) {
  // Goes through scalar on the file path, not through the table object, so the count reads what
  // was actually written to the file.
  return scalar(table->getDatabasePath(),
                QStringLiteral("select count(*) from %1 %2").arg(table->getTableName(), where),
                values)
      .toInt();
}

// Returns 64 bytes where byte i is (i*31 + seed) & 0xff. For seed 1 the array starts 1, 32, 63;
// for seed 2 it starts 2, 33, 64. Different seeds therefore give different blobs, so a test can
// tell which thumbnail or face blob ended up in which row.
QByteArray someBytes(int seed) {
  QByteArray bytes(64, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 31 + seed) & 0xff);
  return bytes;
}

}  // namespace

// Each test function starts on freshly made database files: init wipes the data folders and opens
// the service, and cleanup closes it again.
class TestDbTables : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls init before and cleanup after every test function, and again for every row of a
  // data-driven test.
  void init();
  void cleanup();

  // Each _data function names its rows after a table class, or gives the class in a column, and
  // the matching test resolves it with tableByClass.
  void tableIdentity_data();
  void tableIdentity();
  void createStatementsAreStoredExactly_data();
  void createStatementsAreStoredExactly();
  void columnListsMatchStoredTables_data();
  void columnListsMatchStoredTables();
  void indexesArePresent_data();
  void indexesArePresent();
  void createTableRunsOnlyWhenMissing();
  void videoIndexIsCreatedWhenOpened();
  void smallThumbnailFilesAreMadeWithLargePages();

  // The tests from here on drive the record operations of single tables and check the resulting
  // rows by reading the files directly.
  void imageInfoStoresEveryColumnAndDefaults();
  void imageInfoKeepsDuplicatePathsAndDeletesThemAll();
  void thumbnailTablesAreIndependent();
  void thumbnailUpdateRewritesOnlyItsPath();
  void tagsStartAtOneRenameAndSortByCharacterCode();
  void addressesStartAtOneAndMove();
  void albumsStoreDefaultsAndKeepMembershipsOfDeletedHead();
  void updateStubsReturnFalseAndChangeNothing();
  void membershipFileIdRoundTripsAndUpdates();
  void peopleGroupMembersGoWithTheirGroup();
  void imageFaceInsertStoresEveryColumn();
  void imageFaceUpdateWritesChosenColumns_data();
  void imageFaceUpdateWritesChosenColumns();
  void peopleFaceMatchesExactRectangleOnly();
  void peopleInfoLeavesFaceEmptyAndDeletesByName();
  void videoInsertReadsBackNewestIdOfPath();
  void videoInsertFailureKeepsId();
  void regression_failedMembershipInsertReportedAsSuccess();
  void videoDeleteRemovesMarkedRanges();
  void playListInsertTakesFirstIdOfKey();
  void playListMappingReadsBackIdAndFileId();
  void onlinePositionsEndUpAsText();

  // These tests check that unusual texts, dates and doubles come back from the files exactly as
  // they were given.
  void hostileTextsAreStoredExactly_data();
  void hostileTextsAreStoredExactly();
  void regression_faceUpdateSplicedNamesIntoStatement();
  void datesKeepMilliseconds();
  void doublesKeepFullPrecision();
};

// Removing the folders first means every test begins with new files made by the classes' own
// create code. Both Initialize calls are needed: the tests below reopen the thumbnail file with
// Initialize(true) and the video file with Initialize(false), so after these two calls every table
// in tableByClass is open.
void TestDbTables::init() {
  dbtest::removeDataFolders();
  service()->Initialize(true);
  service()->Initialize(false);
}

// One UnInitialize for each of the two Initialize calls that init makes.
void TestDbTables::cleanup() {
  service()->UnInitialize();
  service()->UnInitialize();
}

// Gives, for each class, its connection name, file name, table name and whether it lives in the
// video data folder. Several classes share one file, for example ImageInfo.db holds ImageInfo,
// TagList, AddrList, PeopleGroup and PeopleGroupPeopleList. The four thumbnail sizes share one
// table name, each in its own file.
void TestDbTables::tableIdentity_data() {
  QTest::addColumn<QString>("connection");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("table");
  QTest::addColumn<bool>("video");

  // cls becomes the row name and is not a column; tableIdentity gets it back through the data tag.
  struct Row {
    const char* cls;
    const char* connection;
    const char* file;
    const char* table;
    bool video;
  };
  const Row all[] = {
      {"ImageInfoDB", "ImageInfo", "ImageInfo.db", "ImageInfo", false},
      {"ImageThumbnailMiniDB", "ImageThumbnail_Mini", "ImageThumbnail_Mini.db", "ImageThumbnail",
       false},
      {"ImageThumbnailSmallDB", "ImageThumbnail_Small", "ImageThumbnail_Small.db", "ImageThumbnail",
       false},
      {"ImageThumbnailMediumDB", "ImageThumbnail_Medium", "ImageThumbnail_Medium.db",
       "ImageThumbnail", false},
      {"ImageThumbnailLargeDB", "ImageThumbnail_Large", "ImageThumbnail_Large.db", "ImageThumbnail",
       false},
      {"TagListDB", "TagList", "ImageInfo.db", "TagList", false},
      {"AddrListDB", "AddrList", "ImageInfo.db", "AddrList", false},
      {"AlbumInfoDB", "AlbumInfo", "PhotoAlbumInfo.db", "AlbumInfo", false},
      {"AlbumFileListDB", "AlbumFileList", "PhotoAlbumInfo.db", "AlbumFileList", false},
      {"PeopleGroupDB", "PeopleGroup", "ImageInfo.db", "PeopleGroup", false},
      {"PeopleGroupPeopleListDB", "PeopleGroupPeopleList", "ImageInfo.db", "PeopleGroupPeopleList",
       false},
      {"ImageFaceInfoDB", "ImageFaceInfo", "ImageFaceInfo.db", "ImageFaceInfo", false},
      {"PeopleFaceDB", "PeopleFace", "MediaInfo.db", "PeopleFace", false},
      {"PeopleInfoDB", "PeopleInfo", "MediaInfo.db", "PeopleInfo", false},
      {"VideoInfoDB", "VideoInfo", "VideoInfo.db", "VideoInfo", true},
      {"VideoPlayListDB", "VideoPlayList", "VideoInfo.db", "VideoPlayList", true},
      {"VideoPlayListMappingDB", "VideoPlayListMappingInfo", "VideoInfo.db", "VideoPlayListMapping",
       true},
      {"OnlineImageInfoDB", "OnlineImageInfo", "OnlineMediaInfo.db", "OnlineImageInfo", false},
      {"OnlineImageThumbnailMiniDB", "OnlineImageThumbnail_Mini", "OnlineImageThumbnail_Mini.db",
       "OnlineImageThumbnail", false},
      {"OnlineImageThumbnailSmallDB", "OnlineImageThumbnail_Small", "OnlineImageThumbnail_Small.db",
       "OnlineImageThumbnail", false},
      {"OnlineImageThumbnailMediumDB", "OnlineImageThumbnail_Medium",
       "OnlineImageThumbnail_Medium.db", "OnlineImageThumbnail", false},
      {"OnlineImageThumbnailLargeDB", "OnlineImageThumbnail_Large", "OnlineImageThumbnail_Large.db",
       "OnlineImageThumbnail", false},
      {"OnlineAlbumInfoDB", "OnlineAlbumInfo", "OnlineAlbumInfo.db", "OnlineAlbumInfo", false},
      {"OnlineAlbumFileListDB", "OnlineAlbumFileList", "OnlineAlbumInfo.db", "OnlineAlbumFileList",
       false},
  };
  // The row name is the class name, which tableByClass resolves in tableIdentity.
  for (const Row& row : all)
    QTest::newRow(row.cls) << row.connection << row.file << row.table << row.video;
}

void TestDbTables::tableIdentity() {
  QFETCH(QString, connection);
  QFETCH(QString, file);
  QFETCH(QString, table);
  QFETCH(bool, video);
  // currentDataTag() is the row name, which is the class name given in the data row.
  SQLiteDatabase* t = tableByClass(QTest::currentDataTag());
  QVERIFY(t);
  QCOMPARE(t->getConnectionName(), connection);
  QCOMPARE(t->getDatabaseName(), file);
  QCOMPARE(t->getTableName(), table);
  // Rows marked video must sit under the video data path and all others under the photo data path.
  QCOMPARE(t->getDataFolder(), video ? GetOrvVideoDataPath() : GetOrvPhotoDataPath());
  // The full path is always the folder, a '/', then the file name, for example the photo folder +
  // "/ImageInfo.db".
  QCOMPARE(t->getDatabasePath(), t->getDataFolder() + QLatin1Char('/') + file);
}

// The expected lists come from schema::columnNames for each schema type. All four sizes of one
// thumbnail kind use the same type, because they differ only in the file they are stored in.
void TestDbTables::columnListsMatchStoredTables_data() {
  QTest::addColumn<QStringList>("columns");
  QTest::newRow("ImageInfoDB") << schema::columnNames<schema::ImageInfo>();
  // For "Small" this adds rows "ImageThumbnailSmallDB" and "OnlineImageThumbnailSmallDB", both
  // keys known to tableByClass.
  for (const char* size : {"Mini", "Small", "Medium", "Large"}) {
    QTest::newRow(qPrintable(QStringLiteral("ImageThumbnail%1DB").arg(size)))
        << schema::columnNames<schema::ImageThumbnail>();
    QTest::newRow(qPrintable(QStringLiteral("OnlineImageThumbnail%1DB").arg(size)))
        << schema::columnNames<schema::OnlineImageThumbnail>();
  }
  QTest::newRow("TagListDB") << schema::columnNames<schema::TagList>();
  QTest::newRow("AddrListDB") << schema::columnNames<schema::AddrList>();
  QTest::newRow("AlbumInfoDB") << schema::columnNames<schema::AlbumInfo>();
  QTest::newRow("AlbumFileListDB") << schema::columnNames<schema::AlbumFileList>();
  QTest::newRow("PeopleGroupDB") << schema::columnNames<schema::PeopleGroup>();
  QTest::newRow("PeopleGroupPeopleListDB") << schema::columnNames<schema::PeopleGroupPeopleList>();
  QTest::newRow("ImageFaceInfoDB") << schema::columnNames<schema::ImageFaceInfo>();
  QTest::newRow("PeopleFaceDB") << schema::columnNames<schema::PeopleFace>();
  QTest::newRow("PeopleInfoDB") << schema::columnNames<schema::PeopleInfo>();
  QTest::newRow("VideoInfoDB") << schema::columnNames<schema::VideoInfo>();
  QTest::newRow("VideoPlayListDB") << schema::columnNames<schema::VideoPlayList>();
  QTest::newRow("VideoPlayListMappingDB") << schema::columnNames<schema::VideoPlayListMapping>();
  QTest::newRow("OnlineImageInfoDB") << schema::columnNames<schema::OnlineImageInfo>();
  QTest::newRow("OnlineAlbumInfoDB") << schema::columnNames<schema::OnlineAlbumInfo>();
  QTest::newRow("OnlineAlbumFileListDB") << schema::columnNames<schema::OnlineAlbumFileList>();
}

// The whole-row reads select a table's column list and read each column by
// its place in that list: the list must be the table's columns, in order.
void TestDbTables::columnListsMatchStoredTables() {
  QFETCH(QStringList, columns);
  SQLiteDatabase* t = tableByClass(QTest::currentDataTag());
  QVERIFY(t);
  QStringList stored;
  for (const dbtest::Row& row :
       rows(t->getDatabasePath(), QStringLiteral("PRAGMA table_info(%1)").arg(t->getTableName())))
    stored << row.value(1).toString();
  // Comparing whole lists checks both the count and the order of the columns, which the reads by
  // position depend on.
  QCOMPARE(columns, stored);
}

// The texts are exactly what each class executes. TagList and AddrList use "Create  TABLE" with
// two blanks and no blank before '(', which storedForm brings into the form SQLite keeps.
// Everything after the two keywords, such as "integer" and "varchar(260)", is expected as written.
void TestDbTables::createStatementsAreStoredExactly_data() {
  QTest::addColumn<QString>("statement");
  // mediaModifyDate has a DEFAULT of CURRENT_TIMESTAMP. Unlike the thumbnail tables it uses
  // TIMESTAMP rather than TEXT.
  QTest::newRow("ImageInfoDB")
      << "CREATE TABLE [ImageInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[mediaModifyDate] TIMESTAMP DEFAULT CURRENT_TIMESTAMP NULL,[mediaRating] INTEGER NULL,[mediaTag] TEXT NULL,[mediaComment] TEXT NULL,[exifDate] INTEGER NULL,[orientation] INTEGER NULL,[latitude] REAL NULL,[longitude] REAL NULL,[altitude] REAL NULL,[address] TEXT NULL,[faceDetected] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsPhotoRoll] INTEGER NULL,[fIsLocalLost] INTEGER NULL)";
  const QString thumbnails =
      "CREATE TABLE [ImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)";
  const QString onlineThumbnails =
      "CREATE TABLE [OnlineImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)";
  // One text serves all four sizes of each kind, since each size has its own file holding a table
  // of the same name.
  for (const char* size : {"Mini", "Small", "Medium", "Large"}) {
    QTest::newRow(qPrintable(QStringLiteral("ImageThumbnail%1DB").arg(size))) << thumbnails;
    QTest::newRow(qPrintable(QStringLiteral("OnlineImageThumbnail%1DB").arg(size)))
        << onlineThumbnails;
  }
  QTest::newRow("TagListDB")
      << "Create  TABLE [TagList]([id] integer PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL,[tag] varchar(260) NOT NULL,[count] INTEGER NULL)";
  QTest::newRow("AddrListDB")
      << "Create  TABLE [AddrList]([id] integer PRIMARY KEY AUTOINCREMENT NOT NULL,[addr] varchar(260) NOT NULL,[count] INTEGER NULL,[latitude] REAL NULL,[longitude] REAL NULL,[altitude] REAL NULL)";
  QTest::newRow("AlbumInfoDB")
      << "CREATE TABLE [AlbumInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[albumRating] INTEGER NULL,[category] TEXT NULL,[ssDuration] INTEGER NULL,[ssColor] INTEGER NULL,[ssTransition] INTEGER NULL,[ssFIsMusicOn] INTEGER NULL,[ssMusicCount] INTEGER NULL,[ssMusicFullPathList] TEXT NULL,[ssFIsRepeated] INTEGER NULL,[ssFIsShuffled] INTEGER NULL)";
  QTest::newRow("AlbumFileListDB")
      << "CREATE TABLE [AlbumFileList] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)";
  QTest::newRow("PeopleGroupDB")
      << "CREATE TABLE [PeopleGroup] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[peopleGroupGUID] TEXT NULL)";
  QTest::newRow("PeopleGroupPeopleListDB")
      << "CREATE TABLE [PeopleGroupPeopleList] ([id] INTEGER PRIMARY KEY NOT NULL,[peopleGroupGUID] TEXT NULL,[peopleGUID] TEXT NULL)";
  // fileID is INTEGER here and in PeopleFace, but TEXT in the album and playlist membership
  // tables; membershipFileIdRoundTripsAndUpdates and playListMappingReadsBackIdAndFileId read that
  // TEXT column back as a number.
  QTest::newRow("ImageFaceInfoDB")
      << "CREATE TABLE [ImageFaceInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[fileID] INTEGER NULL,[peopleGUID] TEXT NULL,[left] INTEGER NULL,[top] INTEGER NULL,[right] INTEGER NULL,[bottom] INTEGER NULL,[nameType] INTEGER NULL,[name] TEXT NULL,[excludingName] TEXT NULL,[PlomaFaceFeature] BLOB NULL,[FaceThumbnail] BLOB NULL)";
  QTest::newRow("PeopleFaceDB")
      << "CREATE TABLE [PeopleFace] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[fileID] INTEGER NULL,[peopleGUID] TEXT NULL,[left] INTEGER NULL,[top] INTEGER NULL,[right] INTEGER NULL,[bottom] INTEGER NULL,[name] TEXT NULL,[FaceThumbnail] BLOB NULL)";
  QTest::newRow("PeopleInfoDB")
      << "CREATE TABLE [PeopleInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[email] TEXT NULL,[face] BLOB NULL,[description] TEXT NULL,[peopleGUID] TEXT NULL)";
  QTest::newRow("VideoInfoDB")
      << "CREATE TABLE [VideoInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[format] TEXT NULL,[createDate] TEXT NULL,[accessDate] TEXT NULL,[modifyDate] TEXT NULL,[rating] INTEGER NULL,[resolutionX] INTEGER NULL,[resolutionY] INTEGER NULL,[duration] INTEGER NULL,[aspectRatioX] INTEGER NULL,[aspectRatioY] INTEGER NULL,[artist] TEXT NULL,[genre] TEXT NULL,[thumbnail] BLOB NULL,[year] INTEGER NULL,[lastPlayed] TEXT NULL,[mostPlayed] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsCaptured] INTEGER NULL,[markIn] INTEGER NULL,[markOut] INTEGER NULL)";
  QTest::newRow("VideoPlayListDB")
      << "CREATE TABLE [VideoPlayList] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[rating] INTEGER NULL)";
  QTest::newRow("VideoPlayListMappingDB")
      << "CREATE TABLE [VideoPlayListMapping] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)";
  // latitude, longitude and altitude are TEXT here, where ImageInfo has REAL;
  // onlinePositionsEndUpAsText checks the effect.
  QTest::newRow("OnlineImageInfoDB")
      << "CREATE TABLE [OnlineImageInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[mediaModifyDate] TIMESTAMP DEFAULT CURRENT_TIMESTAMP NULL,[mediaRating] INTEGER NULL,[mediaTag] TEXT NULL,[mediaComment] TEXT NULL,[exifDate] INTEGER NULL,[orientation] INTEGER NULL,[latitude] TEXT NULL,[longitude] TEXT NULL,[altitude] TEXT NULL,[address] TEXT NULL,[category] TEXT NULL,[imageId] TEXT NULL,[syncUrl] TEXT NULL,[faceDetected] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsLocalLost] INTEGER NULL)";
  QTest::newRow("OnlineAlbumInfoDB")
      << "CREATE TABLE [OnlineAlbumInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[albumRating] INTEGER NULL,[albumId] TEXT NULL,[category] TEXT NULL)";
  QTest::newRow("OnlineAlbumFileListDB")
      << "CREATE TABLE [OnlineAlbumFileList] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)";
}

// Reads the sql column that sqlite_master keeps for the table's name and compares it with the
// expected text after storedForm.
void TestDbTables::createStatementsAreStoredExactly() {
  QFETCH(QString, statement);
  SQLiteDatabase* t = tableByClass(QTest::currentDataTag());
  QVERIFY(t);
  QCOMPARE(
      scalar(t->getDatabasePath(), "select sql from sqlite_master where type='table' and name=?",
             {t->getTableName()})
          .toString(),
      storedForm(statement));
}

// The row names describe one index each and the class goes in its own column, because ImageInfoDB
// and OnlineImageInfoDB each have three indexes.
void TestDbTables::indexesArePresent_data() {
  QTest::addColumn<QString>("cls");
  QTest::addColumn<QString>("statement");
  const QStringList sizes = {"Mini", "Small", "Medium", "Large"};
  QTest::newRow("ImageInfo fullPath")
      << "ImageInfoDB"
      << "CREATE INDEX [IDX_ImageInfo_fullPath] ON [ImageInfo] ([fullPath] ASC);";
  QTest::newRow("ImageInfo name")
      << "ImageInfoDB"
      << "CREATE INDEX [IDX_ImageInfo_name] ON [ImageInfo] ([name] ASC);";
  QTest::newRow("ImageInfo date")
      << "ImageInfoDB"
      << "CREATE INDEX [IDX_ImageInfo_mediaModifyDate] ON [ImageInfo] ([mediaModifyDate] ASC);";
  // Each local and online thumbnail size gets its own row, since each size's file must carry the
  // fullPath index on its own.
  for (const QString& size : sizes) {
    QTest::newRow(qPrintable("ImageThumbnail " + size))
        << "ImageThumbnail" + size + "DB"
        << "CREATE INDEX [IDX_ImageThumbnail_fullPath] ON [ImageThumbnail] ([fullPath] ASC);";
    QTest::newRow(qPrintable("OnlineImageThumbnail " + size))
        << "OnlineImageThumbnail" + size + "DB"
        << "CREATE INDEX [IDX_OnlineImageThumbnail_fullPath] ON [OnlineImageThumbnail] ([fullPath] ASC);";
  }
  QTest::newRow("TagList") << "TagListDB"
                           << "CREATE INDEX [IDX_TagList_tag] ON [TagList] ([tag] ASC);";
  QTest::newRow("AddrList") << "AddrListDB"
                            << "CREATE INDEX [IDX_AddrList_addr] ON [AddrList] ([addr] ASC);";
  QTest::newRow("OnlineImageInfo fullPath")
      << "OnlineImageInfoDB"
      << "CREATE INDEX [IDX_OnlineImageInfo_fullPath] ON [OnlineImageInfo] ([fullPath] ASC);";
  QTest::newRow("OnlineImageInfo name")
      << "OnlineImageInfoDB"
      << "CREATE INDEX [IDX_OnlineImageInfo_name] ON [OnlineImageInfo] ([name] ASC);";
  QTest::newRow("OnlineImageInfo date")
      << "OnlineImageInfoDB"
      << "CREATE INDEX [IDX_OnlineImageInfo_mediaModifyDate] ON [OnlineImageInfo] ([mediaModifyDate] ASC);";
}

void TestDbTables::indexesArePresent() {
  QFETCH(QString, cls);
  QFETCH(QString, statement);
  SQLiteDatabase* t = tableByClass(cls);
  QVERIFY(t);
  // Gathers the sql of every index whose tbl_name is the table. Rows whose sql is null turn into
  // empty strings, which never match an expected statement.
  const QVector<dbtest::Row> stored =
      rows(t->getDatabasePath(), "select sql from sqlite_master where type='index' and tbl_name=?",
           {t->getTableName()});
  QStringList texts;
  for (const dbtest::Row& row : stored) texts << row.first().toString();
  // Passes when any stored index text equals the expected one; on failure the message lists every
  // index text found, joined by " | ".
  QVERIFY2(texts.contains(storedForm(statement)), qPrintable(texts.join(" | ")));
}

// Checks that createTable looks a table up by name and creates it only when the name is missing.
void TestDbTables::createTableRunsOnlyWhenMissing() {
  ImageInfoDB* images = service()->getImageInfoDB();
  // isTableCreated answers for the name given, whatever table the object itself manages.
  QVERIFY(images->isTableCreated("ImageInfo"));
  QVERIFY(!images->isTableCreated("NoSuchTable"));

  // A fresh file has no table until createTable().
  QFile::remove(images->getDatabasePath());
  // After both UnInitialize calls and the folder removal, the table object can still be opened by
  // hand, and the test works on that connection alone.
  service()->UnInitialize();
  service()->UnInitialize();
  dbtest::removeDataFolders();
  // openConnection on its own gives a file with no tables, so the first isTableCreated is false.
  QVERIFY(images->openConnection());
  QVERIFY(!images->isTableCreated("ImageInfo"));
  QVERIFY(images->createTable());
  QVERIFY(images->isTableCreated("ImageInfo"));

  // A second call finds the table and executes nothing: a table of another
  // shape under the same name stays as it is.
  images->closeConnection();
  // Starts again from an empty file, then makes a one-column table named ImageInfo by hand.
  dbtest::removeDataFolders();
  QVERIFY(images->openConnection());
  QVERIFY(images->getDatabase().exec("create table ImageInfo (x)").lastError().type() ==
          QSqlError::NoError);
  // createTable still returns true, but the stored text shows that no statement ran. "create table
  // ImageInfo (x)" is kept as "CREATE TABLE ImageInfo (x)", because SQLite upper-cases the two
  // leading keywords.
  QVERIFY(images->createTable());
  QCOMPARE(scalar(images->getDatabasePath(), "select sql from sqlite_master where name='ImageInfo'")
               .toString(),
           QStringLiteral("CREATE TABLE ImageInfo (x)"));
  images->closeConnection();

  // Sets the service up as init does, so that cleanup finds it in the usual state.
  dbtest::removeDataFolders();
  service()->Initialize(true);
  service()->Initialize(false);
}

// New videos are looked up by their path: the video side gets the index
// when it is opened, on new and older files alike, and offering it again
// changes nothing.
// The small thumbnail files (rows of ~37 KB) are made with 32 KB pages and
// copy their log at the same ~4 MB as the other files; a file that exists
// keeps its page size and rows.
void TestDbTables::smallThumbnailFilesAreMadeWithLargePages() {
  // page_size is read from each file: 32768 for the local and online small thumbnail files, and
  // 4096 for the mini thumbnail file and ImageInfo.db.
  DatabaseService* s = service();
  QCOMPARE(scalar(s->getImageThumbnailSmallDB()->getDatabasePath(), "PRAGMA page_size").toInt(),
           32768);
  QCOMPARE(
      scalar(s->getOnlineImageThumbnailSmallDB()->getDatabasePath(), "PRAGMA page_size").toInt(),
      32768);
  QCOMPARE(scalar(s->getImageThumbnailMiniDB()->getDatabasePath(), "PRAGMA page_size").toInt(),
           4096);
  QCOMPARE(scalar(s->getImageInfoDB()->getDatabasePath(), "PRAGMA page_size").toInt(), 4096);
  // wal_autocheckpoint is a per-connection setting, so it is read through the table's own
  // connection. It counts pages: 125 pages × 32768 bytes = 4,096,000 bytes, the same as SQLite's
  // default of 1000 pages × 4096 bytes.
  QSqlQuery checkpoint =
      s->getImageThumbnailSmallDB()->getDatabase().exec("PRAGMA wal_autocheckpoint");
  QVERIFY(checkpoint.next());
  QCOMPARE(checkpoint.value(0).toInt(), 125);

  // An older file, made with SQLite's default pages.
  const QString path = s->getImageThumbnailSmallDB()->getDatabasePath();
  // After closing, the file and its -wal and -shm companions are removed, so that no old log is
  // carried into the new file.
  s->UnInitialize();
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  // scalar on the path makes the file anew with SQLite's default page size and one row, in the
  // shape of a file that existed before the larger pages.
  scalar(path,
         "CREATE TABLE [ImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] "
         "TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] "
         "TEXT NULL)");
  scalar(path, "INSERT INTO ImageThumbnail(fullPath) VALUES('/old.jpg')");
  // Opening it again must not change it: SQLite applies a page size only to an empty database, and
  // createTable finds the table, so the row survives.
  s->Initialize(true);
  QCOMPARE(scalar(path, "PRAGMA page_size").toInt(), 4096);
  QCOMPARE(scalar(path, "select fullPath from ImageThumbnail").toString(), QString("/old.jpg"));
}

// After init the video file already has the fullPath index; the test then removes it by hand and
// reopens the file.
void TestDbTables::videoIndexIsCreatedWhenOpened() {
  VideoInfoDB* videos = service()->getVideoInfoDB();
  const QString sql =
      "select count(*) from sqlite_master where type='index' and name='IDX_VideoInfo_fullPath'";
  QCOMPARE(scalar(videos->getDatabasePath(), sql).toInt(), 1);
  // One UnInitialize closes the connections, so the video table can be opened directly to drop the
  // index and closed again.
  service()->UnInitialize();
  QVERIFY(videos->openConnection());
  QVERIFY(videos->execBound("DROP INDEX IDX_VideoInfo_fullPath"));
  videos->closeConnection();
  service()->Initialize(false);  // an older file, made before the index
  // The count is back to 1 after Initialize(false), so opening the video side made the index
  // again.
  QCOMPARE(scalar(videos->getDatabasePath(), sql).toInt(), 1);
  // createIndex returns true on a file that already has the index, and the count stays at 1.
  QVERIFY(videos->createIndex());
  QCOMPARE(scalar(videos->getDatabasePath(), sql).toInt(), 1);
}

// Writes every column of ImageInfo once with set values and once with only a path, then reads both
// rows back in id order.
void TestDbTables::imageInfoStoresEveryColumnAndDefaults() {
  ImageInfoDB* images = service()->getImageInfoDB();
  DBImageInfo info;
  info.name = "a.jpg";
  info.fullPath = "/p/a.jpg";
  // 5,000,000,000 is beyond the 32-bit range, so the round trip shows that the BIGINT column keeps
  // 64 bits.
  info.fileSize = Q_INT64_C(5000000000);
  // The 123 ms check that the stored date keeps milliseconds.
  info.mediaModifyDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
  info.mediaRating = 5;
  info.mediaTag = "sea,sun";
  info.mediaComment = "comment";
  // exifDate is given as text although the column is INTEGER; text that is not a number stays text
  // and is compared as such.
  info.exifDate = "2024:05:06 07:08:09";
  info.orientation = 6;
  info.latitude = 47.5;
  info.longitude = -8.25;
  info.altitude = 412.0;
  info.address = "Harbour";
  info.faceDetected = true;
  info.fIsDeleted = true;
  info.fIsEdited = false;
  info.originalPath = "/p/orig.jpg";
  info.fIsPhotoRoll = true;
  info.fIsLocalLost = false;
  QVERIFY(images->insertRecord(&info));
  // id is still 0 after the insert: ImageInfoDB::insertRecord does not read the new id back,
  // unlike the video and playlist inserts below.
  QCOMPARE(info.id, 0);

  // Only fullPath is set here, so the second row shows the values used for fields left unset.
  DBImageInfo defaults;
  defaults.fullPath = "/p/default.jpg";
  QVERIFY(images->insertRecord(&defaults));

  const QVector<dbtest::Row> stored = rows(
      images->getDatabasePath(),
      "select name, fullPath, fileSize, mediaModifyDate, mediaRating, mediaTag, mediaComment, exifDate, "
      "orientation, latitude, longitude, altitude, address, faceDetected, fIsDeleted, fIsEdited, "
      "originalPath, fIsPhotoRoll, fIsLocalLost from ImageInfo order by id");
  QCOMPARE(stored.size(), 2);
  const dbtest::Row& r = stored[0];
  QCOMPARE(r[0].toString(), info.name);
  QCOMPARE(r[1].toString(), info.fullPath);
  QCOMPARE(r[2].toLongLong(), info.fileSize);
  QCOMPARE(r[3].toDateTime(), info.mediaModifyDate);
  QCOMPARE(r[4].toInt(), 5);
  QCOMPARE(r[5].toString(), info.mediaTag);
  QCOMPARE(r[6].toString(), info.mediaComment);
  QCOMPARE(r[7].toString(), info.exifDate);
  QCOMPARE(r[8].toInt(), 6);
  QCOMPARE(r[9].toDouble(), 47.5);
  QCOMPARE(r[10].toDouble(), -8.25);
  QCOMPARE(r[11].toDouble(), 412.0);
  QCOMPARE(r[12].toString(), info.address);
  // The bool fields are stored as the integers 1 and 0.
  QCOMPARE(r[13], QVariant(1LL));
  QCOMPARE(r[14], QVariant(1LL));
  QCOMPARE(r[15], QVariant(0LL));
  QCOMPARE(r[16].toString(), info.originalPath);
  QCOMPARE(r[17], QVariant(1LL));
  QCOMPARE(r[18], QVariant(0LL));

  const dbtest::Row& d = stored[1];
  // Unset fields come out as rating 3, latitude and longitude 10000.0, altitude -10000000.0 and
  // fIsDeleted 0.
  QCOMPARE(d[4].toInt(), 3);
  QCOMPARE(d[9].toDouble(), 10000.0);
  QCOMPARE(d[10].toDouble(), 10000.0);
  QCOMPARE(d[11].toDouble(), -10000000.0);
  QCOMPARE(d[14], QVariant(0LL));
}

// Shows that nothing makes fullPath unique, and that deleting by path removes every row with that
// path.
void TestDbTables::imageInfoKeepsDuplicatePathsAndDeletesThemAll() {
  ImageInfoDB* images = service()->getImageInfoDB();
  DBImageInfo info;
  info.fullPath = "/p/twice.jpg";
  QVERIFY(images->insertRecord(&info));
  // Inserting the same record twice gives two rows.
  QVERIFY(images->insertRecord(&info));
  info.fullPath = "/p/other.jpg";
  QVERIFY(images->insertRecord(&info));
  QCOMPARE(rowCount(images, "where fullPath=?", {"/p/twice.jpg"}), 2);

  // Both "/p/twice.jpg" rows go with one call, leaving only "/p/other.jpg".
  QVERIFY(images->deleteRecord("/p/twice.jpg"));
  QCOMPARE(rowCount(images), 1);
  // Deleting a path that has no row still returns true and changes nothing.
  QVERIFY(images->deleteRecord("/p/missing.jpg"));
  QCOMPARE(rowCount(images), 1);
}

// Each size and each kind has its own file, so a row in one thumbnail table shows up in no other.
void TestDbTables::thumbnailTablesAreIndependent() {
  DBImageThumbnail thumb;
  thumb.fullPath = "/p/a.jpg";
  thumb.thumbnail = someBytes(1);
  QVERIFY(service()->getImageThumbnailSmallDB()->insertRecord(&thumb));

  QCOMPARE(rowCount(service()->getImageThumbnailSmallDB()), 1);
  QCOMPARE(rowCount(service()->getImageThumbnailMiniDB()), 0);
  QCOMPARE(rowCount(service()->getImageThumbnailMediumDB()), 0);
  QCOMPARE(rowCount(service()->getImageThumbnailLargeDB()), 0);
  QCOMPARE(rowCount(service()->getOnlineImageThumbnailSmallDB()), 0);

  // An online row with the same path also stays in its own file; the local small count stays at 1.
  DBOnlineImageThumbnail online;
  online.fullPath = "/p/a.jpg";
  QVERIFY(service()->getOnlineImageThumbnailSmallDB()->insertRecord(&online));
  QCOMPARE(rowCount(service()->getOnlineImageThumbnailSmallDB()), 1);
  QCOMPARE(rowCount(service()->getImageThumbnailSmallDB()), 1);
}

// The thumbnail update finds its row by fullPath and rewrites the date and the blob of that row
// only.
void TestDbTables::thumbnailUpdateRewritesOnlyItsPath() {
  ImageThumbnailDB* large = service()->getImageThumbnailLargeDB();
  DBImageThumbnail a;
  a.fullPath = "/p/a.jpg";
  a.mediaModifyDate = QDateTime(QDate(2023, 1, 1), QTime(10, 0));
  a.thumbnail = someBytes(1);
  a.recordTimestamp = QDateTime(QDate(2023, 1, 2), QTime(10, 0));
  // b is a copy of a with another path, so the two rows differ only in fullPath until the update.
  DBImageThumbnail b = a;
  b.fullPath = "/p/b.jpg";
  QVERIFY(large->insertRecord(&a));
  QVERIFY(large->insertRecord(&b));

  // The new date has 789 ms and the blob uses seed 2, so both changes can be seen in the stored
  // row.
  a.mediaModifyDate = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 789));
  a.thumbnail = someBytes(2);
  QVERIFY(large->updateRecord(&a));
  const QVector<dbtest::Row> stored =
      rows(large->getDatabasePath(),
           "select fullPath, mediaModifyDate, thumbnail from ImageThumbnail order by id");
  QCOMPARE(stored[0][1].toDateTime(), a.mediaModifyDate);
  QCOMPARE(stored[0][2].toByteArray(), someBytes(2));
  // b's row keeps the seed-1 blob, so the update touched only a's path.
  QCOMPARE(stored[1][2].toByteArray(), someBytes(1));

  DBImageThumbnail missing = a;
  missing.fullPath = "/p/missing.jpg";
  // Updating a path with no row returns true and adds no row: the count stays 2.
  QVERIFY(large->updateRecord(&missing));
  QCOMPARE(rowCount(large), 2);

  QVERIFY(large->deleteRecord("/p/a.jpg"));
  QCOMPARE(rowCount(large), 1);
}

// Each tag insert makes a new row with count 1, duplicates included.
void TestDbTables::tagsStartAtOneRenameAndSortByCharacterCode() {
  TagListDB* tags = service()->getTagListDB();
  QVERIFY(tags->insertRecord("apple"));
  QVERIFY(tags->insertRecord("Zoo"));
  QVERIFY(tags->insertRecord("apple"));
  // The duplicate "apple" is a second row, so three rows have count 1.
  QCOMPARE(rowCount(tags, "where count=1"), 3);
  // "Zoo" comes before "apple" because 'Z' (90) is lower than 'a' (97) by character code.
  QCOMPARE(tags->queryRecord(), QStringList({"Zoo", "apple", "apple"}));

  // rows is used here only to run an update straight on the file, to give Zoo a count of 5.
  rows(tags->getDatabasePath(), "update TagList set count=5 where tag='Zoo'");
  // The rename changes only the tag text: Yak keeps the count 5 that Zoo had.
  QVERIFY(tags->updateRecord("Zoo", "Yak"));
  QCOMPARE(scalar(tags->getDatabasePath(), "select count from TagList where tag='Yak'").toInt(), 5);
  QCOMPARE(rowCount(tags, "where tag='Zoo'"), 0);
  // Renaming a tag that does not exist still returns true.
  QVERIFY(tags->updateRecord("none", "other"));

  // Deleting "apple" removes both of its rows.
  QVERIFY(tags->deleteRecord("apple"));
  QCOMPARE(tags->queryRecord(), QStringList({"Yak"}));
}

void TestDbTables::addressesStartAtOneAndMove() {
  AddrListDB* addresses = service()->getAddrListDB();
  DBAddressInfo info;
  info.addr = "Harbour";
  info.count = 7;
  info.latitude = 1.5;
  // count is given as 7, yet the stored count is 1: the insert always starts it at 1.
  QVERIFY(addresses->insertRecord(info));
  QCOMPARE(scalar(addresses->getDatabasePath(), "select count from AddrList").toInt(), 1);

  DBAddressInfo moved = info;
  moved.addr = "Old Harbour";
  moved.latitude = 2.5;
  moved.longitude = 3.5;
  moved.altitude = 4.5;
  // The update finds the row by its old address and writes the new address and coordinates, while
  // count stays 1 although moved.count is 7.
  QVERIFY(addresses->updateRecord("Harbour", moved));
  const dbtest::Row r = rows(addresses->getDatabasePath(),
                             "select addr, count, latitude, longitude, altitude from AddrList")
                            .value(0);
  QCOMPARE(r, dbtest::Row({"Old Harbour", 1LL, 2.5, 3.5, 4.5}));
  QCOMPARE(addresses->queryRecord(), QStringList({"Old Harbour"}));

  QVERIFY(addresses->deleteRecord("Old Harbour"));
  QCOMPARE(rowCount(addresses), 0);
}

// Checks the album defaults, and that deleting an album by GUID leaves its memberships until they
// are deleted by the same GUID.
void TestDbTables::albumsStoreDefaultsAndKeepMembershipsOfDeletedHead() {
  AlbumInfoDB* albums = service()->getAlbumInfoDB();
  AlbumFileListDB* members = service()->getAlbumFileListDB();
  DBAlbumInfo album;
  album.albumGUID = "{A1}";
  album.name = "Trip";
  QVERIFY(albums->insertRecord(&album));
  // With only GUID and name set, the row holds albumRating 3, ssDuration, ssColor and ssTransition
  // -1, and fIsDeleted 0.
  QCOMPARE(rows(albums->getDatabasePath(),
                "select albumRating, ssDuration, ssColor, ssTransition, fIsDeleted from AlbumInfo")
               .value(0),
           dbtest::Row({3LL, -1LL, -1LL, -1LL, 0LL}));

  DBAlbumFileList member;
  member.albumGUID = "{A1}";
  member.fullPath = "/p/a.jpg";
  QVERIFY(members->insertRecord(&member));
  // Two identical memberships are kept as two rows.
  QVERIFY(members->insertRecord(&member));

  // Deleting the album leaves both membership rows in place; they are removed only by the member
  // table's own delete.
  QVERIFY(albums->deleteRecord("{A1}"));
  QCOMPARE(rowCount(albums), 0);
  QCOMPARE(rowCount(members), 2);
  QVERIFY(members->deleteRecord("{A1}"));
  QCOMPARE(rowCount(members), 0);
}

// The updateRecord of each class here returns false and the stored row keeps its null name.
void TestDbTables::updateStubsReturnFalseAndChangeNothing() {
  DBAlbumInfo album;
  album.albumGUID = "{A}";
  QVERIFY(service()->getAlbumInfoDB()->insertRecord(&album));
  album.name = "changed";
  QVERIFY(!service()->getAlbumInfoDB()->updateRecord(&album));
  QCOMPARE(rowCount(service()->getAlbumInfoDB(), "where name is null"), 1);

  DBOnlineAlbumInfo onlineAlbum;
  QVERIFY(service()->getOnlineAlbumInfoDB()->insertRecord(&onlineAlbum));
  onlineAlbum.name = "changed";
  QVERIFY(!service()->getOnlineAlbumInfoDB()->updateRecord(&onlineAlbum));
  QCOMPARE(rowCount(service()->getOnlineAlbumInfoDB(), "where name is null"), 1);

  DBOnlineImageInfo onlinePhoto;
  QVERIFY(service()->getOnlineImageInfoDB()->insertRecord(&onlinePhoto));
  onlinePhoto.name = "changed";
  QVERIFY(!service()->getOnlineImageInfoDB()->updateRecord(&onlinePhoto));
  QCOMPARE(rowCount(service()->getOnlineImageInfoDB(), "where name is null"), 1);

  DBPeopleGroup group;
  QVERIFY(service()->getPeopleGroupDB()->insertRecord(&group));
  // The group-member and person records are never inserted: their updateRecord returns false even
  // with no row present.
  QVERIFY(!service()->getPeopleGroupDB()->updateRecord(&group));
  DBPeopleGroupPeopleList groupMember;
  QVERIFY(!service()->getPeopleGroupPeopleListDB()->updateRecord(&groupMember));
  PEOPLE_INFO person;
  QVERIFY(!service()->getPeopleInfoDB()->updateRecord(&person));
}

// Runs the same checks on the local and online membership tables; the base pointer gives the
// shared path and table name.
void TestDbTables::membershipFileIdRoundTripsAndUpdates() {
  for (bool online : {false, true}) {
    SQLiteDatabase* table =
        online ? static_cast<SQLiteDatabase*>(service()->getOnlineAlbumFileListDB())
               : service()->getAlbumFileListDB();
    DBAlbumFileList local;
    DBOnlineAlbumFileList remote;
    local.albumGUID = remote.albumGUID = "{G}";
    local.fullPath = remote.fullPath = "/p/a.jpg";
    // fileID goes into a TEXT column, so it is stored as the text "42", which still reads back as
    // the number 42.
    local.fileID = remote.fileID = 42;
    QVERIFY(online ? service()->getOnlineAlbumFileListDB()->insertRecord(&remote)
                   : service()->getAlbumFileListDB()->insertRecord(&local));
    const QString select = QStringLiteral("select id, fileID from %1").arg(table->getTableName());
    const dbtest::Row stored = rows(table->getDatabasePath(), select).value(0);
    QCOMPARE(stored.value(1).toString(), QStringLiteral("42"));
    QCOMPARE(stored.value(1).toInt(), 42);

    // The update uses the id taken from the stored row, then checks that fileID 43 replaced 42.
    local.id = remote.id = stored.value(0).toInt();
    local.fileID = remote.fileID = 43;
    QVERIFY(online ? service()->getOnlineAlbumFileListDB()->updateRecord(&remote)
                   : service()->getAlbumFileListDB()->updateRecord(&local));
    QCOMPARE(rows(table->getDatabasePath(), select).value(0).value(1).toInt(), 43);
  }
}

// Checks the group insert, and that deleting members by group GUID removes only that group's
// members.
void TestDbTables::peopleGroupMembersGoWithTheirGroup() {
  DBPeopleGroup group;
  group.peopleGroupGUID = "{G1}";
  group.name = "Family";
  group.createTime = QDateTime(QDate(2022, 1, 1), QTime(0, 0));
  group.thumbnail = someBytes(3);
  QVERIFY(service()->getPeopleGroupDB()->insertRecord(&group));
  QCOMPARE(rows(service()->getPeopleGroupDB()->getDatabasePath(),
                "select name, thumbnail, peopleGroupGUID from PeopleGroup")
               .value(0),
           dbtest::Row({"Family", someBytes(3), "{G1}"}));

  PeopleGroupPeopleListDB* members = service()->getPeopleGroupPeopleListDB();
  // Two members of {G1} and one of {G2}.
  for (const char* person : {"{P1}", "{P2}"}) {
    DBPeopleGroupPeopleList member;
    member.peopleGroupGUID = "{G1}";
    member.peopleGUID = person;
    QVERIFY(members->insertRecord(&member));
  }
  DBPeopleGroupPeopleList other;
  other.peopleGroupGUID = "{G2}";
  QVERIFY(members->insertRecord(&other));

  // Only the two {G1} rows go, so 1 row remains; the group is deleted on its own afterwards.
  QVERIFY(members->deleteRecord("{G1}"));
  QCOMPARE(rowCount(members), 1);
  QVERIFY(service()->getPeopleGroupDB()->deleteRecord("{G1}"));
  QCOMPARE(rowCount(service()->getPeopleGroupDB()), 0);
}

// Writes every column of ImageFaceInfo; fileID comes back as the integer 4 because its column is
// INTEGER.
void TestDbTables::imageFaceInsertStoresEveryColumn() {
  ImageFaceInfoDB* faces = service()->getImageFaceInfoDB();
  DBImageFaceInfo face;
  face.fullPath = "/p/a.jpg";
  face.fileID = 4;
  face.peopleGUID = "{P}";
  face.left = 1;
  face.top = 2;
  face.right = 3;
  face.bottom = 4;
  face.nameType = 2;
  face.name = "Ann";
  face.excludingName = "Bob";
  face.PlomaFaceFeature = someBytes(5);
  face.FaceThumbnail = someBytes(6);
  QVERIFY(faces->insertRecord(&face));
  QCOMPARE(rows(faces->getDatabasePath(),
                "select fullPath, fileID, peopleGUID, left, top, right, bottom, nameType, name, "
                "excludingName, PlomaFaceFeature, FaceThumbnail from ImageFaceInfo")
               .value(0),
           dbtest::Row({"/p/a.jpg", 4LL, "{P}", 1LL, 2LL, 3LL, 4LL, 2LL, "Ann", "Bob", someBytes(5),
                        someBytes(6)}));

  // The face is deleted by its row id.
  const int id = scalar(faces->getDatabasePath(), "select id from ImageFaceInfo").toInt();
  QVERIFY(faces->deleteRecord(id));
  QCOMPARE(rowCount(faces), 0);
}

// flags is a bit set: 1 writes fileID, 2 nameType, 4 name and 8 excludingName. 13 is 1 + 4 + 8, so
// only nameType keeps its old 0. With 0 the update returns false and writes nothing.
void TestDbTables::imageFaceUpdateWritesChosenColumns_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<bool>("result");
  QTest::addColumn<dbtest::Row>("expected");  // fileID, nameType, name, excludingName
  QTest::newRow("none") << 0 << false << dbtest::Row({1LL, 0LL, "old", "oldEx"});
  QTest::newRow("fileID") << 1 << true << dbtest::Row({3LL, 0LL, "old", "oldEx"});
  QTest::newRow("nameType") << 2 << true << dbtest::Row({1LL, 1LL, "old", "oldEx"});
  QTest::newRow("name") << 4 << true << dbtest::Row({1LL, 0LL, "A1", "oldEx"});
  QTest::newRow("excludingName") << 8 << true << dbtest::Row({1LL, 0LL, "old", "B2"});
  QTest::newRow("fileID, name, excludingName") << 13 << true << dbtest::Row({3LL, 0LL, "A1", "B2"});
  QTest::newRow("all") << 15 << true << dbtest::Row({3LL, 1LL, "A1", "B2"});
}

// Two identical rows are inserted, so the update must find its row by id alone.
void TestDbTables::imageFaceUpdateWritesChosenColumns() {
  QFETCH(int, flags);
  QFETCH(bool, result);
  QFETCH(dbtest::Row, expected);
  ImageFaceInfoDB* faces = service()->getImageFaceInfoDB();
  DBImageFaceInfo face;
  face.fileID = 1;
  face.name = "old";
  face.excludingName = "oldEx";
  QVERIFY(faces->insertRecord(&face));
  QVERIFY(faces->insertRecord(&face));
  // max(id) is the second row; the first row's id is taken as one less, which holds on the fresh
  // table made by init.
  face.id = scalar(faces->getDatabasePath(), "select max(id) from ImageFaceInfo").toInt();

  face.fileID = 3;
  face.nameType = 1;
  face.name = "A1";
  face.excludingName = "B2";
  // nameType was never set before the insert, so its old value in the expected rows is 0.
  QCOMPARE(faces->updateRecord(&face, flags), result);
  const QString select =
      "select fileID, nameType, name, excludingName from ImageFaceInfo where id=?";
  QCOMPARE(rows(faces->getDatabasePath(), select, {face.id}).value(0), expected);
  // The other row is untouched.
  QCOMPARE(rows(faces->getDatabasePath(), select, {face.id - 1}).value(0),
           dbtest::Row({1LL, 0LL, "old", "oldEx"}));
}

// Checks that the PeopleFace update and delete match the path and all four rectangle edges
// exactly.
void TestDbTables::peopleFaceMatchesExactRectangleOnly() {
  PeopleFaceDB* faces = service()->getPeopleFaceDB();
  PEOPLE_FACE face;
  face.fullPath = "/p/a.jpg";
  face.left = 10;
  face.top = 20;
  face.right = 30;
  face.bottom = 40;
  face.name = "first";
  QVERIFY(faces->insertRecord(&face));
  QVERIFY(faces->insertRecord(&face));
  PEOPLE_FACE elsewhere = face;
  elsewhere.fullPath = "/p/b.jpg";
  // A third row with the same rectangle in another file must never be matched.
  QVERIFY(faces->insertRecord(&elsewhere));

  PEOPLE_FACE offByOne = face;
  offByOne.right = 31;
  offByOne.name = "wrong";
  // right 31 differs from the stored 30 by one, so no row changes, though the call still returns
  // true.
  QVERIFY(faces->updateRecord(&offByOne));
  QCOMPARE(rowCount(faces, "where name='wrong'"), 0);

  face.name = "Ann";
  // Both rows of /p/a.jpg with this rectangle get the name; the /p/b.jpg row keeps "first".
  QVERIFY(faces->updateRecord(&face));
  QCOMPARE(rowCount(faces, "where name='Ann'"), 2);
  QCOMPARE(rowCount(faces, "where name='first'"), 1);

  // Deleting by the record removes both matching rows, leaving only the /p/b.jpg row, which is
  // then deleted by id.
  QVERIFY(faces->deleteRecord(face));
  QCOMPARE(rowCount(faces), 1);
  const int id = scalar(faces->getDatabasePath(), "select id from PeopleFace").toInt();
  QVERIFY(faces->deleteRecord(id));
  QCOMPARE(rowCount(faces), 0);
}

// The insert leaves face null, and deleting by name removes every row with that name.
void TestDbTables::peopleInfoLeavesFaceEmptyAndDeletesByName() {
  PeopleInfoDB* people = service()->getPeopleInfoDB();
  PEOPLE_INFO person;
  person.name = "Ann";
  person.email = "ann@example.org";
  person.description = "d";
  person.peopleGUID = "{P}";
  QVERIFY(people->insertRecord(&person));
  QVERIFY(people->insertRecord(&person));
  // face is null gives 1 for the first row.
  QCOMPARE(rows(people->getDatabasePath(),
                "select name, email, face is null, description, peopleGUID from PeopleInfo")
               .value(0),
           dbtest::Row({"Ann", "ann@example.org", 1LL, "d", "{P}"}));
  QVERIFY(people->deleteRecord("Ann"));
  QCOMPARE(rowCount(people), 0);
}

// The video insert reads the new id back into the record.
void TestDbTables::videoInsertReadsBackNewestIdOfPath() {
  VideoInfoDB* videos = service()->getVideoInfoDB();
  DBVideoInfo video;
  video.fullPath = "/v/a.mp4";
  video.name = "a.mp4";
  // 6,000,000,000 is beyond the 32-bit range, and markIn, markOut and rating read back as -1, -1
  // and 0 when not set.
  video.fileSize = Q_INT64_C(6000000000);
  video.duration = 61234;
  video.thumbnail = someBytes(7);
  video.fIsCaptured = true;
  QVERIFY(videos->insertRecord(&video));
  const int first = video.id;
  QVERIFY(first > 0);
  QCOMPARE(
      rows(videos->getDatabasePath(),
           "select name, fileSize, duration, thumbnail, fIsCaptured, markIn, markOut, rating "
           "from VideoInfo where id=?",
           {first})
          .value(0),
      dbtest::Row({"a.mp4", Q_INT64_C(6000000000), 61234LL, someBytes(7), 1LL, -1LL, -1LL, 0LL}));

  // Same path with another marked range, and the id reset to 0. The insert must set it to the
  // newest id for that path, which here equals max(id).
  DBVideoInfo range = video;
  range.id = 0;
  range.markIn = 1000;
  range.markOut = 2000;
  QVERIFY(videos->insertRecord(&range));
  QVERIFY(range.id > first);
  QCOMPARE(scalar(videos->getDatabasePath(), "select max(id) from VideoInfo").toInt(), range.id);
}

// The insert is run through dbtest::onOtherThread and is expected to fail; a failed insert must
// return false and leave the record's id at 77.
void TestDbTables::videoInsertFailureKeepsId() {
  VideoInfoDB* videos = service()->getVideoInfoDB();
  DBVideoInfo video;
  video.id = 77;
  video.fullPath = "/v/a.mp4";
  bool inserted = true;
  dbtest::onOtherThread([&] { inserted = videos->insertRecord(&video); });
  QVERIFY(!inserted);
  QCOMPARE(video.id, 77);
}

// A membership insert that failed still reported the read-back's success and
// took the id of an older identical row.
void TestDbTables::regression_failedMembershipInsertReportedAsSuccess() {
  // A first insert succeeds, so an identical older row exists that a read-back could find.
  DBVideoPlayListMappingInfo entry;
  entry.albumGUID = "{L}";
  entry.fullPath = "/v/a.mp4";
  QVERIFY(service()->getVideoPlayListMappingDB()->insertRecord(&entry));
  DBVideoPlayListMappingInfo again = entry;
  again.id = 5;
  bool mapped = true;
  // This insert is expected to fail; it must report false and keep id 5, not take the id of the
  // older row.
  dbtest::onOtherThread(
      [&] { mapped = service()->getVideoPlayListMappingDB()->insertRecord(&again); });
  QVERIFY(!mapped);
  QCOMPARE(again.id, 5);
}

// Deleting by path removes both /v/a.mp4 rows, including the one with a marked range, and keeps
// /v/b.mp4.
void TestDbTables::videoDeleteRemovesMarkedRanges() {
  VideoInfoDB* videos = service()->getVideoInfoDB();
  DBVideoInfo video;
  video.fullPath = "/v/a.mp4";
  QVERIFY(videos->insertRecord(&video));
  video.markIn = 5;
  video.markOut = 9;
  QVERIFY(videos->insertRecord(&video));
  video.fullPath = "/v/b.mp4";
  QVERIFY(videos->insertRecord(&video));
  QVERIFY(videos->deleteRecord("/v/a.mp4"));
  QCOMPARE(rowCount(videos), 1);
}

// A second playlist with the same albumGUID is stored as a new row, but its record gets the id of
// the first row with that GUID.
void TestDbTables::playListInsertTakesFirstIdOfKey() {
  VideoPlayListDB* lists = service()->getVideoPlayListDB();
  DBVideoPlayListInfo list;
  list.albumGUID = "{L1}";
  list.name = "Holidays";
  list.createTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 8));
  QVERIFY(lists->insertRecord(&list));
  const int first = list.id;
  QVERIFY(first > 0);

  DBVideoPlayListInfo again = list;
  again.id = 0;
  // again.id becomes first although two rows now exist.
  QVERIFY(lists->insertRecord(&again));
  QCOMPARE(again.id, first);
  QCOMPARE(rowCount(lists), 2);
  // The first row shows the defaults rating 0 and fIsDeleted 0.
  QCOMPARE(rows(lists->getDatabasePath(),
                "select name, rating, fIsDeleted from VideoPlayList where id=?", {first})
               .value(0),
           dbtest::Row({"Holidays", 0LL, 0LL}));
}

// Unlike the playlist table, each mapping insert reads back the id of its own new row.
void TestDbTables::playListMappingReadsBackIdAndFileId() {
  VideoPlayListMappingDB* mapping = service()->getVideoPlayListMappingDB();
  DBVideoPlayListMappingInfo entry;
  entry.albumGUID = "{L1}";
  entry.fullPath = "/v/a.mp4";
  entry.fileID = 42;
  QVERIFY(mapping->insertRecord(&entry));
  QVERIFY(entry.id > 0);
  const QVariant fileId = scalar(mapping->getDatabasePath(),
                                 "select fileID from VideoPlayListMapping where id=?", {entry.id});
  QCOMPARE(fileId.toInt(), 42);

  DBVideoPlayListMappingInfo second = entry;
  second.fileID = 43;
  // A second entry with the same GUID and path gets a larger id.
  QVERIFY(mapping->insertRecord(&second));
  QVERIFY(second.id > entry.id);

  entry.fileID = 44;
  // The update finds the row by entry.id, so only that row's fileID becomes 44.
  QVERIFY(mapping->updateRecord(&entry));
  QCOMPARE(scalar(mapping->getDatabasePath(), "select fileID from VideoPlayListMapping where id=?",
                  {entry.id})
               .toInt(),
           44);

  // Deleting by id removes one row; deleting by album GUID then removes the rest.
  QVERIFY(mapping->deleteRecord(entry.id));
  QCOMPARE(rowCount(mapping), 1);
  QVERIFY(mapping->deleteRecord(QStringLiteral("{L1}")));
  QCOMPARE(rowCount(mapping), 0);
}

// The three position columns are TEXT, so numbers written to them are stored as text.
void TestDbTables::onlinePositionsEndUpAsText() {
  OnlineImageInfoDB* online = service()->getOnlineImageInfoDB();
  DBOnlineImageInfo info;
  info.fullPath = "http://host/a.jpg";
  info.latitude = 47.25;
  info.longitude = -122.5;
  info.category = "c";
  info.imageId = "i";
  info.syncUrl = "s";
  info.fIsLocalLost = true;
  QVERIFY(online->insertRecord(&info));
  const dbtest::Row r =
      rows(online->getDatabasePath(),
           "select typeof(latitude), latitude, longitude, altitude, category, imageId, syncUrl, "
           "fIsLocalLost, mediaRating from OnlineImageInfo")
          .value(0);
  // typeof shows "text": a column with TEXT affinity turns numbers into text. The values still
  // read back as 47.25 and -122.5.
  QCOMPARE(r.value(0).toString(), QStringLiteral("text"));
  QCOMPARE(r.value(1).toDouble(), 47.25);
  QCOMPARE(r.value(2).toDouble(), -122.5);
  // altitude was not set and comes out as -10000000.0, the same value an unset ImageInfo altitude
  // gets.
  QCOMPARE(r.value(3).toDouble(), -10000000.0);
  // mid(4) takes the last five columns: category, imageId, syncUrl, fIsLocalLost and mediaRating,
  // which defaults to 3.
  QCOMPARE(dbtest::Row(r.mid(4)), dbtest::Row({"c", "i", "s", 1LL, 3LL}));
  QVERIFY(online->deleteRecord("http://host/a.jpg"));
  QCOMPARE(rowCount(online), 0);
}

// Each text would break or change an SQL statement if it were pasted into one, so the round trips
// below show the values are bound instead.
void TestDbTables::hostileTextsAreStoredExactly_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("quotes") << QStringLiteral("O'Brien \"quoted\" ''");
  QTest::newRow("semicolon") << QStringLiteral("a'); DROP TABLE ImageInfo; --");
  QTest::newRow("comment") << QStringLiteral("-- not a comment /* nor this */");
  // The length 12 is given so the embedded NUL is kept: "before" (6) + NUL (1) + "after" (5).
  QTest::newRow("NUL") << QString::fromUtf16(u"before\0after", 12);
  QTest::newRow("non-BMP") << QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E caf\xC3\xA9");
  QTest::newRow("placeholders") << QStringLiteral("? :name %1 %2");
}

// Sends the same text through the ImageInfo insert, the tag insert and query, and the PeopleFace
// insert and update, then deletes each row by that text.
void TestDbTables::hostileTextsAreStoredExactly() {
  QFETCH(QString, text);
  ImageInfoDB* images = service()->getImageInfoDB();
  DBImageInfo info;
  info.name = text;
  info.fullPath = text;
  info.mediaComment = text;
  QVERIFY(images->insertRecord(&info));
  QCOMPARE(rows(images->getDatabasePath(), "select name, fullPath, mediaComment from ImageInfo")
               .value(0),
           dbtest::Row({text, text, text}));

  TagListDB* tags = service()->getTagListDB();
  QVERIFY(tags->insertRecord(text));
  QCOMPARE(tags->queryRecord(), QStringList({text}));

  PeopleFaceDB* faces = service()->getPeopleFaceDB();
  PEOPLE_FACE face;
  face.fullPath = text;
  QVERIFY(faces->insertRecord(&face));
  face.name = text;
  QVERIFY(faces->updateRecord(&face));
  QCOMPARE(scalar(faces->getDatabasePath(), "select name from PeopleFace").toString(), text);

  // Each delete must find its row by the exact text, so the counts below reach 0.
  QVERIFY(images->deleteRecord(text));
  QVERIFY(tags->deleteRecord(text));
  QVERIFY(faces->deleteRecord(face));
  QCOMPARE(rowCount(images), 0);
  QCOMPARE(rowCount(tags), 0);
  QCOMPARE(rowCount(faces), 0);
  // The table still exists after the text containing "DROP TABLE ImageInfo" was stored.
  QVERIFY(images->isTableCreated("ImageInfo"));
}

// Names were put into the face update between double quotes: a quote broke
// the statement and a double-quoted column name was read as that column.
void TestDbTables::regression_faceUpdateSplicedNamesIntoStatement() {
  // Only name and excludingName are chosen, so fileID must stay 0 whatever the names contain.
  ImageFaceInfoDB* faces = service()->getImageFaceInfoDB();
  DBImageFaceInfo face;
  face.fullPath = "/p/a.jpg";
  QVERIFY(faces->insertRecord(&face));
  face.id = scalar(faces->getDatabasePath(), "select id from ImageFaceInfo").toInt();

  // "fullPath" would come out as the path if read as a column, and the third name would set fileID
  // to 9 if it became part of the statement.
  const QStringList names = {"fullPath", "say \"hi\"", "x\", fileID=\"9"};
  for (const QString& name : names) {
    face.name = name;
    face.excludingName = name;
    QVERIFY(faces->updateRecord(
        &face, ImageFaceInfoDB::UpdateName | ImageFaceInfoDB::UpdateExcludingName));
    QCOMPARE(rows(faces->getDatabasePath(), "select name, excludingName, fileID from ImageFaceInfo")
                 .value(0),
             dbtest::Row({name, name, 0LL}));
  }
}

// 987 ms just before the year's end checks that milliseconds survive a round trip.
void TestDbTables::datesKeepMilliseconds() {
  const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58, 987));
  DBImageInfo photo;
  photo.mediaModifyDate = when;
  QVERIFY(service()->getImageInfoDB()->insertRecord(&photo));
  QCOMPARE(scalar(service()->getImageInfoDB()->getDatabasePath(),
                  "select mediaModifyDate from ImageInfo")
               .toDateTime(),
           when);

  DBVideoInfo video;
  video.fullPath = "/v/a.mp4";
  // The four video dates are 0 to 3 ms apart, so a change in precision or a mix-up between columns
  // shows in the loop below.
  video.createDate = when;
  video.accessDate = when.addMSecs(1);
  video.modifyDate = when.addMSecs(2);
  video.lastPlayed = when.addMSecs(3);
  QVERIFY(service()->getVideoInfoDB()->insertRecord(&video));
  const dbtest::Row r = rows(service()->getVideoInfoDB()->getDatabasePath(),
                             "select createDate, accessDate, modifyDate, lastPlayed from VideoInfo")
                            .value(0);
  for (int i = 0; i < 4; ++i) QCOMPARE(r.value(i).toDateTime(), when.addMSecs(i));
}

// Doubles with many significant digits, and 0.1 + 0.2, which is 0.30000000000000004 rather than
// 0.3, go through two REAL columns in two tables.
void TestDbTables::doublesKeepFullPrecision() {
  DBImageInfo photo;
  photo.latitude = 47.123456789012345;
  photo.longitude = -122.98765432109876;
  photo.altitude = 0.1 + 0.2;
  QVERIFY(service()->getImageInfoDB()->insertRecord(&photo));
  DBAddressInfo address;
  address.addr = "a";
  address.latitude = photo.latitude;
  QVERIFY(service()->getAddrListDB()->insertRecord(address));

  const dbtest::Row r = rows(service()->getImageInfoDB()->getDatabasePath(),
                             "select latitude, longitude, altitude from ImageInfo")
                            .value(0);
  QCOMPARE(r.value(0).toDouble(), photo.latitude);
  QCOMPARE(r.value(1).toDouble(), photo.longitude);
  QCOMPARE(r.value(2).toDouble(), photo.altitude);
  QCOMPARE(scalar(service()->getAddrListDB()->getDatabasePath(), "select latitude from AddrList")
               .toDouble(),
           photo.latitude);
}

// QTEST_GUILESS_MAIN builds a main() with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestDbTables)
#include "test_db_tables.moc"

// Catalogue reads that stop part way on a damaged page: the collections,
// albums and play lists say that they hold only part, and a member save
// from them leaves the rows they never read.
#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoOnlineAlbums.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvVideoPlaylists.h"

using namespace modeltest;

namespace {

const QString kImageDb = photoDb("ImageInfo.db");
const QString kAlbumDb = photoDb("PhotoAlbumInfo.db");
const QString kOnlineImageDb = photoDb("OnlineMediaInfo.db");
const QString kOnlineAlbumDb = photoDb("OnlineAlbumInfo.db");
const QString kVideoDb = videoDb("VideoInfo.db");

// Enough rows for a table to fill several leaf pages, so that one in the
// middle leaves rows readable on either side of it.
const int kItems = 240;

// Closes the service's connections, which folds each file's write-ahead log
// into the file, lets change work on the files and opens them again.
template <class Change>
void withServiceClosed(Change change) {
  getDatabaseService()->UnInitialize();  // video tables
  getDatabaseService()->UnInitialize();  // photo tables
  change();
  getDatabaseService()->Initialize(true);
  getDatabaseService()->Initialize(false);
}

// The middle leaf page of a table, overwritten as a failing disk leaves a
// sector: a read of the table stops there on a failed step, the rows of the
// other pages stay readable. restore() puts the page back. Both need the
// file closed by the service (withServiceClosed).
class DamagedPage {
 public:
  DamagedPage(const QString& file, const QString& table) : m_file(file) {
    const QVector<Row> leaves =
        rows(file, "select pageno from dbstat where name=? and pagetype='leaf' order by pageno",
             {table});
    if (leaves.size() >= 3) m_page = leaves[leaves.size() / 2][0].toInt();
    m_pageSize = scalar(file, "pragma page_size").toInt();
  }

  bool found() const { return m_page > 1 && m_pageSize > 0; }

  QString damage() {
    if (QFileInfo(m_file + "-wal").size() > 0) return "the write-ahead log was not folded in";
    QFile file(m_file);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset())) return file.errorString();
    m_original = file.read(m_pageSize);
    if (m_original.size() != m_pageSize || !file.seek(offset())) return "short page";
    // An unknown page kind first, then noise over the cells.
    if (file.write(QByteArray(m_pageSize, char(0xA5))) != m_pageSize) return file.errorString();
    return QString();
  }

  QString restore() {
    QFile file(m_file);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset())) return file.errorString();
    if (file.write(m_original) != m_original.size()) return file.errorString();
    return QString();
  }

 private:
  qint64 offset() const { return qint64(m_page - 1) * m_pageSize; }

  QString m_file;
  int m_page = 0;
  int m_pageSize = 0;
  QByteArray m_original;
};

#define DAMAGE(page)                                                                 \
  do {                                                                               \
    QVERIFY2((page).found(), "no middle leaf page found through dbstat");            \
    QString failure;                                                                 \
    withServiceClosed([&] { failure = (page).damage(); });                           \
    QVERIFY2(failure.isEmpty(), qPrintable("damaging the page failed: " + failure)); \
  } while (false)

#define RESTORE(page)                                                                 \
  do {                                                                                \
    QString failure;                                                                  \
    withServiceClosed([&] { failure = (page).restore(); });                           \
    QVERIFY2(failure.isEmpty(), qPrintable("restoring the page failed: " + failure)); \
  } while (false)

// A long folder name makes member rows wide enough to fill several pages.
QString photoPath(int i) {
  return QStringLiteral("/pictures/a folder with the rather long name of a trip/photo %1.jpg")
      .arg(i);
}

void fillLibrary(OrvPhotoFiles& files) {
  for (int i = 0; i < kItems; ++i) {
    DBImageInfo info = photoRow(photoPath(i));
    DBImageThumbnail none;
    none.fullPath = info.fullPath;
    files.addPhotoFileToDB(info, none, none, none, none);
  }
}

// An album of every photo in files, stored; its guid.
QString storeAlbumOfAll(OrvPhotoFiles& files) {
  OrvPhotoAlbums albums(&files);
  OrvPhotoAlbum album(&files);
  album.m_dbAlbumInfo.albumGUID = "{all-photos}";
  album.m_dbAlbumInfo.name = "all";
  for (int i = 0; i < files.photoFilesCount(); ++i)
    album.getOrvPhotoFilesSort()->addPhotoFile(-1, files.getPhotoFile(i));
  albums.addPhotoAlbumToDB(&album);
  return album.m_dbAlbumInfo.albumGUID;
}

int rowsOf(const QString& file, const QString& table, const QString& guid) {
  return scalar(file, QStringLiteral("select count(*) from %1 where albumGUID=?").arg(table),
                {guid})
      .toInt();
}

int rowsOfPath(const QString& file, const QString& table, const QString& path) {
  return scalar(file, QStringLiteral("select count(*) from %1 where fullPath=?").arg(table), {path})
      .toInt();
}

}  // namespace

class TestDamagedCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    getDatabaseService()->Initialize(true);
    getDatabaseService()->Initialize(false);
  }
  void cleanupTestCase() {
    getDatabaseService()->UnInitialize();
    getDatabaseService()->UnInitialize();
  }
  void init() {
    clearPhotoTables();
    clearTables(kAlbumDb, {"AlbumInfo", "AlbumFileList"});
    clearTables(kOnlineImageDb, {"OnlineImageInfo"});
    clearTables(kOnlineAlbumDb, {"OnlineAlbumInfo", "OnlineAlbumFileList"});
    clearTables(kVideoDb, {"VideoInfo", "VideoPlayList", "VideoPlayListMapping"});
  }

  // The library read stopped on a damaged ImageInfo page; the album then
  // showed only the photos read, and its rename with members deleted the
  // member rows of all the others.
  void albumSaveKeepsMembersOfUnreadPhotos() {
    QString guid;
    {
      OrvPhotoFiles writer;
      fillLibrary(writer);
      guid = storeAlbumOfAll(writer);
    }
    QCOMPARE(rowsOf(kAlbumDb, "AlbumFileList", guid), kItems);
    DamagedPage page(kImageDb, "ImageInfo");
    DAMAGE(page);

    OrvPhotoFiles files;
    files.loadImageInfoFromDatabase(nullptr);
    const int shown = files.photoFilesCount();
    QVERIFY2(shown > 0 && shown < kItems, qPrintable(QString::number(shown)));
    QVERIFY(files.isReadInPart());
    OrvPhotoAlbums albums(&files);
    albums.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(albums.photoAlbumsCount(), 1);
    QVERIFY(!albums.isReadInPart());  // the member rows themselves were read whole
    OrvPhotoAlbum edited(&files);
    edited = *albums.getAlbum(0);
    QCOMPARE(edited.getPhotoFilesCount(), shown);

    const QString dropped = edited.getPhotoFile(0)->m_dbImageInfo.fullPath;
    edited.getOrvPhotoFilesSort()->deletePhotoFileByIndex(0);
    edited.m_dbAlbumInfo.name = "renamed";
    QVERIFY(albums.updatePhotoAlbumToDB(&edited, AlbumUpdate::Name | AlbumUpdate::Members));

    RESTORE(page);
    QCOMPARE(rowsOf(kAlbumDb, "AlbumFileList", guid), kItems - 1);
    QCOMPARE(rowsOfPath(kAlbumDb, "AlbumFileList", dropped), 0);
    QCOMPARE(scalar(kAlbumDb, "select name from AlbumInfo").toString(), QString("renamed"));
  }

  // A damaged AlbumFileList page: the album shows part of its members and
  // says so. Adding back a photo whose member row sits past the damage
  // cannot be checked against the stored rows, so it is refused rather than
  // written twice.
  void albumReadInPartRefusesUncheckedAddition() {
    OrvPhotoFiles files;
    fillLibrary(files);
    const QString guid = storeAlbumOfAll(files);
    DamagedPage page(kAlbumDb, "AlbumFileList");
    DAMAGE(page);

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("SQL failed:.*AlbumFileList.*malformed",
                                            QRegularExpression::CaseInsensitiveOption));
    OrvPhotoAlbums albums(&files);
    albums.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(albums.photoAlbumsCount(), 1);
    QVERIFY(albums.isReadInPart());
    OrvPhotoAlbum edited(&files);
    edited = *albums.getAlbum(0);
    QVERIFY(edited.isReadInPart());
    const int shown = edited.getPhotoFilesCount();
    QVERIFY2(shown > 0 && shown < kItems, qPrintable(QString::number(shown)));

    OrvPhotoFile* unread = nullptr;
    for (int i = kItems - 1; i >= 0 && !unread; --i) {
      OrvPhotoFile* photo = files.getPhotoFile(i);
      bool member = false;
      for (int m = 0; m < shown && !member; ++m) member = edited.getPhotoFile(m) == photo;
      if (!member) unread = photo;
    }
    QVERIFY(unread);
    edited.getOrvPhotoFilesSort()->addPhotoFile(-1, unread);
    QVERIFY(!albums.updatePhotoAlbumToDB(&edited, AlbumUpdate::Members));

    RESTORE(page);
    QCOMPARE(rowsOfPath(kAlbumDb, "AlbumFileList", unread->m_dbImageInfo.fullPath), 1);
    QCOMPARE(rowsOf(kAlbumDb, "AlbumFileList", guid), kItems);
  }

  // The online twin of the first case: a damaged OnlineImageInfo page.
  void onlineAlbumSaveKeepsMembersOfUnreadPhotos() {
    const QString guid = "{all-online}";
    {
      OrvPhotoOnlineFiles writer;
      OrvPhotoOnlineAlbum album(&writer);
      for (int i = 0; i < kItems; ++i) {
        DBOnlineImageInfo info;
        info.fullPath = photoPath(i);
        info.name = QFileInfo(info.fullPath).fileName();
        DBOnlineImageThumbnail none;
        none.fullPath = info.fullPath;
        writer.addPhotoOnlineFileToDB(info, none, none, none, none);
        QString key = info.fullPath;
        album.getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, writer.findPhotoOnlineFile(key));
      }
      album.m_dbOnlineAlbumInfo.albumGUID = guid;
      OrvPhotoOnlineAlbums albums(&writer);
      QVERIFY(albums.addPhotoOnlineAlbumToDB(&album));
    }
    QCOMPARE(rowsOf(kOnlineAlbumDb, "OnlineAlbumFileList", guid), kItems);
    DamagedPage page(kOnlineImageDb, "OnlineImageInfo");
    DAMAGE(page);

    OrvPhotoOnlineFiles files;
    files.loadOnlineImageInfoFromDatabase(nullptr);
    const int shown = files.photoOnlineFilesCount();
    QVERIFY2(shown > 0 && shown < kItems, qPrintable(QString::number(shown)));
    QVERIFY(files.isReadInPart());
    OrvPhotoOnlineAlbums albums(&files);
    albums.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(albums.photoOnlineAlbumsCount(), 1);
    OrvPhotoOnlineAlbum edited(&files);
    edited = *albums.getOnlineAlbum(0);
    QCOMPARE(edited.getPhotoOnlineFilesCount(), shown);
    const QString dropped = edited.getPhotoOnlineFile(0)->m_dbOnlineImageInfo.fullPath;
    edited.getOrvPhotoOnlineFilesSort()->deletePhotoOnlineFileByIndex(0);
    QVERIFY(albums.updatePhotoOnlineAlbumToDB(&edited, OnlineAlbumUpdate::Members));

    RESTORE(page);
    QCOMPARE(rowsOf(kOnlineAlbumDb, "OnlineAlbumFileList", guid), kItems - 1);
    QCOMPARE(rowsOfPath(kOnlineAlbumDb, "OnlineAlbumFileList", dropped), 0);
  }

  // A damaged VideoInfo page: the play list showed the videos read, and its
  // members save deleted every membership row and wrote back only those.
  // Now the rows it read take the new order, the others stay.
  void playlistSaveKeepsMembersOfUnreadVideos() {
    QString guid;
    {
      OrvVideoFiles writer;
      OrvVideoPlaylist playlist(&writer);
      for (int i = 0; i < kItems; ++i) {
        DBVideoInfo info;
        info.fullPath = QStringLiteral("/videos/clip %1.avi").arg(i);
        info.name = QFileInfo(info.fullPath).fileName();
        info.duration = 1000;
        info.thumbnail = bmpBytes(16, 16);  // stored: no information service starts
        writer.addPhotoFileToDB(info);
        playlist.getOrvPhotoFilesSort()->addPhotoFile(-1, writer.getPhotoFile(i));
      }
      OrvVideoPlaylists lists(&writer);
      QVERIFY(lists.addPhotoAlbumToDB(&playlist));
      guid = playlist.m_dbPlaylistInfo.albumGUID;
    }
    QCOMPARE(rowsOf(kVideoDb, "VideoPlayListMapping", guid), kItems);
    DamagedPage page(kVideoDb, "VideoInfo");
    DAMAGE(page);

    OrvVideoFiles videos;
    videos.loadImageInfoFromDatabase();
    const int shown = videos.photoFilesCount();
    QVERIFY2(shown > 2 && shown < kItems, qPrintable(QString::number(shown)));
    QVERIFY(videos.isReadInPart());
    OrvVideoPlaylists lists(&videos);
    lists.loadAlbumsFromDatabase();
    QCOMPARE(lists.photoAlbumsCount(), 1);
    OrvVideoPlaylist edited(&videos);
    edited = *lists.getAlbum(0);
    QCOMPARE(edited.getPhotoFilesCount(), shown);

    // Drop the first member, move the last to the front, rename.
    OrvVideoFilesSort* members = edited.getOrvPhotoFilesSort();
    const QString dropped = edited.getPhotoFile(0)->m_dbVideoInfo.fullPath;
    members->deletePhotoFileByIndex(0);
    members->getOrvViewPhotoFile(members->photoFilesCount() - 1)->setSelected(true);
    members->moveSelectedPhotoFilesToIndex(0);
    QStringList viewOrder;
    for (int i = 0; i < edited.getPhotoFilesCount(); ++i)
      viewOrder << edited.getPhotoFile(i)->m_dbVideoInfo.fullPath;
    edited.m_dbPlaylistInfo.name = "renamed";
    QVERIFY(lists.updatePhotoAlbumToDB(&edited, PlaylistUpdate::Name | PlaylistUpdate::Members));

    RESTORE(page);
    QCOMPARE(rowsOf(kVideoDb, "VideoPlayListMapping", guid), kItems - 1);
    QCOMPARE(rowsOfPath(kVideoDb, "VideoPlayListMapping", dropped), 0);
    QStringList storedOrder;
    for (const Row& row : rows(kVideoDb,
                               "select fullPath from VideoPlayListMapping where albumGUID=? "
                               "order by id",
                               {guid})) {
      if (viewOrder.contains(row[0].toString())) storedOrder << row[0].toString();
    }
    QCOMPARE(storedOrder, viewOrder);
    QCOMPARE(scalar(kVideoDb, "select name from VideoPlayList").toString(), QString("renamed"));
  }
};

QTEST_MAIN(TestDamagedCatalogue)
#include "test_damaged_catalogue.moc"

// Table operations on database files that cannot serve them: a file that is
// not a database, and a database that cannot be written.
#include <QtTest>

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "DbTestSupport.h"
#include "ImageThumbnailSmallDB.h"
#include "TagListDB.h"
#include "VideoInfoDB.h"

namespace {

// Root ignores permission bits, so a root run also marks the file immutable.
bool setImmutable(const QString& path, bool immutable) {
  // Reads the inode flags first so that only the immutable bit changes and every other flag is
  // written back as it was; a read-only descriptor is enough for both calls.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

bool makeReadOnly(const QString& path) {
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
    return false;
  // For a non-root user the permission bits alone make writes fail, so the result is true; for
  // root it is true only if the immutable flag could also be set.
  return ::geteuid() != 0 || setImmutable(path, true);
}

void makeWritable(const QString& path) {
  // The immutable flag goes first, because while it is set even root cannot change the file's
  // permissions.
  if (::geteuid() == 0) setImmutable(path, false);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

class TestDbBadFiles : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void notADatabaseFailsEveryOperation();
  void readOnlyDatabaseFailsWritesAndKeepsReads();

 private:
  TagListDB m_tags;
  ImageThumbnailSmallDB m_thumbnails;
  VideoInfoDB m_videos;
  // One list of all three table classes, so that setup, checks and clean-up reach each database
  // file in the same loop.
  QList<SQLiteDatabase*> tables() { return {&m_tags, &m_thumbnails, &m_videos}; }
};

void TestDbBadFiles::init() { dbtest::removeDataFolders(); }

void TestDbBadFiles::cleanup() {
  // After a failed check the files must still be removable.
  for (SQLiteDatabase* table : tables()) makeWritable(table->getDatabasePath());
}

void TestDbBadFiles::notADatabaseFailsEveryOperation() {
  for (SQLiteDatabase* table : tables()) {
    QFile file(table->getDatabasePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so SQLite cannot read any of the three files as a
    // database.
    file.write(QByteArray(4096, 'x'));
  }
  // The open's result is not checked: each operation below must fail whatever the open reported.
  for (SQLiteDatabase* table : tables()) table->openConnection();

  for (SQLiteDatabase* table : tables()) {
    QVERIFY(!table->isTableCreated(table->getTableName()));
    QVERIFY(!table->createTable());
  }
  QVERIFY(!m_tags.insertRecord("tag"));
  QVERIFY(!m_tags.updateRecord("tag", "other"));
  QVERIFY(!m_tags.deleteRecord("tag"));
  QVERIFY(m_tags.queryRecord().isEmpty());
  QVERIFY(m_tags.createIndex());

  DBImageThumbnail thumbnail;
  QVERIFY(!m_thumbnails.insertRecord(&thumbnail));
  QVERIFY(!m_thumbnails.updateRecord(&thumbnail));

  DBVideoInfo video;
  video.id = 12;
  QVERIFY(!m_videos.insertRecord(&video));
  // A failed insert leaves the caller's id as it was given, here 12.
  QCOMPARE(video.id, 12);

  for (SQLiteDatabase* table : tables()) table->closeConnection();
  // The files are left as they were.
  QFile file(m_tags.getDatabasePath());
  QVERIFY(file.open(QIODevice::ReadOnly));
  // All 4096 bytes are unchanged, so no failed operation rewrote or initialised the file.
  QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
}

void TestDbBadFiles::readOnlyDatabaseFailsWritesAndKeepsReads() {
  for (SQLiteDatabase* table : tables()) {
    QVERIFY(table->openConnection());
    QVERIFY(table->createTable());
  }
  QVERIFY(m_tags.insertRecord("kept"));
  DBImageThumbnail thumbnail;
  thumbnail.fullPath = "/p/a.jpg";
  QVERIFY(m_thumbnails.insertRecord(&thumbnail));
  // The connections are closed before the files turn read-only, so that the next opens meet the
  // read-only files.
  for (SQLiteDatabase* table : tables()) table->closeConnection();

  for (SQLiteDatabase* table : tables()) {
    if (!makeReadOnly(table->getDatabasePath())) {
      // QSKIP returns from the test at once, so every file already made read-only is restored
      // before it.
      for (SQLiteDatabase* t : tables()) makeWritable(t->getDatabasePath());
      QSKIP("cannot make a file read-only here");
    }
  }
  for (SQLiteDatabase* table : tables()) table->openConnection();

  // The table already exists, so createTable succeeds without writing. Reads still work, as the
  // kept row shows.
  QVERIFY(m_tags.createTable());
  QVERIFY(!m_tags.insertRecord("new"));
  QVERIFY(!m_tags.updateRecord("kept", "renamed"));
  QVERIFY(!m_tags.deleteRecord("kept"));
  QCOMPARE(m_tags.queryRecord(), QStringList({"kept"}));
  QVERIFY(m_tags.createIndex());

  QVERIFY(!m_thumbnails.insertRecord(&thumbnail));
  QVERIFY(!m_thumbnails.updateRecord(&thumbnail));
  QVERIFY(!m_thumbnails.deleteRecord("/p/a.jpg"));

  DBVideoInfo video;
  video.id = 12;
  QVERIFY(!m_videos.insertRecord(&video));
  QCOMPARE(video.id, 12);

  for (SQLiteDatabase* table : tables()) {
    table->closeConnection();
    makeWritable(table->getDatabasePath());
  }
}

QTEST_GUILESS_MAIN(TestDbBadFiles)
#include "test_db_badfiles.moc"

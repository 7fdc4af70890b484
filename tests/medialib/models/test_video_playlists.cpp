// Video play lists, their covers, the play-list view and the mixed video view.
#include <QtTest>

#include <QPainter>

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvVideoObjsSort.h"
#include "OrvVideoPlaylists.h"
#include "OrvVideoPlaylistsSort.h"
#include "SaveFaults.h"
#include "VideoInfoDB.h"

using namespace modeltest;

namespace {

// Tests video play lists against the VideoInfo database; before each test, init empties the three
// video tables and clears the shared play-list background. The helpers fill a video collection,
// add members through each play list's member view, and read the stored membership rows back.
// Tests then compare the in-memory order and membership ids with what was written. The tests cover
// saving and loading, following the video collection's changes, trash and restore, all-or-nothing
// saves under injected failures, the cost of large saves, the memory held by removed play lists,
// cover images, and the sorted play-list and mixed views.
const QString kVideoDb = videoDb("VideoInfo.db");

// A library of videos /v/0.avi .. stored in VideoInfo, with thumbnails so
// that no information service starts.
void fillVideos(OrvVideoFiles& videos, int n, int thumbWidth = 16, int thumbHeight = 16) {
  for (int i = 0; i < n; ++i) {
    DBVideoInfo info;
    info.fullPath = QStringLiteral("/v/%1.avi").arg(i);
    info.name = QStringLiteral("video %1").arg(i);
    // Durations grow with the index, so member sums are easy to check: members {2, 0} give 3000 +
    // 1000 = 4000 ms, and {0..4} give 15000.
    info.duration = 1000 * (i + 1);
    // Even indices are green and odd ones are blue; mosaicCover relies on this to tell the cells
    // apart (videos 0 and 2 green, 1 blue).
    info.thumbnail = bmpBytes(thumbWidth, thumbHeight, i % 2 ? Qt::blue : Qt::green);
    videos.addPhotoFileToDB(info);
  }
}

// Each index is passed with position -1, and the tests expect the members in the order given, so
// {2, 0} reads back as /v/2.avi then /v/0.avi. Repeated indices add repeated members.
void addMembers(OrvVideoPlaylist& playlist, OrvVideoFiles& videos, const QList<int>& members) {
  for (int i : members) playlist.getOrvPhotoFilesSort()->addPhotoFile(-1, videos.getPhotoFile(i));
}

// Reads the members in the view's current order from memory. storedMemberPaths gives the database
// side for comparison.
QStringList memberPaths(OrvVideoPlaylist* playlist) {
  QStringList paths;
  for (int i = 0; i < playlist->getPhotoFilesCount(); ++i)
    paths << playlist->getPhotoFile(i)->m_dbVideoInfo.fullPath;
  return paths;
}

// A video collection that tells how many receivers follow its changes:
// each listed play list's member view follows its updates and deletes.
class FollowedVideos : public OrvVideoFiles {
 public:
  // receivers() is protected on QObject, so the subclass exposes it. Each listed play list's
  // member view adds one to each count, so three listed play lists give 6.
  int followers() {
    return receivers(SIGNAL(photoFileUpdated(int, OrvVideoFile*))) +
           receivers(SIGNAL(photoFileDeleted(OrvVideoFile*)));
  }
};

// copyBuffer fills a snapshot, so loops that remove play lists from the collection iterate over a
// copy rather than the shrinking collection.
QVector<OrvVideoPlaylist*> listedPlaylists(OrvVideoPlaylists& lists) {
  QVector<OrvVideoPlaylist*> listed;
  lists.copyBuffer(listed);
  return listed;
}

// Rows are ordered by mapping id, which the tests read as the stored play-list order.
QStringList storedMemberPaths(const QString& guid) {
  QStringList paths;
  for (const Row& row : rows(kVideoDb,
                             "select fullPath from VideoPlayListMapping where albumGUID=? "
                             "order by id",
                             {guid}))
    paths << row[0].toString();
  return paths;
}

// The membership rows of a play list as stored: id, path, video id.
QVector<Row> storedMemberships(const QString& guid) {
  // Whole rows are returned so that a failed save can be compared field by field with the rows
  // taken before it.
  return rows(kVideoDb,
              "select id, fullPath, fileID from VideoPlayListMapping where albumGUID=? "
              "order by id",
              {guid});
}

// Looked up by play-list id, to show whether the name part of a save reached the table.
QString storedName(int id) {
  return scalar(kVideoDb, "select name from VideoPlayList where id=?", {id}).toString();
}

// Whether each member's membership id names a stored row of its video.
bool idsMatchStoredRows(OrvVideoPlaylist& playlist) {
  // Maps each stored row id to its path. value() returns an empty string for an unknown id, which
  // never equals a /v/ path, so an id naming no row fails the check just as one naming another
  // video's row does.
  QHash<int, QString> pathOfRow;
  for (const Row& row : storedMemberships(playlist.m_dbPlaylistInfo.albumGUID))
    pathOfRow.insert(row[0].toInt(), row[1].toString());
  OrvVideoFilesSort* members = playlist.getOrvPhotoFilesSort();
  for (int i = 0; i < members->photoFilesCount(); ++i) {
    OrvViewVideoFile* entry = members->getOrvViewPhotoFile(i);
    if (pathOfRow.value(entry->GetID()) != entry->getOrvPhotoFile()->m_dbVideoInfo.fullPath)
      return false;
  }
  return true;
}

}  // namespace

class TestVideoPlaylists : public QObject {
  Q_OBJECT

 private slots:
  // The service is initialized once for all slots and shut down after the last one.
  void initTestCase() { getDatabaseService()->Initialize(false); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() {
    clearTables(kVideoDb, {"VideoInfo", "VideoPlayList", "VideoPlayListMapping"});
    QImage none;
    // The background is cleared through a collection that has no video library. In mosaicCover, a
    // play list never added to a collection still uses the background set on it, so the setting
    // outlives any one collection and must be reset before each test.
    OrvVideoPlaylists(nullptr).SetPlaylistBackground(none);
  }

  void saveAndLoadKeepMembersAndIds() {
    OrvVideoFiles videos;
    fillVideos(videos, 3);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    playlist.m_dbPlaylistInfo.name = "trip";
    addMembers(playlist, videos, {2, 0});
    // Adding to the database fills in the passed play list's GUID, creation time, row id and
    // membership ids, as the checks below show.
    QVERIFY(lists.addPhotoAlbumToDB(&playlist));
    QVERIFY(!playlist.m_dbPlaylistInfo.albumGUID.isEmpty());
    QVERIFY(playlist.m_dbPlaylistInfo.createTime.isValid());
    QVERIFY(playlist.m_dbPlaylistInfo.id > 0);
    QVERIFY(playlist.getOrvPhotoFilesSort()->getOrvViewPhotoFile(0)->GetID() > 0);
    QCOMPARE(lists.photoAlbumsCount(), 1);
    QCOMPARE(playlist.getDuration(), qint64(4000));

    OrvVideoPlaylists loaded(&videos);
    // Loading twice must not list the play list twice; the count stays 1.
    loaded.loadAlbumsFromDatabase();
    loaded.loadAlbumsFromDatabase();
    QCOMPARE(loaded.photoAlbumsCount(), 1);
    OrvVideoPlaylist* stored = loaded.getAlbum(0);
    QCOMPARE(stored->m_dbPlaylistInfo.name, QString("trip"));
    QCOMPARE(memberPaths(stored), (QStringList{"/v/2.avi", "/v/0.avi"}));
    // Membership ids survive the round trip: the loaded second member has the id given when it was
    // saved.
    QCOMPARE(stored->getOrvPhotoFilesSort()->getOrvViewPhotoFile(1)->GetID(),
             playlist.getOrvPhotoFilesSort()->getOrvViewPhotoFile(1)->GetID());
  }

  void emptyKeyThatIsNotNullIsKept() {
    OrvVideoFiles videos;
    OrvVideoPlaylist playlist(&videos);
    playlist.m_dbPlaylistInfo.albumGUID = QLatin1String("");
    // A GUID that is empty but not null counts as given: saving keeps it empty and does not make
    // it null.
    playlist.saveNewAlbumToDatabase();
    QVERIFY(!playlist.m_dbPlaylistInfo.albumGUID.isNull());
    QVERIFY(playlist.m_dbPlaylistInfo.albumGUID.isEmpty());
  }

  void membersFollowVideoCollection() {
    OrvVideoFiles videos;
    fillVideos(videos, 3);
    OrvVideoPlaylist playlist(&videos);
    // Video 0 is a member twice, so deleting it must remove both entries, leaving only /v/1.avi;
    // updating video 1 signals once.
    addMembers(playlist, videos, {0, 1, 0});
    QSignalSpy updated(playlist.getOrvPhotoFilesSort(), &OrvVideoFilesSort::photoFileUpdated);
    videos.updatePhotoFile(videos.getPhotoFile(1));
    QCOMPARE(updated.count(), 1);
    videos.deletePhotoFile(videos.getPhotoFile(0));
    QCOMPARE(memberPaths(&playlist), QStringList{"/v/1.avi"});
  }

  void missingVideoLeavesMemberOut() {
    OrvVideoFiles videos;
    fillVideos(videos, 2);
    {
      OrvVideoPlaylists lists(&videos);
      OrvVideoPlaylist playlist(&videos);
      addMembers(playlist, videos, {0, 1});
      lists.addPhotoAlbumToDB(&playlist);
    }
    // Only two videos exist, so fileID 999 matches none; loading then leaves that member out
    // instead of failing.
    rows(kVideoDb, "update VideoPlayListMapping set fileID='999' where fullPath='/v/0.avi'");
    OrvVideoPlaylists loaded(&videos);
    loaded.loadAlbumsFromDatabase();
    QCOMPARE(memberPaths(loaded.getAlbum(0)), QStringList{"/v/1.avi"});
  }

  void updateRewritesMembersInViewOrder() {
    OrvVideoFiles videos;
    fillVideos(videos, 3);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    addMembers(playlist, videos, {0, 1, 2});
    QVERIFY(lists.addPhotoAlbumToDB(&playlist));
    OrvVideoFilesSort* members = playlist.getOrvPhotoFilesSort();
    // Moving the selected third entry to index 0 gives the order 2, 0, 1, which the rewritten rows
    // must follow.
    members->getOrvViewPhotoFile(2)->setSelected(true);
    members->moveSelectedPhotoFilesToIndex(0);
    QVERIFY(!playlist.updatePhotoAlbumToDatabase(&playlist, PlaylistUpdate::Members));
    const QString guid = playlist.m_dbPlaylistInfo.albumGUID;
    QCOMPARE(storedMemberPaths(guid), (QStringList{"/v/2.avi", "/v/0.avi", "/v/1.avi"}));

    playlist.m_dbPlaylistInfo.name = "renamed";
    playlist.m_dbPlaylistInfo.rating = 5;
    // A Name update stores the new name but not the rating: the stored rating stays 0 although 5
    // was set in memory.
    QVERIFY(playlist.updatePhotoAlbumToDatabase(&playlist, PlaylistUpdate::Name));
    const Row row = rows(kVideoDb, "select name, rating from VideoPlayList").first();
    QCOMPARE(row[0].toString(), QString("renamed"));
    QCOMPARE(row[1].toInt(), 0);
  }

  void removeAndClearMembers() {
    OrvVideoFiles videos;
    fillVideos(videos, 2);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    addMembers(playlist, videos, {0, 1});
    lists.addPhotoAlbumToDB(&playlist);
    // The first membership row is removed behind the play list's back; RemovePhotoFile still
    // returns true and drops the member from the view.
    rows(kVideoDb, "delete from VideoPlayListMapping where fullPath='/v/0.avi'");
    QVERIFY(playlist.RemovePhotoFile(playlist.getOrvPhotoFilesSort()->getOrvViewPhotoFile(0)));
    QCOMPARE(memberPaths(&playlist), QStringList{"/v/1.avi"});
    // A null entry is refused with false.
    QVERIFY(!playlist.RemovePhotoFile(nullptr));
    // Clearing empties both the member view and the stored mapping rows.
    QVERIFY(playlist.clearPhotoAlbumToDatabase());
    QCOMPARE(playlist.getPhotoFilesCount(), 0);
    QCOMPARE(storedMemberPaths(playlist.m_dbPlaylistInfo.albumGUID), QStringList());
  }

  void trashRestoreEmpty() {
    OrvVideoFiles videos;
    fillVideos(videos, 1);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    addMembers(playlist, videos, {0});
    lists.addPhotoAlbumToDB(&playlist);
    QSignalSpy deleted(&lists, &OrvVideoPlaylists::photoAlbumDeleted);
    OrvVideoPlaylist stranger(&videos);
    // Id 999 is not in the collection; deleting that play list still returns true but emits no
    // photoAlbumDeleted.
    stranger.m_dbPlaylistInfo.id = 999;
    QVERIFY(lists.deletePhotoAlbum(&stranger));
    QCOMPARE(deleted.count(), 0);
    QVERIFY(lists.sendPhotoAlbumToTrashcan(lists.getAlbum(0)));
    QCOMPARE(lists.photoAlbumsCount(), 0);

    OrvVideoPlaylists trash(&videos);
    // Loading the trash twice must not list the trashed play list twice.
    trash.loadTrashCan();
    trash.loadTrashCan();
    QCOMPARE(trash.photoAlbumsCount(), 1);
    // With true, emptying removes the play list from the trash view and deletes its rows from both
    // tables, as the counts below show.
    QVERIFY(trash.EmptyPhotoAlbum(trash.getAlbum(0), true));
    QCOMPARE(trash.photoAlbumsCount(), 0);
    QCOMPARE(scalar(kVideoDb, "select count(*) from VideoPlayList").toInt(), 0);
    QCOMPARE(scalar(kVideoDb, "select count(*) from VideoPlayListMapping").toInt(), 0);
  }

  // A play list that leaves its collection stays allocated but lets go of
  // its member view, its cover and its connections, however often it goes
  // to the trash and back the host's way; the play lists that come back
  // read their members, with their membership ids, from the catalogue.
  void removedPlaylistLetsGoOfMembers_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the list") << "list";
    QTest::newRow("emptied") << "empty";
    QTest::newRow("trash and restore cycles") << "cycles";
  }

  void removedPlaylistLetsGoOfMembers() {
    QFETCH(QString, how);
    const int kLists = 3;
    FollowedVideos videos;
    fillVideos(videos, 3);
    OrvVideoPlaylists lists(&videos);
    // A background is set so that every listed play list builds a mosaic cover, which removal must
    // then release.
    QImage background(300, 240, QImage::Format_RGB32);
    background.fill(Qt::white);
    lists.SetPlaylistBackground(background);
    for (int i = 0; i < kLists; ++i) {
      OrvVideoPlaylist playlist(&videos);
      // Fixed GUIDs let storedMemberPaths("{p0}") find the first play list's rows at the end.
      playlist.m_dbPlaylistInfo.albumGUID = QStringLiteral("{p%1}").arg(i);
      addMembers(playlist, videos, {0, 1, 2});
      QVERIFY(lists.addPhotoAlbumToDB(&playlist));
    }
    // These are the ids of the first list's entries for videos 1 and 2. After video 0 is deleted,
    // the listed play list must show the same ids, read back from the catalogue.
    const QList<int> membershipIds = {
        lists.getAlbum(0)->getOrvPhotoFilesSort()->getOrvViewPhotoFile(1)->GetID(),
        lists.getAlbum(0)->getOrvPhotoFilesSort()->getOrvViewPhotoFile(2)->GetID()};
    // Three listed play lists, each following two signals, give 6 receivers.
    QCOMPARE(videos.followers(), 2 * kLists);
    for (OrvVideoPlaylist* playlist : listedPlaylists(lists))
      QVERIFY(!playlist->getThumbnail().isNull());

    QVector<OrvVideoPlaylist*> removed;
    OrvVideoPlaylists trash(&videos);
    // The cycles row runs five rounds of trash and restore; the other rows run a single removal.
    // Their trash collection stays empty, so the restore loop does nothing.
    for (int cycle = 0; cycle < (how == "cycles" ? 5 : 1); ++cycle) {
      for (OrvVideoPlaylist* playlist : listedPlaylists(lists)) {
        // The list keeps every object that left a collection, including objects added again in
        // later cycles.
        removed << playlist;
        if (how == "list") QVERIFY(lists.deletePhotoAlbum(playlist));
        if (how == "empty") QVERIFY(lists.EmptyPhotoAlbum(playlist, false));
        if (how == "cycles") {
          QVERIFY(lists.sendPhotoAlbumToTrashcan(playlist));
          QVERIFY(trash.addPhotoAlbum(playlist));
        }
      }
      for (OrvVideoPlaylist* playlist : listedPlaylists(trash)) {
        removed << playlist;
        QVERIFY(trash.RestorePhotoAlbumFromTrashcan(playlist));
        QVERIFY(lists.addPhotoAlbum(playlist));
      }
    }
    // After the cycles all three play lists are listed again; the other rows leave none.
    const int live = how == "cycles" ? kLists : 0;
    QCOMPARE(lists.photoAlbumsCount(), live);
    QCOMPARE(videos.followers(), 2 * live);
    // Every removed object must have no members and no cover. The play lists listed afterwards
    // still have members (checked below), so they are not the objects gathered here.
    for (OrvVideoPlaylist* playlist : qAsConst(removed)) {
      QCOMPARE(playlist->getPhotoFilesCount(), 0);
      QVERIFY(playlist->getThumbnail().isNull());
    }
    // The listed play lists lose video 0 through their followed collection, leaving /v/1.avi and
    // /v/2.avi.
    QVERIFY(videos.deletePhotoFile(videos.getPhotoFile(0)));
    for (OrvVideoPlaylist* playlist : listedPlaylists(lists))
      QCOMPARE(memberPaths(playlist), (QStringList{"/v/1.avi", "/v/2.avi"}));
    if (live) {
      OrvVideoFilesSort* members = lists.getAlbum(0)->getOrvPhotoFilesSort();
      QCOMPARE((QList<int>{members->getOrvViewPhotoFile(0)->GetID(),
                           members->getOrvViewPhotoFile(1)->GetID()}),
               membershipIds);
    }
    // Saving the members of a play list the collection no longer holds leaves {p0}'s three rows in
    // place. Only the empty row expects none, since emptying has already removed them.
    lists.updatePhotoAlbumToDB(removed.first(), PlaylistUpdate::Members);
    QCOMPARE(storedMemberPaths("{p0}").size(), how == "empty" ? 0 : 3);
  }

  // Each membership row was rewritten in a statement of its own: a save
  // that failed part way (another connection took the catalogue's write
  // lock, the disk filled up) left one video gone and its neighbour twice,
  // and entries holding ids their neighbours had just taken. The save is
  // one transaction: it writes all or nothing, says which, and leaves the
  // members' ids as they were, so that saving again writes the change.
  void regression_memberSaveThatFailsPartWayChangesNothing_data() { savefaults::addFaultRows(); }

  void regression_memberSaveThatFailsPartWayChangesNothing() {
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(bool, mustFail);
    // Forty members give the save many rows among which the injected failure can land.
    const int kMembers = 40;
    // The one-second wait bounds how long the save waits on a locked database, so a lock failure
    // ends the save quickly.
    savefaults::ShortBusyWait shortWait(1000);
    OrvVideoFiles videos;
    fillVideos(videos, kMembers);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    playlist.m_dbPlaylistInfo.name = "before";
    QList<int> all;
    for (int i = 0; i < kMembers; ++i) all << i;
    addMembers(playlist, videos, all);
    QVERIFY(lists.addPhotoAlbumToDB(&playlist));
    const QString guid = playlist.m_dbPlaylistInfo.albumGUID;
    const QVector<Row> before = storedMemberships(guid);
    QCOMPARE(before.size(), kMembers);

    // The user moves the last video to the front and renames the list.
    OrvVideoFilesSort* members = playlist.getOrvPhotoFilesSort();
    // Moving video 39 to the front gives 39, 0, ..., 38. The entry is then deselected, and the
    // list is renamed in the same save.
    members->getOrvViewPhotoFile(kMembers - 1)->setSelected(true);
    members->moveSelectedPhotoFilesToIndex(0);
    members->getOrvViewPhotoFile(0)->setSelected(false);
    playlist.m_dbPlaylistInfo.name = "after";
    const QStringList wanted = memberPaths(&playlist);
    const QVPlaylistUpdateFlag mask = PlaylistUpdate::Name | PlaylistUpdate::Members;

    bool ready = false;
    // runUnder sets up the failure named by fault at position at on both play-list table
    // connections, sets ready once it is in place, and returns the save's result.
    const bool saved = savefaults::runUnder(
        fault, at,
        {getDatabaseService()->getVideoPlayListDB(),
         getDatabaseService()->getVideoPlayListMappingDB()},
        kVideoDb, &ready, [&] { return lists.updatePhotoAlbumToDB(&playlist, mask); });
    QVERIFY(ready);
    // Only rows marked mustFail require failure; a late failure may let the save complete.
    if (mustFail) QVERIFY(!saved);
    // Either the whole change is stored or nothing is: the old rows and the old name stay as they
    // were.
    if (saved) {
      QCOMPARE(storedMemberPaths(guid), wanted);
    } else {
      QCOMPARE(storedMemberships(guid), before);
      QCOMPARE(storedName(playlist.m_dbPlaylistInfo.id), QString("before"));
    }
    QCOMPARE(memberPaths(&playlist), wanted);
    // Whether the save succeeded or failed, every membership id must still name a stored row of
    // its own video.
    QVERIFY(idsMatchStoredRows(playlist));

    // Saving again must write the change and refresh the ids, both on this object and on the entry
    // the collection lists.
    QVERIFY(lists.updatePhotoAlbumToDB(&playlist, mask));
    QCOMPARE(storedMemberPaths(guid), wanted);
    QCOMPARE(storedName(playlist.m_dbPlaylistInfo.id), QString("after"));
    QVERIFY(idsMatchStoredRows(playlist));
    QVERIFY(idsMatchStoredRows(*lists.getAlbum(0)));
  }

  // A new play list whose rows could not all be written was listed, with
  // the members that happened to be written before the disk filled up.
  void regression_newPlaylistIsSavedWholeOrNotListed_data() {
    // pages is how many log pages may be written before the disk is reported full; 0 must fail,
    // while 1 or 2 may succeed.
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("disk full at once") << 0 << true;
    QTest::newRow("disk full after one page") << 1 << false;
    QTest::newRow("disk full after two pages") << 2 << false;
  }

  void regression_newPlaylistIsSavedWholeOrNotListed() {
    QFETCH(int, pages);
    QFETCH(bool, mustFail);
    const int kMembers = 40;
    OrvVideoFiles videos;
    fillVideos(videos, kMembers);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    QList<int> all;
    for (int i = 0; i < kMembers; ++i) all << i;
    addMembers(playlist, videos, all);
    bool added = false;
    {
      // The limit lasts only for this scope, so the checks and the retry below run with space
      // available.
      savefaults::DiskFullAfter full(kVideoDb,
                                     savefaults::DiskFullAfter::logBytes(kVideoDb, pages));
      QVERIFY(full.ready());
      added = lists.addPhotoAlbumToDB(&playlist);
    }
    if (mustFail) QVERIFY(!added);
    if (added) {
      QCOMPARE(lists.photoAlbumsCount(), 1);
      QCOMPARE(storedMemberPaths(playlist.m_dbPlaylistInfo.albumGUID), memberPaths(&playlist));
      QVERIFY(idsMatchStoredRows(playlist));
      return;
    }
    // A failed new play list is not listed, leaves no rows in either table, and has its id reset
    // to 0.
    QCOMPARE(lists.photoAlbumsCount(), 0);
    QCOMPARE(scalar(kVideoDb, "select count(*) from VideoPlayList").toInt(), 0);
    QCOMPARE(scalar(kVideoDb, "select count(*) from VideoPlayListMapping").toInt(), 0);
    QCOMPARE(playlist.m_dbPlaylistInfo.id, 0);

    // With space back, adding the same object succeeds and stores every member.
    QVERIFY(lists.addPhotoAlbumToDB(&playlist));
    QCOMPARE(storedMemberPaths(playlist.m_dbPlaylistInfo.albumGUID), memberPaths(&playlist));
    QVERIFY(idsMatchStoredRows(playlist));
  }

  // Each new member read its id back with a select of its own: a scan of
  // the membership table, with the video's id written into the statement
  // text. A new play list of 20,000 videos took tens of seconds, all of it
  // holding the catalogue's write lock, while the inserts of a scan on
  // another thread gave up. The id comes from the insert itself: the save
  // runs one statement of a few steps per member, and the other thread's
  // inserts wait for it and get in.
  void regression_largeNewPlaylistIsSavedInLinearWork() {
    // 20000 members over 50 videos repeat each video 400 times.
    const int kMembers = 20000;
    const int kVideos = 50;
    // A wait far longer than a linear save takes even on a busy machine.
    savefaults::ShortBusyWait longWait(30000);
    OrvVideoFiles videos;
    fillVideos(videos, kVideos);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    QList<int> members;
    for (int i = 0; i < kMembers; ++i) members << i % kVideos;
    addMembers(playlist, videos, members);
    QCOMPARE(playlist.getPhotoFilesCount(), kMembers);

    // These flags and counters are shared with the scanner thread, so they are atomics.
    std::atomic_bool saveStarted{false}, saveDone{false};
    std::atomic_int insertedSinceStart{0}, refused{0};
    QSemaphore scanning;
    // The scanner inserts a video on its own connection about every 10 ms. Its first insert
    // releases the semaphore, so the save starts only once scanning is running.
    QThread* scanner = QThread::create([&] {
      VideoInfoDB* table = getDatabaseService()->getVideoInfoDB();
      table->openConnection();
      const QDeadlineTimer deadline(120000);
      for (int i = 0; !deadline.hasExpired(); ++i) {
        // saveStarted is read before the insert, so an insert counts as concurrent only if the
        // save had already begun.
        const bool started = saveStarted;
        DBVideoInfo info;
        info.fullPath = QStringLiteral("/scan/%1.avi").arg(i);
        if (!table->insertRecord(&info))
          ++refused;
        else if (started)
          ++insertedSinceStart;
        if (i == 0) scanning.release();
        if (saveDone) break;
        QThread::msleep(10);
      }
      table->closeConnection();
    });
    scanner->start();
    // Waits up to 60 s for the scanner's first insert.
    QVERIFY(scanning.tryAcquire(1, 60000));

    DatabaseService* service = getDatabaseService();
    bool added = false;
    qint64 statements = 0, steps = 0;
    {
      // StatementWork counts statements and steps on the two play-list connections while the save
      // runs.
      savefaults::StatementWork work(
          {service->getVideoPlayListDB(), service->getVideoPlayListMappingDB()});
      QVERIFY(work.ready());
      saveStarted = true;
      added = lists.addPhotoAlbumToDB(&playlist);
      statements = work.statements();
      steps = work.steps();
    }
    // Setting saveDone ends the scanner loop; the thread is waited for before it is deleted.
    saveDone = true;
    QVERIFY(scanner->wait(180000));
    delete scanner;

    qInfo("%lld statements, %lld steps for %d members", statements, steps, kMembers);
    QVERIFY(added);
    // No scanner insert may be refused, and at least one must get in while the save runs.
    QCOMPARE(refused.load(), 0);
    QVERIFY(insertedSinceStart > 0);
    // About one statement per member is allowed, plus 50; steps may not exceed 100 per member,
    // that is 2,000,000 for 20000 members.
    QVERIFY2(statements <= kMembers + 50, qPrintable(QString::number(statements)));
    QVERIFY2(steps <= 100LL * kMembers, qPrintable(QString::number(steps)));
    QCOMPARE(storedMemberPaths(playlist.m_dbPlaylistInfo.albumGUID).size(), kMembers);
    QVERIFY(idsMatchStoredRows(playlist));
  }

  // A removed play list kept the storage of its member view: emptied, the
  // view kept the room its entries had taken.
  void regression_removedPlaylistsFreeTheirMemberViews() {
    const int kLists = 100;
    OrvVideoFiles videos;
    fillVideos(videos, 3);
    QList<int> members;
    for (int i = 0; i < 2000; ++i) members << i % 3;
    OrvVideoPlaylists lists(&videos);
    // Memory is measured before the loop. Each round adds one 2000-member play list and deletes it
    // at once, so the collection never holds more than one.
    const qint64 start = heldBytes();
    for (int i = 0; i < kLists; ++i) {
      OrvVideoPlaylist playlist(&videos);
      addMembers(playlist, videos, members);
      playlist.m_dbPlaylistInfo.id = i + 1;
      QVERIFY(lists.addPhotoAlbum(&playlist));
      QVERIFY(lists.deletePhotoAlbum(lists.getAlbum(0)));
    }
    // The average growth per removed play list must stay under 4096 bytes, far below the room
    // taken by 2000 entries.
    const qint64 perList = (heldBytes() - start) / kLists;
    qInfo("%lld bytes held per removed play list", perList);
    QVERIFY2(perList < 4096, qPrintable(QString("%1 bytes per removed play list").arg(perList)));
  }

  void coverOfStoredThumbnailAndOneMember() {
    OrvVideoFiles videos;
    fillVideos(videos, 1, 256, 144);
    OrvVideoPlaylist playlist(&videos);
    // With no members and no stored thumbnail there is no cover.
    QVERIFY(playlist.getThumbnail().isNull());
    addMembers(playlist, videos, {0});
    // One member and no stored thumbnail: the cover is that member's 256 x 144 thumbnail.
    QCOMPARE(playlist.getThumbnail().size(), QSize(256, 144));
    playlist.m_dbPlaylistInfo.thumbnail = bmpBytes(40, 30);
    // A stored thumbnail comes before the member's: the cover becomes 40 x 30.
    QCOMPARE(playlist.getThumbnail().size(), QSize(40, 30));
  }

  void mosaicCover() {
    OrvVideoFiles videos;
    fillVideos(videos, 3, 256, 256);
    OrvVideoPlaylists lists(&videos);
    OrvVideoPlaylist playlist(&videos);
    addMembers(playlist, videos, {0, 1});
    QVERIFY(playlist.getThumbnail().isNull());  // no background yet
    QImage background(300, 240, QImage::Format_RGB32);
    background.fill(Qt::white);
    lists.SetPlaylistBackground(background);
    playlist.getOrvPhotoFilesSort()->addPhotoFile(-1, videos.getPhotoFile(2));
    const QImage cover = playlist.getThumbnail().toImage();
    QCOMPARE(cover.size(), QSize(300, 240));
    // cell 0: 114 x 114 green at (18, 3); cell 1 blue at (168, 3); cell 2 green at (18, 123)
    QCOMPARE(QColor(cover.pixel(18, 3)), QColor(Qt::green));
    // Cell 0 spans x 18..131 and y 3..116, since 18 + 114 - 1 = 131 and 3 + 114 - 1 = 116; one
    // pixel outside is background white.
    QCOMPARE(QColor(cover.pixel(17, 3)), QColor(Qt::white));
    QCOMPARE(QColor(cover.pixel(131, 116)), QColor(Qt::green));
    QCOMPARE(QColor(cover.pixel(132, 116)), QColor(Qt::white));
    QCOMPARE(QColor(cover.pixel(168, 3)), QColor(Qt::blue));
    QCOMPARE(QColor(cover.pixel(18, 123)), QColor(Qt::green));
    // There are only three members, so the fourth cell stays background.
    QCOMPARE(QColor(cover.pixel(168, 123)), QColor(Qt::white));

    // Unchanged members: the same cover; a changed background is not seen.
    QImage black(300, 240, QImage::Format_RGB32);
    black.fill(Qt::black);
    lists.SetPlaylistBackground(black);
    // Members are unchanged, so the earlier cover is reused and pixel (0, 0) is still white.
    QCOMPARE(QColor(playlist.getThumbnail().toImage().pixel(0, 0)), QColor(Qt::white));
    // Removing a member changes the members, so the cover is rebuilt on the black background.
    playlist.getOrvPhotoFilesSort()->deletePhotoFileByIndex(1);
    QCOMPARE(QColor(playlist.getThumbnail().toImage().pixel(0, 0)), QColor(Qt::black));
  }

  void playlistViewKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("expected");
    // Play lists 1..3 with 5, 2 and 2 members (durations 15000, 3000, 3000),
    // added in that order: an equal newcomer goes just before the last equal.
    QTest::newRow("count ascending") << 7 << 0 << QList<int>{3, 2, 1};
    // Count descending: a (5) comes first, b (2) follows, and c (2), equal to b, goes just before
    // it, giving 1, 3, 2.
    QTest::newRow("count descending") << 7 << 1 << QList<int>{1, 3, 2};
    QTest::newRow("duration ascending") << 5 << 0 << QList<int>{3, 2, 1};
    // An unknown key makes every play list equal, so b and then c each go just before a, giving 2,
    // 3, 1.
    QTest::newRow("unknown key") << 3 << 0 << QList<int>{2, 3, 1};
  }

  void playlistViewKeys() {
    QFETCH(int, key);
    QFETCH(int, order);
    QFETCH(QList<int>, expected);
    OrvVideoFiles videos;
    fillVideos(videos, 5);
    OrvVideoPlaylist a(&videos), b(&videos), c(&videos);
    addMembers(a, videos, {0, 1, 2, 3, 4});
    addMembers(b, videos, {0, 1});
    addMembers(c, videos, {1, 0});
    OrvVideoPlaylist* all[] = {&a, &b, &c};
    OrvVideoPlaylistsSort view(nullptr);
    // The sort is set before anything is added, so each add places its play list by key.
    view.sortBy(key, Qt::SortOrder(order), false);
    QSignalSpy added(&view, &OrvVideoPlaylistsSort::photoAlbumAdded);
    for (int i = 0; i < 3; ++i) {
      all[i]->m_dbPlaylistInfo.id = i + 1;
      view.addPhotoAlbum(i + 10, all[i]);
    }
    // The third photoAlbumAdded carries the index passed when c was added, 12.
    QCOMPARE(added[2][0].toInt(), 12);
    QList<int> ids;
    for (int i = 0; i < view.photoAlbumsCount(); ++i)
      ids << view.getOrvPhotoAlbum(i)->m_dbPlaylistInfo.id;
    QCOMPARE(ids, expected);
  }

  void playlistViewFocusAndDelete() {
    OrvVideoPlaylist a(nullptr), b(nullptr);
    a.m_dbPlaylistInfo.id = 1;
    b.m_dbPlaylistInfo.id = 2;
    OrvVideoPlaylistsSort view(nullptr);
    view.addPhotoAlbum(0, &a);
    view.addPhotoAlbum(1, &b);
    view.getOrvViewPhotoAlbum(1)->setSelected(true);
    view.setFocusIndex(1);
    QCOMPARE(view.getFocusIndex(), 1);
    QSignalSpy deleted(&view, &OrvVideoPlaylistsSort::photoAlbumDeleted);
    // Deleting the focused entry moves the focus to the remaining entry.
    view.deletePhotoAlbum(&b);
    QCOMPARE(deleted.count(), 1);
    QVERIFY(view.getOrvViewPhotoAlbum(0)->isFocus());
    OrvVideoPlaylist stranger(nullptr);
    stranger.m_dbPlaylistInfo.id = 7;
    // A play list the view does not hold emits no photoAlbumDeleted.
    view.deletePhotoAlbum(&stranger);
    QCOMPARE(deleted.count(), 1);
    // The only selected entry was deleted, so no selected object is left.
    auto* entry = static_cast<OrvViewVideoPlaylist*>(view.getSelectedObject(0));
    QVERIFY(!entry);
  }

  // The windows' centres stayed on entry 900 after the views had shrunk to
  // 450 entries, so the sweeps read destroyed entries. Play lists and videos
  // release nothing themselves: the sanitizer build sees the bad read.
  void memoryWindowsStayInsideShrunkViews() {
    std::vector<std::unique_ptr<OrvVideoPlaylist>> lists;
    OrvVideoPlaylistsSort listView(nullptr);
    OrvVideoObjsSort mixedView(nullptr, 0);
    for (int id = 1; id <= 1000; ++id) {
      lists.push_back(std::make_unique<OrvVideoPlaylist>(nullptr));
      lists.back()->m_dbPlaylistInfo.id = id;
      listView.addPhotoAlbum(id, lists.back().get());
      mixedView.addPhotoAlbum(id, lists.back().get());
    }
    // A focused and selected entry spares the focus look-up its walk over
    // the entries, which would move the window's centre as well.
    listView.getOrvViewPhotoAlbum(0)->setSelected(true);
    listView.getOrvViewPhotoAlbum(0)->setFocus(true);
    // These reads centre each view's window on entry 900.
    listView.getOrvPhotoAlbum(900);
    mixedView.getOrvPhotoFile(900);
    // Deleting ids 1000 down to 451 leaves 450 entries, below the windows' earlier centres.
    for (int id = 1000; id > 450; --id) {
      listView.deletePhotoAlbum(lists[id - 1].get());
      mixedView.deletePhotoAlbum(lists[id - 1].get());
    }
    // Repeated sweeps must read only the 450 remaining entries.
    for (int call = 0; call < 30; ++call) {
      listView.saveMemory();
      mixedView.saveMemory();
    }
    QCOMPARE(listView.photoAlbumsCount(), 450);
    QCOMPARE(mixedView.photoFilesCount(), 450);
  }

  void mixedViewGroupsKinds_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ascending") << 0 << QStringList{"list a", "list b", "video 0", "video 1"};
    QTest::newRow("descending") << 1 << QStringList{"video 1", "video 0", "list b", "list a"};
  }

  void mixedViewGroupsKinds() {
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    OrvVideoFiles videos;
    fillVideos(videos, 2);
    OrvVideoPlaylist a(nullptr), b(nullptr);
    a.m_dbPlaylistInfo.name = "list a";
    a.m_dbPlaylistInfo.id = 1;
    b.m_dbPlaylistInfo.name = "list b";
    b.m_dbPlaylistInfo.id = 2;
    // The last argument is kept as user data and returned unchanged.
    OrvVideoObjsSort view(nullptr, 42);
    QCOMPARE(view.getUserData(), 42);
    // Play lists and videos are added in mixed order at index 0, so only the sort decides the
    // final order.
    view.addPhotoFile(0, videos.getPhotoFile(1));
    view.addPhotoAlbum(0, &b);
    view.addPhotoFile(0, videos.getPhotoFile(0));
    view.addPhotoAlbum(0, &a);
    // Key 1 groups the kinds: play lists come before videos when ascending and after them when
    // descending, with names ordered within each group.
    view.sortBy(1, Qt::SortOrder(order), false);
    QStringList names;
    for (int i = 0; i < view.photoFilesCount(); ++i) {
      OrvViewVideoObj* entry = view.getOrvPhotoFile(i);
      names << (entry->IsFile() ? entry->getOrvPhotoFile()->m_dbVideoInfo.name
                                : entry->getOrvPhotoPlaylist()->m_dbPlaylistInfo.name);
    }
    QCOMPARE(names, expected);
  }

  void mixedViewUpdatesDeletesAndCopies() {
    OrvVideoFiles videos;
    fillVideos(videos, 2);
    OrvVideoPlaylist list(nullptr);
    // The play list shares video 0's id, so the view must tell entries apart by kind as well as by
    // id.
    list.m_dbPlaylistInfo.id = videos.getPhotoFile(0)->m_dbVideoInfo.id;  // same id, other kind
    OrvVideoObjsSort view(nullptr, 0);
    view.addPhotoFile(7, videos.getPhotoFile(0));
    view.addPhotoAlbum(7, &list);
    view.addPhotoFile(7, videos.getPhotoFile(1));
    QSignalSpy updated(&view, &OrvVideoObjsSort::photoFileUpdated);
    // Only the file entry of that id is updated and signalled, not the play list with the same id.
    view.updatePhotoFile(7, videos.getPhotoFile(0));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].value<OrvViewVideoObj*>(), view.getOrvPhotoFile(0));

    OrvVideoObjsSort copy(nullptr, 0);
    // Assignment brings over all three entries with their kinds; the middle entry is still the
    // play list.
    copy = view;
    QCOMPARE(copy.photoFilesCount(), 3);
    QVERIFY(!copy.getOrvPhotoFile(1)->IsFile());

    QSignalSpy deleted(&view, &OrvVideoObjsSort::photoFileDeleted);
    // Deleting video 0 removes only its file entry; the play list with that id moves to index 0.
    view.deletePhotoFile(videos.getPhotoFile(0));
    QCOMPARE(deleted.count(), 1);
    QVERIFY(!view.getOrvPhotoFile(0)->IsFile());  // the play list of that id stays
    view.getOrvPhotoFile(1)->setSelected(true);
    QCOMPARE(static_cast<OrvViewVideoObj*>(view.getSelectedObject(0)), view.getOrvPhotoFile(1));
    // After the reset, the enumeration yields the one selected entry, then null.
    view.resetSelectedEnum();
    QCOMPARE(view.getNextSelectedPhotoFile(), view.getOrvPhotoFile(1));
    QVERIFY(!view.getNextSelectedPhotoFile());
  }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestVideoPlaylists)
#include "test_video_playlists.moc"

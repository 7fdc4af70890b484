// The video file view: filter mask, insert positions, keys, focus, selection,
// moving the selection.
#include <QtTest>

#include <memory>
#include <vector>

#include "OrvVideoFilesSort.h"

namespace {

// Owns every video a test makes, so the views, which only get raw pointers, can use them for the
// whole test; the videos are freed only when this object goes.
class Videos {
 public:
  OrvVideoFile* make(int id, bool captured = false, bool deleted = false, int duration = 0) {
    m_items.push_back(std::make_unique<OrvVideoFile>());
    OrvVideoFile* item = m_items.back().get();
    item->m_dbVideoInfo.id = id;
    item->m_dbVideoInfo.fIsCaptured = captured;
    item->m_dbVideoInfo.fIsDeleted = deleted;
    item->m_dbVideoInfo.duration = duration;
    // The name is one letter counted from 'a' by id: id 0 gives "a", id 3 gives "d", so sorting by
    // name follows the ids.
    item->m_dbVideoInfo.name = QString(QChar('a' + id));
    return item;
  }

 private:
  std::vector<std::unique_ptr<OrvVideoFile>> m_items;
};

// Gives the video ids in the view's current order, read through getOrvPhotoFile for each index.
QList<int> ids(OrvVideoFilesSort& view) {
  QList<int> result;
  for (int i = 0; i < view.photoFilesCount(); ++i)
    result << view.getOrvPhotoFile(i)->m_dbVideoInfo.id;
  return result;
}

}  // namespace

class TestVideoView : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a filter mask with the ids that must survive it out of the four videos
  // filterMask adds; no row expects the null entry.
  void filterMask_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("kept");
    // 1 captured, 2 plain, 3 captured and deleted, 4 plain and deleted
    QTest::newRow("play-list members") << 11 << QList<int>{1, 2};
    QTest::newRow("captured only, no deletion bit") << 1 << QList<int>{};
    QTest::newRow("deleted of any kind") << 7 << QList<int>{3, 4};
    QTest::newRow("captured live") << 9 << QList<int>{1};
  }

  void filterMask() {
    QFETCH(int, mask);
    QFETCH(QList<int>, kept);
    Videos videos;
    OrvVideoFilesSort view(nullptr, mask);
    view.addPhotoFile(-1, videos.make(1, true, false));
    view.addPhotoFile(-1, videos.make(2, false, false));
    view.addPhotoFile(-1, videos.make(3, true, true));
    view.addPhotoFile(-1, videos.make(4, false, true));
    // A null video is offered as well; since no row lists it, the view has to drop it rather than
    // keep an empty entry.
    view.addPhotoFile(-1, nullptr);
    QCOMPARE(ids(view), kept);
  }

  void unsortedInsertsAtIndex() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    for (int id = 1; id <= 5; ++id) view.addPhotoFile(-1, videos.make(id));
    // With no sort key set the index is a plain position: 6 lands at position 2, between 2 and 3,
    // and -1 appends 7 after 5.
    view.addPhotoFile(2, videos.make(6));
    view.addPhotoFile(-1, videos.make(7));
    QCOMPARE(ids(view), (QList<int>{1, 2, 6, 3, 4, 5, 7}));
  }

  // A collection's index could lie past the end of a filtered view, and the
  // insert then wrote outside the entry list.
  void collectionIndexPastViewEndIsClamped() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    view.addPhotoFile(0, videos.make(1));
    // Index 7 on a view of one entry ends up appended, so the result is {1, 2}.
    view.addPhotoFile(7, videos.make(2));
    QCOMPARE(ids(view), (QList<int>{1, 2}));
  }

  void unknownKeyGoesBeforeLast() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    // Under key 7 each add goes in front of the last entry: [1], then [2,1], then [2,3,1], then
    // [2,3,4,1].
    view.sortBy(7, Qt::AscendingOrder, false);
    for (int id = 1; id <= 4; ++id) view.addPhotoFile(-1, videos.make(id));
    QCOMPARE(ids(view), (QList<int>{2, 3, 4, 1}));
  }

  void durationDescending() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    // Descending by duration: 90 (id 2), then 75 (id 3), then 60 (id 1).
    view.sortBy(5, Qt::DescendingOrder, false);
    view.addPhotoFile(-1, videos.make(1, false, false, 60));
    view.addPhotoFile(-1, videos.make(2, false, false, 90));
    view.addPhotoFile(-1, videos.make(3, false, false, 75));
    QCOMPARE(ids(view), (QList<int>{2, 3, 1}));
    view.sortBy(1, Qt::AscendingOrder, false);  // by name: a+id
    QCOMPARE(ids(view), (QList<int>{1, 2, 3}));
  }

  void forcedSortOfSameKeyOnlyResets() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    view.addPhotoFile(-1, videos.make(2));
    view.addPhotoFile(-1, videos.make(1));
    QSignalSpy reset(&view, &OrvVideoFilesSort::resetModel);
    // A forced sort on the key already in use resets the model once but leaves the order {2, 1};
    // the unforced call on the same key adds no further reset.
    view.sortBy(0, Qt::AscendingOrder, true);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ids(view), (QList<int>{2, 1}));
    view.sortBy(0, Qt::AscendingOrder, false);
    QCOMPARE(reset.count(), 1);
  }

  void deleteRemovesEveryEntryOfTheVideo() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    OrvVideoFile* twice = videos.make(1);
    view.addPhotoFile(-1, twice);
    view.addPhotoFile(-1, videos.make(2));
    view.addPhotoFile(-1, twice);
    QSignalSpy deleted(&view, &OrvVideoFilesSort::photoFileDeleted);
    QSignalSpy updated(&view, &OrvVideoFilesSort::photoFileUpdated);
    // An update for a video the view does not hold emits nothing. The video held by two entries
    // gives one update signal, but its delete gives one signal per entry, so 2.
    view.updatePhotoFile(0, videos.make(9));
    QCOMPARE(updated.count(), 0);
    view.updatePhotoFile(0, twice);
    QCOMPARE(updated.count(), 1);
    view.deletePhotoFile(twice);
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(ids(view), QList<int>{2});
    // After the delete, and for null, the look-up answers -1.
    QCOMPARE(view.PhotoFileToIndex(twice), -1);
    QCOMPARE(view.PhotoFileToIndex(nullptr), -1);
  }

  void moveSelection_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("expected");
    // The target is an index into the list before the move, and the selected entries go before the
    // entry there, in their own order: "to 1" puts 2 and 4 before 1, -1 appends, and "to 4" puts 0
    // and 1 before 4.
    QTest::newRow("to 1") << QList<int>{2, 4} << 1 << QList<int>{0, 2, 4, 1, 3};
    QTest::newRow("to end") << QList<int>{0, 2} << -1 << QList<int>{1, 3, 4, 0, 2};
    QTest::newRow("to 4") << QList<int>{0, 1} << 4 << QList<int>{2, 3, 0, 1, 4};
  }

  void moveSelection() {
    QFETCH(QList<int>, selected);
    QFETCH(int, target);
    QFETCH(QList<int>, expected);
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    // Ids run 0 to 4, so each id equals its starting index, which is how the data rows name
    // entries.
    for (int id = 0; id < 5; ++id) view.addPhotoFile(-1, videos.make(id));
    for (int i : selected) view.getOrvViewPhotoFile(i)->setSelected(true);
    view.moveSelectedPhotoFilesToIndex(target);
    QCOMPARE(ids(view), expected);
  }

  void focusFollowsSelection() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    for (int id = 0; id < 3; ++id) view.addPhotoFile(-1, videos.make(id));
    // With nothing selected there is no focus.
    QCOMPARE(view.getFocusIndex(), -1);
    view.getOrvViewPhotoFile(2)->setSelected(true);
    QCOMPARE(view.getFocusIndex(), 2);  // first selected entry
    view.getOrvViewPhotoFile(1)->setSelected(true);
    view.setFocusIndex(1);
    QCOMPARE(view.getFocusIndex(), 1);
    view.getOrvViewPhotoFile(1)->setSelected(false);
    // Once entry 1 is no longer selected, the focus falls back to the first selected entry, 2.
    QCOMPARE(view.getFocusIndex(), 2);
  }

  void selectedObjectIsTheEntry() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    for (int id = 0; id < 3; ++id) view.addPhotoFile(-1, videos.make(id));
    view.getOrvViewPhotoFile(1)->setSelected(true);
    // getSelectedObject(n) yields the n-th selected view entry, not its video; with one selection,
    // n = 1 yields null.
    auto* entry = static_cast<OrvViewVideoFile*>(view.getSelectedObject(0));
    QCOMPARE(entry, view.getOrvViewPhotoFile(1));
    QCOMPARE(entry->getOrvPhotoFile()->m_dbVideoInfo.id, 1);
    QVERIFY(!view.getSelectedObject(1));
    // Restarts the walk over selected videos, which getNextSelectedPhotoFile then steps through
    // until it returns null.
    view.resetSelectedEnum();
    QCOMPARE(view.getNextSelectedPhotoFile()->m_dbVideoInfo.id, 1);
    QVERIFY(!view.getNextSelectedPhotoFile());
  }

  // The selected entries are remembered between calls: every change to a
  // flag or to the entries must show in the next walk.
  void selectedWalkFollowsChanges() {
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    view.sortBy(1, Qt::AscendingOrder, false);
    QVector<OrvVideoFile*> all;
    for (int id = 0; id < 6; ++id) {
      all << videos.make(id);
      view.addPhotoFile(-1, all.last());
    }
    const auto walk = [&view] {
      QList<int> walked;
      for (int n = 0; n < view.getSelectedObjectCount(); ++n)
        walked << static_cast<OrvViewVideoFile*>(view.getSelectedObject(n))
                      ->getOrvPhotoFile()
                      ->m_dbVideoInfo.id;
      return walked;
    };
    // Sorted by name ascending, index equals id here.
    for (int index : {1, 2, 4}) view.getOrvViewPhotoFile(index)->setSelected(true);
    QCOMPARE(walk(), (QList<int>{1, 2, 4}));
    view.getOrvViewPhotoFile(2)->setSelected(false);
    QCOMPARE(walk(), (QList<int>{1, 4}));
    view.deletePhotoFile(all[1]);
    QCOMPARE(walk(), (QList<int>{4}));
    view.sortBy(1, Qt::DescendingOrder, false);
    view.getOrvViewPhotoFile(0)->setSelected(true);
    // After the descending sort the order is 5, 4, 3, 2, 0, so index 0 is video 5, and it comes
    // before the still-selected 4.
    QCOMPARE(walk(), (QList<int>{5, 4}));
    view.deletePhotoFileByIndex(0);
    // Deleting index 0 removed video 5. Video 6 ("g") sorts to the front unselected, so only 4 is
    // still selected.
    view.addPhotoFile(-1, videos.make(6));
    QCOMPARE(walk(), (QList<int>{4}));
  }

  // The window's centre stayed on entry 900 after the view had shrunk to
  // 500 entries, so the sweep read destroyed entries. A video releases
  // nothing itself: the sanitizer build sees the bad read.
  void memoryWindowStaysInsideShrunkView_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("entries deleted") << "delete";
    QTest::newRow("cleared and refilled") << "clear";
    QTest::newRow("refilled by assignment") << "assign";
  }

  void memoryWindowStaysInsideShrunkView() {
    QFETCH(QString, how);
    Videos videos;
    OrvVideoFilesSort view(nullptr, 11);
    OrvVideoFilesSort firstHalf(nullptr, 11);
    // firstHalf shares the first 500 pointers, so the "clear" and "assign" cases refill the view
    // with videos that Videos still owns.
    for (int id = 0; id < 1000; ++id) {
      OrvVideoFile* video = videos.make(id);
      view.addPhotoFile(-1, video);
      if (id < 500) firstHalf.addPhotoFile(-1, video);
    }
    // A focused and selected entry spares the focus look-up its walk over
    // the entries, which would move the window's centre as well.
    view.getOrvViewPhotoFile(0)->setSelected(true);
    view.getOrvViewPhotoFile(0)->setFocus(true);
    // This read at index 900 is what places the window's centre there before the view shrinks.
    view.getOrvPhotoFile(900);
    if (how == "delete") {
      for (int i = 999; i >= 500; --i) view.deletePhotoFileByIndex(i);
    } else if (how == "clear") {
      view.clearPhotoFiles();
      for (int i = 0; i < 500; ++i) view.addPhotoFile(-1, firstHalf.getOrvPhotoFile(i));
    } else {
      view = firstHalf;
    }
    // Thirty sweeps give a centre left at 900 ample chances to reach entries beyond the 500 that
    // remain.
    for (int call = 0; call < 30; ++call) view.saveMemory();
    QCOMPARE(view.photoFilesCount(), 500);
  }

  void assignmentKeepsMembershipIds() {
    Videos videos;
    OrvVideoFilesSort source(nullptr, 11);
    // Each entry carries a membership id of its own, beside its video.
    source.addPhotoFilePlusID(-1, videos.make(1), 41);
    source.addPhotoFilePlusID(-1, videos.make(2, false, true), 42);
    OrvVideoFilesSort target(nullptr, 15);
    target.addPhotoFile(-1, videos.make(9));
    QSignalSpy deleted(&target, &OrvVideoFilesSort::photoFileDeleted);
    // Only video 1 ends up shown, and it keeps membership id 41. The target's earlier entry for
    // video 9 is replaced without any photoFileDeleted signal.
    target = source;
    QCOMPARE(ids(target), QList<int>{1});
    QCOMPARE(target.getOrvViewPhotoFile(0)->GetID(), 41);
    QCOMPARE(deleted.count(), 0);
  }
};

QTEST_MAIN(TestVideoView)
#include "test_video_view.moc"

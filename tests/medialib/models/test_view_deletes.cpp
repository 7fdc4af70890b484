// Every family of views follows a collection that deletes every tenth item
// while some entries are selected and one is focused, but none is both (the
// usual state): each view drops exactly those entries, says so once per
// entry, keeps the flags of the others and answers its focus rule. What
// such a run costs at 100,000 items is measured by bench_catalogue.
#include <QtTest>

#include <functional>
#include <memory>

#include "OrvPhotoAlbum.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoAlbumsSort.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoFilesSort.h"
#include "OrvPhotoObjectsSort.h"
#include "OrvVideoFile.h"
#include "OrvVideoFiles.h"
#include "OrvVideoFilesSort.h"
#include "OrvVideoObjsSort.h"
#include "OrvVideoPlaylist.h"
#include "OrvVideoPlaylists.h"
#include "OrvVideoPlaylistsSort.h"
#include "ViewFamilies.h"

namespace {

const int kItems = 300;

bool selectedAt(int id) { return id % 7 == 0; }
bool focusedAt(int id) { return id == 5; }  // never selected
bool deletedAt(int id) { return id % 10 == 1; }

// What a view shows after the run.
struct Outcome {
  QVector<int> ids;
  int flagsWrong = 0;
  int focus = -2;
  int deletedSignals = 0;
};

// Reads a view through entryAt(i) (its entry i) and idOf(entry).
template <class EntryAt, class IdOf>
void readView(int count, EntryAt entryAt, IdOf idOf, Outcome* outcome) {
  for (int i = 0; i < count; ++i) {
    auto* entry = entryAt(i);
    const int id = idOf(entry);
    outcome->ids << id;
    if (entry->isSelected() != selectedAt(id) || entry->isFocus() != focusedAt(id))
      ++outcome->flagsWrong;
  }
}

template <class EntryAt, class IdOf>
void setFlags(int count, EntryAt entryAt, IdOf idOf) {
  for (int i = 0; i < count; ++i) {
    auto* entry = entryAt(i);
    entry->setSelected(selectedAt(idOf(entry)));
    entry->setFocus(focusedAt(idOf(entry)));
  }
}

using viewfamilies::AlbumNames;
using viewfamilies::FileNames;
using viewfamilies::idOf;
using viewfamilies::ObjectNames;

// One family: fills its collection, sets the flags, deletes every tenth
// item through the collection and reads the view back.
using Family = std::function<Outcome()>;

template <class Views, class Collection, class View, class Item>
Outcome runFamily(Collection& collection, View& view, Item& item) {
  Views::wire(collection, view);
  Outcome outcome;
  QObject::connect(&view, Views::template viewDeleted<View>(), [&] { ++outcome.deletedSignals; });
  for (int id = 1; id <= kItems; ++id) {
    idOf(item) = id;
    Views::add(collection, item);
  }
  const auto entryAt = [&](int i) { return Views::entryAt(view, i); };
  const auto idOfEntry = [](auto* entry) { return Views::idOfEntry(entry); };
  setFlags(Views::count(view), entryAt, idOfEntry);
  for (int id = 1; id <= kItems; ++id) {
    idOf(item) = id;
    if (deletedAt(id)) Views::remove(collection, item);
  }
  readView(Views::count(view), entryAt, idOfEntry, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome photoFamily() {
  OrvPhotoFiles files;
  OrvPhotoFilesSort view(PhotosFilterType(0));
  OrvPhotoFile item;
  return runFamily<FileNames>(files, view, item);
}

Outcome mixedPhotoFamily() {
  OrvPhotoFiles files;
  OrvPhotoObjectsSort view;
  OrvPhotoFile item;
  return runFamily<ObjectNames>(files, view, item);
}

Outcome albumFamily() {
  OrvPhotoFiles files;
  OrvPhotoAlbums albums(&files);
  OrvPhotoAlbumsSort view;
  OrvPhotoAlbum item(&files);
  return runFamily<AlbumNames>(albums, view, item);
}

Outcome videoFamily() {
  OrvVideoFiles files;
  OrvVideoFilesSort view(nullptr, 0xF);
  OrvVideoFile item;
  return runFamily<FileNames>(files, view, item);
}

Outcome mixedVideoFamily() {
  OrvVideoFiles files;
  OrvVideoObjsSort view(nullptr, 0);
  OrvVideoFile item;
  return runFamily<FileNames>(files, view, item);
}

Outcome playlistFamily() {
  OrvVideoFiles files;
  OrvVideoPlaylists playlists(&files);
  OrvVideoPlaylistsSort view;
  OrvVideoPlaylist item(&files);
  return runFamily<AlbumNames>(playlists, view, item);
}

}  // namespace

Q_DECLARE_METATYPE(Family)

class TestViewDeletes : public QObject {
  Q_OBJECT

 private slots:
  void everyTenthGoes_data();
  void everyTenthGoes();
};

void TestViewDeletes::everyTenthGoes_data() {
  QTest::addColumn<Family>("family");
  // The focus the view's rule gives afterwards: the video and play-list
  // views fall back to the first selected entry (id 7, after 2 to 6); the
  // others never had a focus set through the view.
  QTest::addColumn<int>("focus");
  QTest::newRow("photo") << Family(photoFamily) << -1;
  QTest::newRow("mixed photo") << Family(mixedPhotoFamily) << -1;
  QTest::newRow("album") << Family(albumFamily) << -1;
  QTest::newRow("video") << Family(videoFamily) << 5;
  QTest::newRow("mixed video") << Family(mixedVideoFamily) << -1;
  QTest::newRow("play list") << Family(playlistFamily) << 5;
}

void TestViewDeletes::everyTenthGoes() {
  QFETCH(Family, family);
  QFETCH(int, focus);
  const Outcome outcome = family();
  QVector<int> expected;
  for (int id = 1; id <= kItems; ++id) {
    if (!deletedAt(id)) expected << id;
  }
  QCOMPARE(outcome.ids, expected);
  QCOMPARE(outcome.deletedSignals, kItems - expected.size());
  QCOMPARE(outcome.flagsWrong, 0);
  QCOMPARE(outcome.focus, focus);
}

QTEST_MAIN(TestViewDeletes)
#include "test_view_deletes.moc"

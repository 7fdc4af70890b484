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

// One family: fills its collection, sets the flags, deletes every tenth
// item through the collection and reads the view back.
using Family = std::function<Outcome()>;

Outcome photoFamily() {
  OrvPhotoFiles files;
  OrvPhotoFilesSort view(PhotosFilterType(0));
  QObject::connect(&files, &OrvPhotoFiles::photoFileAdded, &view, &OrvPhotoFilesSort::addPhotoFile);
  QObject::connect(&files, &OrvPhotoFiles::photoFileDeleted, &view,
                   &OrvPhotoFilesSort::deletePhotoFile);
  Outcome outcome;
  QObject::connect(&view, &OrvPhotoFilesSort::photoFileDeleted, [&] { ++outcome.deletedSignals; });
  OrvPhotoFile item;
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbImageInfo.id = id;
    files.addPhotoFile(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoFile(i); };
  const auto idOf = [](OrvViewPhotoFile* e) { return e->getOrvPhotoFile()->m_dbImageInfo.id; };
  setFlags(view.photoFilesCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbImageInfo.id = id;
    if (deletedAt(id))
      files.deletePhotoFile(&item);
  }
  readView(view.photoFilesCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome mixedPhotoFamily() {
  OrvPhotoFiles files;
  OrvPhotoObjectsSort view;
  QObject::connect(&files, &OrvPhotoFiles::photoFileAdded, &view,
                   &OrvPhotoObjectsSort::addPhotoFile);
  QObject::connect(&files, &OrvPhotoFiles::photoFileDeleted, &view,
                   &OrvPhotoObjectsSort::deletePhotoFile);
  Outcome outcome;
  QObject::connect(&view, &OrvPhotoObjectsSort::photoObjectDeleted,
                   [&] { ++outcome.deletedSignals; });
  OrvPhotoFile item;
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbImageInfo.id = id;
    files.addPhotoFile(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoObject(i); };
  const auto idOf = [](OrvViewPhotoObject* e) { return e->getOrvPhotoFile()->m_dbImageInfo.id; };
  setFlags(view.photoObjectsCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbImageInfo.id = id;
    if (deletedAt(id))
      files.deletePhotoFile(&item);
  }
  readView(view.photoObjectsCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome albumFamily() {
  OrvPhotoFiles files;
  OrvPhotoAlbums albums(&files);
  OrvPhotoAlbumsSort view;
  QObject::connect(&albums, &OrvPhotoAlbums::photoAlbumAdded, &view,
                   &OrvPhotoAlbumsSort::addPhotoAlbum);
  QObject::connect(&albums, &OrvPhotoAlbums::photoAlbumDeleted, &view,
                   &OrvPhotoAlbumsSort::deletePhotoAlbum);
  Outcome outcome;
  QObject::connect(&view, &OrvPhotoAlbumsSort::photoAlbumDeleted,
                   [&] { ++outcome.deletedSignals; });
  OrvPhotoAlbum item(&files);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbAlbumInfo.id = id;
    albums.addPhotoAlbum(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoAlbum(i); };
  const auto idOf = [](OrvViewPhotoAlbum* e) { return e->getOrvPhotoAlbum()->m_dbAlbumInfo.id; };
  setFlags(view.photoAlbumsCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbAlbumInfo.id = id;
    if (deletedAt(id))
      albums.deletePhotoAlbum(&item);
  }
  readView(view.photoAlbumsCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome videoFamily() {
  OrvVideoFiles files;
  OrvVideoFilesSort view(nullptr, 0xF);
  QObject::connect(&files, &OrvVideoFiles::photoFileAdded, &view, &OrvVideoFilesSort::addPhotoFile);
  QObject::connect(&files, &OrvVideoFiles::photoFileDeleted, &view,
                   &OrvVideoFilesSort::deletePhotoFile);
  Outcome outcome;
  QObject::connect(&view, &OrvVideoFilesSort::photoFileDeleted, [&] { ++outcome.deletedSignals; });
  OrvVideoFile item;
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbVideoInfo.id = id;
    files.addPhotoFile(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoFile(i); };
  const auto idOf = [](OrvViewVideoFile* e) { return e->getOrvPhotoFile()->m_dbVideoInfo.id; };
  setFlags(view.photoFilesCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbVideoInfo.id = id;
    if (deletedAt(id))
      files.deletePhotoFile(&item);
  }
  readView(view.photoFilesCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome mixedVideoFamily() {
  OrvVideoFiles files;
  OrvVideoObjsSort view(nullptr, 0);
  QObject::connect(&files, &OrvVideoFiles::photoFileAdded, &view, &OrvVideoObjsSort::addPhotoFile);
  QObject::connect(&files, &OrvVideoFiles::photoFileDeleted, &view,
                   &OrvVideoObjsSort::deletePhotoFile);
  Outcome outcome;
  QObject::connect(&view, &OrvVideoObjsSort::photoFileDeleted, [&] { ++outcome.deletedSignals; });
  OrvVideoFile item;
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbVideoInfo.id = id;
    files.addPhotoFile(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoFile(i); };
  const auto idOf = [](OrvViewVideoObj* e) { return e->getOrvPhotoFile()->m_dbVideoInfo.id; };
  setFlags(view.photoFilesCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbVideoInfo.id = id;
    if (deletedAt(id))
      files.deletePhotoFile(&item);
  }
  readView(view.photoFilesCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
}

Outcome playlistFamily() {
  OrvVideoFiles files;
  OrvVideoPlaylists playlists(&files);
  OrvVideoPlaylistsSort view;
  QObject::connect(&playlists, &OrvVideoPlaylists::photoAlbumAdded, &view,
                   &OrvVideoPlaylistsSort::addPhotoAlbum);
  QObject::connect(&playlists, &OrvVideoPlaylists::photoAlbumDeleted, &view,
                   &OrvVideoPlaylistsSort::deletePhotoAlbum);
  Outcome outcome;
  QObject::connect(&view, &OrvVideoPlaylistsSort::photoAlbumDeleted,
                   [&] { ++outcome.deletedSignals; });
  OrvVideoPlaylist item(&files);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbPlaylistInfo.id = id;
    playlists.addPhotoAlbum(&item);
  }
  const auto entryAt = [&](int i) { return view.getOrvViewPhotoAlbum(i); };
  const auto idOf = [](OrvViewVideoPlaylist* e) {
    return e->getOrvPhotoAlbum()->m_dbPlaylistInfo.id;
  };
  setFlags(view.photoAlbumsCount(), entryAt, idOf);
  for (int id = 1; id <= kItems; ++id) {
    item.m_dbPlaylistInfo.id = id;
    if (deletedAt(id))
      playlists.deletePhotoAlbum(&item);
  }
  readView(view.photoAlbumsCount(), entryAt, idOf, &outcome);
  outcome.focus = view.getFocusIndex();
  return outcome;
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
    if (!deletedAt(id))
      expected << id;
  }
  QCOMPARE(outcome.ids, expected);
  QCOMPARE(outcome.deletedSignals, kItems - expected.size());
  QCOMPARE(outcome.flagsWrong, 0);
  QCOMPARE(outcome.focus, focus);
}

QTEST_MAIN(TestViewDeletes)
#include "test_view_deletes.moc"

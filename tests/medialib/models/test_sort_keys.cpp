// Every sort key of every sorted view, as one table over (view, key, order):
// the items differ in the key's field and run the other way in every other
// key's field, so a key that reads the wrong field sorts them wrongly.
#include <QtTest>

#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

#include "OrvPhotoAlbumsSort.h"
#include "OrvPhotoFilesSort.h"
#include "OrvPhotoOnlineAlbumsSort.h"
#include "OrvPhotoOnlineFilesSort.h"
#include "OrvUPnPFilesSort.h"
#include "OrvUPnPServersSort.h"
#include "OrvVideoFilesSort.h"
#include "OrvVideoObjsSort.h"
#include "OrvVideoPlaylistsSort.h"
#include "upnp/UPnPTitleOrder.h"

namespace {

// What a key does with items that differ in its field.
enum class Expect {
  Ranked,     // ascending by rank, descending against it
  Swapped,    // no field: a comparator that always answers true swaps two items
  Unchanged,  // the key compares the items equal: they keep their order
};

// Owns everything a case makes; views and albums only borrow.
class Pool {
 public:
  // Builds a T in a shared_ptr, keeps that pointer for the pool's lifetime and hands out only the
  // raw pointer, so items, albums and members stay valid until the pool is destroyed.
  template <class T, class... Args>
  T* make(Args&&... args) {
    auto owned = std::make_shared<T>(std::forward<Args>(args)...);
    m_owned.push_back(owned);
    return owned.get();
  }

 private:
  // A shared_ptr<void> still destroys each object through the deleter of its own type, so one
  // vector can own objects of different types.
  std::vector<std::shared_ptr<void>> m_owned;
};

// Ranks 0 to 2 give words that sort in the same order as the ranks.
QString text(int rank) { return QStringList{"alpha", "bravo", "charlie"}.value(rank); }
// Each rank is one day later than the one before, so dates sort in rank order.
QDateTime date(int rank) { return QDateTime(QDate(2026, 3, 1 + rank), QTime(12, 0)); }

// A view's description for the table: its item, how to make one, how each
// key's field is set from a rank (a key without a field sets nothing), and
// how the view orders items and reads them back as ids.
template <class Item>
using Setters = QMap<int, std::function<void(Item&, int rank, Pool&)>>;

// The ids of the items after sorting by key and order; each item has its
// rank in key's field and the contrary rank in every other key's field.
template <class View>
QList<int> sortedIds(int key, Qt::SortOrder order, const QList<int>& ranks) {
  // The pool outlives the sort and the reading of ids, then frees every item and member when the
  // function returns.
  Pool pool;
  QVector<typename View::Item*> items;
  const Setters<typename View::Item> setters = View::setters();
  // Every field other than the key's is set to last - rank. With ranks {1, 2, 0}, last is 2, so
  // those fields get 1, 0 and 2: exactly the reverse order of the key's field.
  const int last = ranks.size() - 1;
  for (int rank : ranks) {
    // The item's id is its rank, so the returned ids show directly whether the sort followed the
    // key's field.
    typename View::Item* item = View::make(pool, rank);
    for (auto it = setters.begin(); it != setters.end(); ++it)
      it.value()(*item, it.key() == key ? rank : last - rank, pool);
    items << item;
  }
  return View::sorted(items, key, order);
}

// --- the views ---------------------------------------------------------------

struct PhotoFiles {
  using Item = OrvPhotoFile;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>();
    item->m_dbImageInfo.id = id;
    return item;
  }
  static Setters<Item> setters() {
    // The map's keys are the view's sort-key numbers. Key 3 has no setter because it has no field,
    // and the table expects it to swap.
    return {{1, [](Item& x, int r, Pool&) { x.m_dbImageInfo.mediaModifyDate = date(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbImageInfo.name = text(r); }},
            {4, [](Item& x, int r, Pool&) { x.m_dbImageInfo.address = text(r); }},
            {5, [](Item& x, int r, Pool&) { x.m_dbImageInfo.mediaTag = text(r); }},
            {6, [](Item& x, int r, Pool&) { x.m_dbImageInfo.mediaRating = r; }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvPhotoFilesSort view(0);
    for (Item* item : items) view.addPhotoFile(-1, item);
    view.sortBy(key, order, true);
    QList<int> ids;
    for (int i = 0; i < view.photoFilesCount(); ++i)
      ids << view.getOrvPhotoFile(i)->m_dbImageInfo.id;
    return ids;
  }
};

struct OnlinePhotoFiles {
  using Item = OrvPhotoOnlineFile;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>();
    item->m_dbOnlineImageInfo.id = id;
    return item;
  }
  static Setters<Item> setters() {
    return {{1, [](Item& x, int r, Pool&) { x.m_dbOnlineImageInfo.mediaModifyDate = date(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbOnlineImageInfo.name = text(r); }},
            {4, [](Item& x, int r, Pool&) { x.m_dbOnlineImageInfo.address = text(r); }},
            {5, [](Item& x, int r, Pool&) { x.m_dbOnlineImageInfo.mediaTag = text(r); }},
            {6, [](Item& x, int r, Pool&) { x.m_dbOnlineImageInfo.mediaRating = r; }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvPhotoOnlineFilesSort view;
    for (Item* item : items) view.addPhotoOnlineFile(-1, item);
    view.sortBy(key, order);
    QList<int> ids;
    for (int i = 0; i < view.photoOnlineFilesCount(); ++i)
      ids << view.getOrvPhotoOnlineFile(i)->m_dbOnlineImageInfo.id;
    return ids;
  }
};

// Members for an album's count: photos with ids of their own.
template <class Photo>
Photo* member(Pool& pool, int id) {
  Photo* photo = pool.make<Photo>();
  // The photo type picks the id field at compile time, so one helper serves both kinds of album.
  if constexpr (std::is_same_v<Photo, OrvPhotoFile>)
    photo->m_dbImageInfo.id = id;
  else
    photo->m_dbOnlineImageInfo.id = id;
  return photo;
}

struct PhotoAlbums {
  using Item = OrvPhotoAlbum;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>(nullptr);
    item->m_dbAlbumInfo.id = id;
    return item;
  }
  static Setters<Item> setters() {
    return {{1, [](Item& x, int r, Pool&) { x.m_dbAlbumInfo.createTime = date(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbAlbumInfo.name = text(r); }},
            {3, [](Item& x, int r, Pool&) { x.m_dbAlbumInfo.description = text(r); }},
            {4, [](Item& x, int r, Pool&) { x.m_dbAlbumInfo.albumRating = r; }},
            {5, [](Item& x, int r, Pool& pool) {
               // Key 5 counts members. Rank r adds r photos with ids from 100 up, and when another
               // key is tested the album gets last - r photos instead, so the count runs against
               // the rank.
               for (int n = 0; n < r; ++n)
                 x.getOrvPhotoFilesSort()->addPhotoFile(-1, member<OrvPhotoFile>(pool, 100 + n));
             }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvPhotoAlbumsSort view;
    for (Item* item : items) view.addPhotoAlbum(-1, item);
    view.sortBy(key, order, true);
    QList<int> ids;
    for (int i = 0; i < view.photoAlbumsCount(); ++i)
      ids << view.getOrvPhotoAlbum(i)->m_dbAlbumInfo.id;
    return ids;
  }
};

struct OnlinePhotoAlbums {
  using Item = OrvPhotoOnlineAlbum;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>(nullptr);
    item->m_dbOnlineAlbumInfo.id = id;
    return item;
  }
  static Setters<Item> setters() {
    return {{1, [](Item& x, int r, Pool&) { x.m_dbOnlineAlbumInfo.createTime = date(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbOnlineAlbumInfo.name = text(r); }},
            {3, [](Item& x, int r, Pool&) { x.m_dbOnlineAlbumInfo.description = text(r); }},
            {4, [](Item& x, int r, Pool&) { x.m_dbOnlineAlbumInfo.albumRating = r; }},
            {5, [](Item& x, int r, Pool& pool) {
               // The same member count as for local albums, made of online photos.
               for (int n = 0; n < r; ++n)
                 x.getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(
                     -1, member<OrvPhotoOnlineFile>(pool, 100 + n));
             }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvPhotoOnlineAlbumsSort view;
    for (Item* item : items) view.addPhotoOnlineAlbum(-1, item);
    view.sortBy(key, order, true);
    QList<int> ids;
    for (int i = 0; i < view.photoOnlineAlbumsCount(); ++i)
      ids << view.getOrvPhotoOnlineAlbum(i)->m_dbOnlineAlbumInfo.id;
    return ids;
  }
};

struct VideoFiles {
  using Item = OrvVideoFile;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>();
    item->m_dbVideoInfo.id = id;
    return item;
  }
  static Setters<Item> setters() {
    // The video key numbers differ from the photo ones. Key 7 has no setter and the table expects
    // it to leave items unchanged. Duration and year are offset from the rank so that every value
    // is nonzero and still rises with the rank.
    return {{1, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.name = text(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.modifyDate = date(r); }},
            {3, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.artist = text(r); }},
            {4, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.genre = text(r); }},
            {5, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.duration = 60 * (r + 1); }},
            {6, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.rating = r; }},
            {8, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.year = 2000 + r; }},
            {9, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.lastPlayed = date(r); }},
            {10, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.mostPlayed = r; }},
            {11, [](Item& x, int r, Pool&) { x.m_dbVideoInfo.format = text(r); }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvVideoFilesSort view(nullptr, 0xF);
    for (Item* item : items) view.addPhotoFile(-1, item);
    view.sortBy(key, order, false);
    QList<int> ids;
    for (int i = 0; i < view.photoFilesCount(); ++i)
      ids << view.getOrvPhotoFile(i)->m_dbVideoInfo.id;
    return ids;
  }
};

// A play list's duration and member count both come from its members: one
// member carries the whole duration, the others none.
struct Playlists {
  using Item = OrvVideoPlaylist;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>(nullptr);
    item->m_dbPlaylistInfo.id = id;
    return item;
  }
  // Each new member's id is 100 plus the members already in the play list, so members of one play
  // list have distinct ids.
  static void addMember(Item& playlist, int duration, Pool& pool) {
    OrvVideoFile* video = VideoFiles::make(pool, 100 + playlist.getPhotoFilesCount());
    video->m_dbVideoInfo.duration = duration;
    playlist.getOrvPhotoFilesSort()->addPhotoFile(-1, video);
  }
  static Setters<Item> setters() {
    // Both member setters always run, so the key's field and the other one move apart. For key 7,
    // rank r gives r empty members plus one member from key 5 with duration 1000 × (last - r + 1).
    // With last 2, ranks 0, 1 and 2 have 1, 2 and 3 members but durations 3000, 2000 and 1000.
    return {{1, [](Item& x, int r, Pool&) { x.m_dbPlaylistInfo.name = text(r); }},
            {2, [](Item& x, int r, Pool&) { x.m_dbPlaylistInfo.createTime = date(r); }},
            {5, [](Item& x, int r, Pool& pool) { addMember(x, 1000 * (r + 1), pool); }},
            {7, [](Item& x, int r, Pool& pool) {
               // Zero-duration members change the member count without changing the play list's
               // total duration.
               for (int n = 0; n < r; ++n) addMember(x, 0, pool);
             }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvVideoPlaylistsSort view;
    for (Item* item : items) view.addPhotoAlbum(-1, item);
    view.sortBy(key, order, false);
    QList<int> ids;
    for (int i = 0; i < view.photoAlbumsCount(); ++i)
      ids << view.getOrvPhotoAlbum(i)->m_dbPlaylistInfo.id;
    return ids;
  }
};

// The mixed video view over items of one kind (the kinds' grouping has its
// own test among the play-list tests).
template <class Kind>
struct VideoObjs : Kind {
  using Item = typename Kind::Item;
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvVideoObjsSort view(nullptr, 0);
    // The overload of add is chosen by the item type, so videos go in as files and play lists as
    // albums.
    for (Item* item : items) add(view, item);
    view.sortBy(key, order, false);
    QList<int> ids;
    for (int i = 0; i < view.photoFilesCount(); ++i) ids << id(view.getOrvPhotoFile(i));
    return ids;
  }
  static void add(OrvVideoObjsSort& view, OrvVideoFile* video) { view.addPhotoFile(-1, video); }
  static void add(OrvVideoObjsSort& view, OrvVideoPlaylist* playlist) {
    view.addPhotoAlbum(-1, playlist);
  }
  // An entry wraps either a video or a play list. IsFile picks which id field to read.
  static int id(OrvViewVideoObj* entry) {
    return entry->IsFile() ? entry->getOrvPhotoFile()->m_dbVideoInfo.id
                           : entry->getOrvPhotoPlaylist()->m_dbPlaylistInfo.id;
  }
};

struct UPnPFiles {
  using Item = OrvUPnPFile;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>();
    // UPnP ids are strings, so the number is stored as text and read back with toInt.
    item->m_fileInfo.id = QString::number(id);
    return item;
  }
  static Setters<Item> setters() {
    return {{1, [](Item& x, int r, Pool&) { x.m_fileInfo.date = date(r); }},
            {2,
             [](Item& x, int r, Pool&) {
               // Key 2 sets the title and also m_titleKey, built by UPnPTitleOrder from the same
               // text, so both agree with the rank.
               x.m_fileInfo.title = text(r);
               x.m_titleKey = std::make_shared<UPnPTitleKey>(UPnPTitleOrder().keyOf(text(r)));
             }},
            {4, [](Item& x, int r, Pool&) { x.m_fileInfo.where = text(r); }},
            {5, [](Item& x, int r, Pool&) { x.m_fileInfo.tags = text(r); }},
            {6, [](Item& x, int r, Pool&) { x.m_fileInfo.rating = r; }},
            {7,
             [](Item& x, int r, Pool&) {
               // The second album name is the same in every item and sorts after all three words,
               // so only the first name differs between items.
               x.m_fileInfo.albums = QStringList{text(r), "zulu"};
             }},
            {8, [](Item& x, int r, Pool&) { x.m_fileInfo.artist = text(r); }},
            {9,
             [](Item& x, int r, Pool&) {
               // The genres follow the same pattern as the albums: a shared second entry, with
               // only the first differing.
               x.m_fileInfo.genres = QStringList{text(r), "zulu"};
             }},
            {10, [](Item& x, int r, Pool&) { x.m_fileInfo.duration = 60 * (r + 1); }},
            {11, [](Item& x, int r, Pool&) { x.m_fileInfo.format = text(r); }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvUPnPFilesSort view;
    for (Item* item : items) view.addPhotoFile(-1, item);
    view.sortBy(key, order, false);
    QList<int> ids;
    for (int i = 0; i < view.photoFilesCount(); ++i)
      ids << view.getOrvPhotoFile(i)->m_fileInfo.id.toInt();
    return ids;
  }
};

struct UPnPServers {
  using Item = OrvUPnPServer;
  static Item* make(Pool& pool, int id) {
    Item* item = pool.make<Item>();
    // The id is stored as id + 1 cast to a handle, so id 0 does not give a null handle. Reading
    // back subtracts 1.
    item->m_serverInfo.serverHandle = reinterpret_cast<void*>(quintptr(id + 1));
    return item;
  }
  static Setters<Item> setters() {
    // Only the name (key 2) has a field. The table expects keys 1 and 3 to swap two items.
    return {{2, [](Item& x, int r, Pool&) { x.m_serverInfo.name = text(r); }}};
  }
  static QList<int> sorted(const QVector<Item*>& items, int key, Qt::SortOrder order) {
    OrvUPnPServersSort view;
    for (Item* item : items) view.addPhotoFile(-1, item);
    view.sortBy(key, order, false);
    QList<int> ids;
    for (int i = 0; i < view.photoFilesCount(); ++i)
      ids << int(reinterpret_cast<quintptr>(view.getOrvPhotoFile(i)->m_serverInfo.serverHandle)) -
                 1;
    return ids;
  }
};

using Run = QList<int> (*)(int key, Qt::SortOrder order, const QList<int>& ranks);

// The map is built once, on first use. The names in the data table must match these strings, or
// value returns null and the test stops at the check on run.
const QMap<QString, Run>& views() {
  static const QMap<QString, Run> all = {
      {"photo files", sortedIds<PhotoFiles>},
      {"online photo files", sortedIds<OnlinePhotoFiles>},
      {"photo albums", sortedIds<PhotoAlbums>},
      {"online albums", sortedIds<OnlinePhotoAlbums>},
      {"video files", sortedIds<VideoFiles>},
      {"play lists", sortedIds<Playlists>},
      {"video objects: videos", sortedIds<VideoObjs<VideoFiles>>},
      {"video objects: play lists", sortedIds<VideoObjs<Playlists>>},
      {"UPnP files", sortedIds<UPnPFiles>},
      {"UPnP servers", sortedIds<UPnPServers>},
  };
  return all;
}

}  // namespace

// Registering Expect lets it be used as a column type in the test data.
Q_DECLARE_METATYPE(Expect)

class TestSortKeys : public QObject {
  Q_OBJECT

 private slots:
  void keyOrdersByItsField_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<Expect>("expect");
    struct Keys {
      const char* view;
      QList<int> ranked;
      QList<int> swapped;
      QList<int> unchanged;
    };
    // Each key listed gives two rows, one per order. A key in none of the lists is not tested for
    // that view.
    const QList<Keys> table = {
        {"photo files", {1, 2, 4, 5, 6}, {3}, {}},
        {"online photo files", {1, 2, 4, 5, 6}, {3}, {}},
        {"photo albums", {1, 2, 3, 4, 5}, {}, {}},
        {"online albums", {1, 2, 3, 4, 5}, {}, {}},
        {"video files", {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, {}, {7}},
        {"play lists", {1, 2, 5, 7}, {}, {3}},
        {"video objects: videos", {1, 11}, {}, {2}},
        {"video objects: play lists", {1}, {}, {11}},
        {"UPnP files", {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}, {3}, {}},
        {"UPnP servers", {2}, {1, 3}, {}},
    };
    for (const Keys& keys : table) {
      const QList<std::pair<Expect, QList<int>>> kinds = {{Expect::Ranked, keys.ranked},
                                                          {Expect::Swapped, keys.swapped},
                                                          {Expect::Unchanged, keys.unchanged}};
      for (const auto& [expect, list] : kinds) {
        for (int key : list) {
          for (const char* order : {"ascending", "descending"}) {
            // The order is written only into the row's tag, and the test function reads it back
            // from the tag's ending.
            QTest::addRow("%s, key %d, %s", keys.view, key, order)
                << QString(keys.view) << key << expect;
          }
        }
      }
    }
  }

  void keyOrdersByItsField() {
    QFETCH(QString, view);
    QFETCH(int, key);
    QFETCH(Expect, expect);
    const Run run = views().value(view);
    QVERIFY(run);
    // Only tags ending in "ascending" sort upward; every other row's tag ends in "descending".
    const bool up = QString(QTest::currentDataTag()).endsWith("ascending");
    const Qt::SortOrder order = up ? Qt::AscendingOrder : Qt::DescendingOrder;
    switch (expect) {
      case Expect::Ranked:
        // Added neither in rank order nor against it.
        QCOMPARE(run(key, order, {1, 2, 0}), (up ? QList<int>{0, 1, 2} : QList<int>{2, 1, 0}));
        break;
      case Expect::Swapped:
        // Two items in rank order come back swapped in both orders.
        QCOMPARE(run(key, order, {0, 1}), (QList<int>{1, 0}));
        break;
      case Expect::Unchanged:
        // The items must come back in the order they were added, whichever order is asked for.
        QCOMPARE(run(key, order, {1, 2, 0}), (QList<int>{1, 2, 0}));
        break;
    }
  }
};

// Runs all test functions of TestSortKeys from a generated main.
QTEST_MAIN(TestSortKeys)
#include "test_sort_keys.moc"

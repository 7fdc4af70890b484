// The browsed list's title order: sort keys made once per title must order
// titles exactly as comparing them with the locale does, under the C locale
// (code units, where the collator's own keys would order by UTF-8) and under
// collating locales; and a browsed chunk comes out in that order.
#include <QtTest>

#include <QCollator>

#include <algorithm>
#include <memory>
#include <vector>

#include "OrvUPnPFiles.h"
#include "OrvUPnPFilesSort.h"
#include "UPnPFileEvent.h"
#include "upnp/UPnPTitleOrder.h"

namespace {

// Titles where orders part: case, accents composed and not, a control
// character the collator ignores, text beyond U+FFFF against U+E000 and
// U+FF21 (code units and UTF-8 order them differently), kana and digits.
QStringList awkwardTitles() {
  return {QString(),
          QStringLiteral(""),
          QStringLiteral("a"),
          QStringLiteral("A"),
          QStringLiteral("b"),
          QStringLiteral("z"),
          QString::fromUtf8("\xc3\xa4"),   // a with diaeresis
          QString::fromUtf8("\xc3\x84"),   // A with diaeresis
          QString::fromUtf8("e\xcc\x81"),  // e and a combining acute
          QString::fromUtf8("\xc3\xa9"),   // e acute
          QString(QChar(0x0001)),
          QStringLiteral("a") + QChar(0x0001),
          QString(QChar(0xff21)),
          QString(QChar(0xe000)),
          QString::fromUtf8("\xf0\x9f\x98\x80"),  // U+1F600
          QString::fromUtf8("\xe3\x81\x82"),      // hiragana a
          QString::fromUtf8("\xe3\x82\xa2"),      // katakana a
          QStringLiteral("IMG_9"),
          QStringLiteral("IMG_10"),
          QStringLiteral("a b"),
          QStringLiteral("a-b"),
          QStringLiteral("ab")};
}

// The awkward titles a few times over among titles of several words,
// numbered, in no order.
QStringList batchOfTitles(int count, unsigned seed) {
  const QStringList words{QStringLiteral("Plage"),
                          QString::fromUtf8("\xc3\x89t\xc3\xa9"),
                          QString::fromUtf8("Stra\xc3\x9f"
                                            "e"),
                          QStringLiteral("strasse"),
                          QString::fromUtf8("\xce\x98\xce\xac\xce\xbb"),
                          QStringLiteral("IMG"),
                          QStringLiteral("img"),
                          QString::fromUtf8("\xe6\xb5\xb7")};
  QStringList titles;
  for (int i = 0; titles.size() < count; ++i) {
    const QStringList awkward = awkwardTitles();
    if (i % 5 == 0) {
      titles << awkward[(i / 5) % awkward.size()];
      continue;
    }
    QString title;
    for (unsigned w = 0, n = 1 + (seed + unsigned(i)) % 3; w < n; ++w)
      title += words[(seed * 7 + unsigned(i) * 13 + w * 5) % words.size()] + QLatin1Char(' ');
    titles << title + QString::number((seed + unsigned(i) * 31) % 17);
  }
  return titles;
}

// One browsed chunk of titles, ids prefix + index.
void browse(OrvUPnPFiles& list, const QStringList& titles, const QString& prefix) {
  UPnPFileEvent event(nullptr, 0, nullptr, 0, 0, nullptr, MEDIA_ITEM_IMAGE);
  for (int i = 0; i < titles.size(); ++i) {
    auto* info = new UPnPFileInfo;
    info->id = prefix + QString::number(i);
    info->url = QStringLiteral("http://127.0.0.1:9/%1%2.jpg").arg(prefix).arg(i);
    info->title = titles[i];
    info->done = true;
    event.m_files << info;
  }
  QCoreApplication::sendEvent(&list, &event);
}

// A view sorted by title that follows a list, and beside it one given
// copies of the same items without keys, which compares their titles with
// localeAwareCompare: the order every view had before keys.
struct ViewAndReference {
  OrvUPnPFilesSort view;
  OrvUPnPFilesSort reference;
  std::vector<std::unique_ptr<OrvUPnPFile>> copies;

  explicit ViewAndReference(OrvUPnPFiles& list) {
    for (OrvUPnPFilesSort* each : {&view, &reference}) each->sortBy(2, Qt::AscendingOrder, false);
    QObject::connect(&list, &OrvUPnPFiles::photoFileAdded, &view, &OrvUPnPFilesSort::addPhotoFile,
                     Qt::DirectConnection);
    QObject::connect(
        &list, &OrvUPnPFiles::photoFileAdded, &list,
        [this](int index, OrvUPnPFile* file) {
          copies.push_back(std::make_unique<OrvUPnPFile>());
          copies.back()->m_fileInfo = file->m_fileInfo;
          reference.addPhotoFile(index, copies.back().get());
        },
        Qt::DirectConnection);
  }
  static QStringList ids(OrvUPnPFilesSort& sorted) {
    QStringList result;
    for (int i = 0; i < sorted.photoFilesCount(); ++i)
      result << sorted.getOrvPhotoFile(i)->m_fileInfo.id;
    return result;
  }
  // The reference's copy of the item with id.
  OrvUPnPFile* copyOf(const QString& id) {
    for (const auto& copy : copies)
      if (copy->m_fileInfo.id == id) return copy.get();
    return nullptr;
  }
};

int sign(int value) { return (value > 0) - (value < 0); }

// What localeAwareCompare answers when the system locale collates as
// collation does: it asks the collator only when neither title is empty.
int localeOrder(const QLocale& collation, const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return sign(QString::compare(a, b));
  return sign(QCollator(collation).compare(a, b));
}

}  // namespace

class TestUPnPTitleOrder : public QObject {
  Q_OBJECT

 private slots:
  void keysOrderAsTheLocaleCompares_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"C", "sv_SE", "de_DE", "ja_JP", "fr_FR"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void keysOrderAsTheLocaleCompares() {
    QFETCH(QString, locale);
    const QLocale collation(locale);
    const UPnPTitleOrder order(collation);
    const QStringList titles = awkwardTitles();
    for (const QString& a : titles) {
      for (const QString& b : titles) {
        const int expected = localeOrder(collation, a, b);
        const UPnPTitleKey x = order.keyOf(a);
        const UPnPTitleKey y = order.keyOf(b);
        const int got = UPnPTitleOrder::less(x, y) ? -1 : UPnPTitleOrder::less(y, x) ? 1 : 0;
        if (got != expected)
          QFAIL(qPrintable(QStringLiteral("%1 vs %2: %3, the locale says %4")
                               .arg(a.toHtmlEscaped(), b.toHtmlEscaped())
                               .arg(got)
                               .arg(expected)));
      }
    }
  }

  void keysOfTheSystemLocaleOrderAsLocaleAwareCompare() {
    const UPnPTitleOrder order;
    const QStringList titles = awkwardTitles();
    for (const QString& a : titles) {
      for (const QString& b : titles) {
        const bool expected = QString::localeAwareCompare(a, b) < 0;
        QCOMPARE(UPnPTitleOrder::less(order.keyOf(a), order.keyOf(b)), expected);
      }
    }
  }

  // Titles that the locale tells apart come out of a browsed chunk sorted
  // as localeAwareCompare sorts them.
  void browsedChunkIsInLocaleOrder() {
    QStringList titles = awkwardTitles();
    titles.removeAll(QString());
    OrvUPnPFiles list(nullptr, 0);
    UPnPFileEvent event(nullptr, 0, nullptr, 0, 0, nullptr, MEDIA_ITEM_IMAGE);
    for (int i = 0; i < titles.size(); ++i) {
      auto* info = new UPnPFileInfo;
      info->id = QString::number(i);
      info->url = QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i);
      info->title = titles[i];
      info->done = true;
      event.m_files << info;
    }
    QCoreApplication::sendEvent(&list, &event);
    QStringList listed;
    for (int i = 0; i < list.photoFilesCount(); ++i)
      listed << list.getPhotoFile(i)->m_fileInfo.title;
    QStringList expected = listed;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
      return QString::localeAwareCompare(a, b) < 0;
    });
    QCOMPARE(listed.size(), titles.size());
    QCOMPARE(listed, expected);
  }

  // Chunks of many titles, equal ones among them, merged one after the
  // other.
  void largeBrowsedChunksAreInLocaleOrder() {
    OrvUPnPFiles list(nullptr, 0);
    QStringList all;
    for (unsigned chunk = 0; chunk < 2; ++chunk) {
      const QStringList titles = batchOfTitles(150, chunk + 3);
      UPnPFileEvent event(nullptr, 0, nullptr, 0, 0, nullptr, MEDIA_ITEM_IMAGE);
      for (int i = 0; i < titles.size(); ++i) {
        auto* info = new UPnPFileInfo;
        info->id = QStringLiteral("%1-%2").arg(chunk).arg(i);
        info->url = QStringLiteral("http://127.0.0.1:9/%1-%2.jpg").arg(chunk).arg(i);
        info->title = titles[i];
        info->done = true;
        event.m_files << info;
      }
      QCoreApplication::sendEvent(&list, &event);
      all << titles;
    }
    QStringList listed;
    for (int i = 0; i < list.photoFilesCount(); ++i)
      listed << list.getPhotoFile(i)->m_fileInfo.title;
    QCOMPARE(listed.size(), all.size());
    for (int i = 1; i < listed.size(); ++i)
      QVERIFY2(QString::localeAwareCompare(listed[i - 1], listed[i]) <= 0,
               qPrintable(listed[i - 1] + QStringLiteral(" before ") + listed[i]));
  }

  // Chunks of titles, equal ones among them and across chunks, one item
  // added alone: the view, which compares most entries by the ranks of
  // their keys, orders them as comparing the titles does.
  void viewFollowingTheListOrdersAsTheTitlesCompare() {
    OrvUPnPFiles list(nullptr, 0);
    ViewAndReference views(list);
    for (unsigned chunk = 0; chunk < 4; ++chunk) {
      browse(list, batchOfTitles(120, chunk * 5 + 1), QStringLiteral("c%1-").arg(chunk));
      if (chunk == 1) {
        QCOMPARE(ViewAndReference::ids(views.view), ViewAndReference::ids(views.reference));
        OrvUPnPFile alone;
        alone.m_fileInfo.id = QStringLiteral("alone");
        alone.m_fileInfo.url = QStringLiteral("http://127.0.0.1:9/alone.jpg");
        alone.m_fileInfo.title = QStringLiteral("IMG 5");
        alone.m_fileInfo.done = true;
        QVERIFY(list.addPhotoFile(&alone));
      }
    }
    QCOMPARE(views.view.photoFilesCount(), 481);
    QCOMPARE(ViewAndReference::ids(views.view), ViewAndReference::ids(views.reference));
  }

  // A title changed in place after the view took its item: later items are
  // placed against the new title, as before keys were ranked, although the
  // view still holds the rank of the old one (which the next item, placed
  // between the old title's neighbours, happens to take).
  void viewPlacesLaterItemsAgainstATitleChangedInPlace() {
    OrvUPnPFiles list(nullptr, 0);
    ViewAndReference views(list);
    browse(list, {"a", "b", "c", "d", "e"}, QStringLiteral("first-"));
    QCOMPARE(ViewAndReference::ids(views.view), ViewAndReference::ids(views.reference));
    OrvUPnPFile changed = *list.findPhotoFileByID(QStringLiteral("first-2"));
    changed.m_fileInfo.title = QStringLiteral("0");
    QVERIFY(list.updatePhotoFile(&changed));
    views.copyOf(QStringLiteral("first-2"))->m_fileInfo.title = QStringLiteral("0");
    browse(list, {QStringLiteral("bb")}, QStringLiteral("second-"));
    QCOMPARE(ViewAndReference::ids(views.view), ViewAndReference::ids(views.reference));
    QCOMPARE(ViewAndReference::ids(views.view),
             (QStringList{"first-0", "first-1", "first-2", "second-0", "first-3", "first-4"}));
  }
};

QTEST_MAIN(TestUPnPTitleOrder)
#include "test_upnp_title_order.moc"

// The browsed list's title order: sort keys made once per title must order
// titles exactly as comparing them with the locale does, under the C locale
// (code units, where the collator's own keys would order by UTF-8) and under
// collating locales; and a browsed chunk comes out in that order.
#include <QtTest>

#include <QCollator>

#include <algorithm>

#include "OrvUPnPFiles.h"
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
};

QTEST_MAIN(TestUPnPTitleOrder)
#include "test_upnp_title_order.moc"

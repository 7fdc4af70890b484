// The program's shipped texts and help in every language of the forms: each
// string file complete, placeholders kept, translated, and each help set
// linked together and searchable in its own language.
#include "HelpWebView.h"
#include "StringTable.h"
#include "RecordingHost.h"

#include <QtTest>
#include <QtWidgets>
#include <QDomDocument>

namespace {

// One test row per folder in both data-driven tests. en-US is the reference, so it is not listed.
const char* const kLanguageFolders[] = {
    "bg-BG", "cs-CZ", "da-DK",      "de-DE", "el-GR", "es-ES", "et-EE", "fi-FI",
    "fr-FR", "hi-IN", "hr-HR",      "hu-HU", "it-IT", "ja-JP", "ko-KR", "lt-LT",
    "lv-LV", "nb-NO", "nl-NL",      "pl-PL", "pt-BR", "pt-PT", "ro-RO", "ru-RU",
    "sk-SK", "sl-SI", "sr-Latn-RS", "sv-SE", "th-TH", "tr-TR", "zh-CN", "zh-TW"};

// Each language folder must hold both files under UI.
const char* const kStringFiles[] = {"Camera.xml", "TolvaneRes.xml"};

// Texts every language may keep as in English: the program's name, a pure
// number format and technical names.
const QStringList kSameEverywhere = {"ZeloCamera", "%1:%2:%3",   "sRGB",
                                     "%1 GB free", "%1 MB free", "%1 KB free"};

// Further texts a language writes as English does (loanwords, units, names),
// one a line in same-as-english/<language>.txt beside this test.
QStringList sameAsEnglish(const QString& language) {
  // Read from the source folder named by an environment variable. A missing file gives an empty
  // list, so only kSameEverywhere is allowed then. Empty lines are skipped.
  QFile file(QString::fromLocal8Bit(qgetenv("ZELO_SOURCE_DIR")) +
             QStringLiteral("/tests/app/plugin/same-as-english/%1.txt").arg(language));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString programFolder() {
  // Empty when the variable is unset, leaving just "/"; initTestCase then fails and prints the
  // folder.
  return QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QLatin1Char('/');
}

// Maps each String element's Value, read as an integer, to its Title. The map is empty when the
// file cannot be read, cannot be parsed or has the wrong root element. A repeated id keeps the
// later Title.
QHash<int, QString> readTexts(const QString& path) {
  QHash<int, QString> texts;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return texts;
  QDomDocument document;
  if (!document.setContent(&file) ||
      document.documentElement().tagName() != QLatin1String("Kestrum"))
    return texts;
  for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("String"));
       !e.isNull(); e = e.nextSiblingElement(QStringLiteral("String")))
    texts.insert(e.attribute(QStringLiteral("Value")).toInt(),
                 e.attribute(QStringLiteral("Title")));
  return texts;
}

// The set of "%digit" tokens in a text. Example: "%1 GB free" gives {"%1"}. As a set it ignores
// order and repeats, so "%2 of %1" equals "%1 of %2". "%10" yields "%1".
QSet<QString> placeholders(const QString& text) {
  QSet<QString> found;
  QRegExp placeholder(QStringLiteral("%\\d"));
  for (int pos = 0; (pos = placeholder.indexIn(text, pos)) >= 0; pos += placeholder.matchedLength())
    found.insert(placeholder.cap(0));
  return found;
}

QString readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString titleOf(const QString& html) {
  // The text of the first title, trimmed. It is empty when there is no title or the title contains
  // '<'.
  QRegExp title(QStringLiteral("<title>([^<]*)</title>"));
  return title.indexIn(html) >= 0 ? title.cap(1).trimmed() : QString();
}

// The longest run of letters (with their combining marks) in text, from a
// letter to a letter, so that a word search has a word edge on both sides.
QString longestWord(const QString& text) {
  // Example: "Using the self-timer" gives the runs "Using", "the", "self" and "timer". "timer"
  // ties with "Using" at five letters, and the earlier "Using" is kept because only a longer run
  // replaces the best one.
  QString best, current;
  // The added space ends the last run, so it is compared too.
  for (const QChar c : text + QLatin1Char(' ')) {
    if (c.isLetter() || (c.isMark() && !current.isEmpty())) {
      current += c;
      continue;
    }
    while (!current.isEmpty() && !current.back().isLetter()) current.chop(1);
    if (current.size() > best.size()) best = current;
    current.clear();
  }
  return best;
}

// The pages reachable from the start page by following links.
QSet<QString> reachablePages(const QDir& help, const QString& start) {
  // Walks the pages breadth-first, and each page is queued once. The pattern needs no closing
  // quote, so "x.html#part" still counts as "x.html". A linked file that is missing reads as empty
  // and adds nothing.
  QSet<QString> seen{start};
  QStringList queue{start};
  QRegExp link(QStringLiteral("href=\"([^\"#:]+\\.html)"));
  while (!queue.isEmpty()) {
    const QString text = readFile(help.filePath(queue.takeFirst()));
    for (int pos = 0; (pos = link.indexIn(text, pos)) >= 0; pos += link.matchedLength()) {
      if (!seen.contains(link.cap(1))) queue << link.cap(1);
      seen.insert(link.cap(1));
    }
  }
  return seen;
}

}  // namespace

// The host window is never shown; only its native handle is used, as the parent of the pane.
class LanguageDataTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void stringFiles_data();
  void stringFiles();
  void helpPages_data();
  void helpPages();

 private:
  void addLanguageRows();
  QWidget m_hostWindow;
};

void LanguageDataTest::initTestCase() {
  CoInitialize(nullptr);
  // Stops the whole run early when the English reference is missing, for example when the program
  // folder is wrong.
  QVERIFY2(QFile::exists(programFolder() + "en-US/UI/Camera.xml"), qPrintable(programFolder()));
}

void LanguageDataTest::addLanguageRows() {
  QTest::addColumn<QString>("language");
  // Each row is named after its language folder.
  for (const char* language : kLanguageFolders) QTest::newRow(language) << QString(language);
}

void LanguageDataTest::stringFiles_data() { addLanguageRows(); }

void LanguageDataTest::stringFiles() {
  QFETCH(QString, language);
  // The texts this language may leave identical to English.
  const QStringList allowed = kSameEverywhere + sameAsEnglish(language);
  for (const char* name : kStringFiles) {
    const QString path = programFolder() + language + "/UI/" + name;
    CStringTable table;
    // The program's own reader must accept the file, not just the DOM parse below.
    QVERIFY2(table.ReadStringFile(path), qPrintable(path));
    const QHash<int, QString> english = readTexts(programFolder() + "en-US/UI/" + name);
    const QHash<int, QString> texts = readTexts(path);
    // Only English ids are checked. An id found only in the translation is ignored.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
      const QString where = QStringLiteral("%1 id %2").arg(path).arg(it.key());
      QVERIFY2(texts.contains(it.key()) && !texts[it.key()].isEmpty(),
               qPrintable(where + " missing"));
      QVERIFY2(placeholders(texts[it.key()]) == placeholders(it.value()),
               qPrintable(where + " placeholders"));
      // A text equal to the English one is allowed only when it is on the list.
      QVERIFY2(texts[it.key()] != it.value() || allowed.contains(it.value()),
               qPrintable(where + " is English: " + it.value()));
    }
  }
}

void LanguageDataTest::helpPages_data() { addLanguageRows(); }

void LanguageDataTest::helpPages() {
  QFETCH(QString, language);
  const QDir englishHelp(programFolder() + "en-US/Help");
  const QDir help(programFolder() + language + "/Help");
  const QStringList pages = englishHelp.entryList(QStringList("*.html"), QDir::Files);
  // entryList sorts by name, so both folders must hold exactly the same page names.
  QCOMPARE(help.entryList(QStringList("*.html"), QDir::Files), pages);
  QVERIFY(help.exists("Orv_Help.css"));
  // Every page must be reachable from the start page by links.
  const QSet<QString> reachable = reachablePages(help, QStringLiteral("CameraOverview.html"));
  for (const QString& page : pages)
    QVERIFY2(reachable.contains(page), qPrintable(language + "/" + page));

  // One pane per language, so the search counter rises with each page searched below.
  HelpWebView pane(win32::hwndOf(&m_hostWindow), help.filePath("CameraOverview.html"),
                   QStringList(help.path()), language);
  for (const QString& page : pages) {
    const QString html = readFile(help.filePath(page));
    const QString title = titleOf(html);
    // Each title must exist and differ from the English title of the same page.
    QVERIFY2(!title.isEmpty() && title != titleOf(readFile(englishHelp.filePath(page))),
             qPrintable(language + "/" + page + " has an English title"));
    // The longest word of the title has a letter on both ends, so a word-mode search has an edge
    // on either side.
    const QString word = longestWord(title);
    pane.DoSearch(word);
    // SearchCount is the number of the search just done, so this is the result page it wrote.
    const QString result = readFile(
        QDir(HelpWebView::TempFolder())
            .filePath(QStringLiteral("Result.%1.$search.$tmp.htm").arg(pane.SearchCount())));
    QVERIFY2(result.contains(QStringLiteral(">%1</a>").arg(title)),
             qPrintable(language + "/" + page + ": no hit for " + word));
  }
}

QTEST_MAIN(LanguageDataTest)
#include "test_language_data.moc"

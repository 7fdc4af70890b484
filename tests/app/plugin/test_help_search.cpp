// The help pane's full-text search: word and substring matching, what is
// never highlighted, anchors, result pages, files in the private temporary
// folder, link rewriting, empty-match patterns and navigation reports.
#include "CrowdedProcessor.h"
#include "EnvironmentScope.h"
#include "HelpWebView.h"
#include "StringIds.h"
#include "StringTable.h"
#include "RecordingHost.h"
#include "event_wait.h"

#include <QtTest>
#include <QtWidgets>
#include <QWebHistory>
#include <QWebView>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

// Inline style the search puts on each highlighted hit; the tests count its occurrences in a page
// copy to count hits.
const char* const kHit = "background-color: rgb(160, 255, 255);";

// Wraps a body in a minimal help page with a UTF-8 meta tag and a title; the title is the text the
// result page uses for its link to the page, as in ">The page</a>".
QString page(const QString& title, const QString& body) {
  return QStringLiteral(
             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=utf-8\" /><title>%1</title></head><body class=\"main\">%2</body></html>")
      .arg(title, body);
}

// Truncates, so a file left by an earlier test or row is replaced. QVERIFY returns from this
// function on failure and nothing is written.
void writeFile(const QString& path, const QString& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
}

// Returns an empty string for a missing file, so a count check then sees 0 and a contains check
// fails instead of crashing.
QString readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Processor time of the calling thread only, so time spent waiting for a processor is not counted.
// Example: 1 s and 250000000 ns gives 1250 ms.
qint64 ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// Each private slot is one test. init and cleanup run around every test, while m_folder and the
// registered host live for the whole run.
class HelpSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void languageRule_data();
  void languageRule();
  void charsetFromTheStartPage();
  void matching_data();
  void matching();
  void firstHitAnchoredOnePerPage();
  void noHitShowsTheNoMatchText();
  void emptyTextChangesNothing();
  void angleBracketsOnlyAdvanceTheCounter();
  void emptyMatchPatternsEnd_data();
  void emptyMatchPatternsEnd();
  void runawayPatternEndsAndFindsNothing();
  void busyMachineLosesNoHits();
  void filesGoToThePrivateFolderAndGoWithThePane();
  void refusedPrivateFolderLeavesTheWorkingFolderAlone();
  void linksReachTheHelpFolder();
  void fileNamesInLinkPatternAreEscaped();
  void navigationReportedOnChange();
  void shippedHelpLinksTogetherAndIsSearchable();

 private:
  HelpWebView* makePane(const QString& language);
  // Path of the result page written by search number n of a pane. The tests expect that counter to
  // start at one for each new pane.
  QString resultPage(int n) const {
    return QDir(HelpWebView::TempFolder())
        .filePath(QStringLiteral("Result.%1.$search.$tmp.htm").arg(n));
  }
  // Path of the copy that search n makes of a help page, named by its base name without extension.
  // Example: base "Page" and n 1 give "Page.1.$search.$tmp.htm".
  QString copyOf(const QString& base, int n) const {
    return QDir(HelpWebView::TempFolder())
        .filePath(QStringLiteral("%1.%2.$search.$tmp.htm").arg(base).arg(n));
  }

  // Help folder for every test; cleanup empties its files but keeps the images subfolder.
  QTemporaryDir m_folder;
  // Recreated for each test; its native handle is the parent of every pane.
  QWidget* m_hostWindow = nullptr;
  // Registered once for the run; host.calls records the reports the pane sends, such as
  // SetHelpNavigation.
  std::unique_ptr<RegisteredHost> m_registered;
};

void HelpSearchTest::initTestCase() {
  // COM is set up before any pane is made.
  CoInitialize(nullptr);
  // Loads the string table so that GetStringById can return the no-match text checked below.
  LoadStringTable(u"Camera.xml", nullptr);
  m_registered = std::make_unique<RegisteredHost>();
  QVERIFY(m_registered->registered());
}

void HelpSearchTest::init() {
  // A new host window for each test, deleted again in cleanup.
  m_hostWindow = new QWidget;
  m_hostWindow->resize(640, 480);
  // Clears reports left by earlier tests, so the navigation test sees only its own.
  m_registered->host.calls.clear();
  // linksReachTheHelpFolder writes images/shot.png, and a folder must exist for a name to count as
  // a folder when links are rewritten.
  QDir(m_folder.path()).mkpath(QStringLiteral("images"));
  // Rewritten for every test, because charsetFromTheStartPage replaces the start page and cleanup
  // deletes all files.
  writeFile(m_folder.filePath("CameraOverview.html"),
            page("Camera overview", "<p>Take a photo or record a video.</p>"));
}

void HelpSearchTest::cleanup() {
  // Panes are owned by the tests and are gone by now, so the parent window can go.
  delete m_hostWindow;
  // Only files are removed; the images folder stays for the next test.
  for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files))
    QFile::remove(m_folder.filePath(name));
}

HelpWebView* HelpSearchTest::makePane(const QString& language) {
  // The start page is the overview, and the search folder list holds only m_folder. The language
  // decides between word and substring matching.
  return new HelpWebView(win32::hwndOf(m_hostWindow), m_folder.filePath("CameraOverview.html"),
                         QStringList(m_folder.path()), language);
}

void HelpSearchTest::languageRule_data() {
  // The full tags listed choose substring matching, while the bare code "ja" and the empty tag
  // fall back to word matching. The rule therefore looks at the whole tag as given.
  QTest::addColumn<QString>("language");
  QTest::addColumn<bool>("word");
  QTest::newRow("English") << "en-US" << true;
  QTest::newRow("Japanese") << "ja-JP" << false;
  QTest::newRow("Chinese") << "zh-CN" << false;
  QTest::newRow("Arabic") << "ar-SA" << false;
  QTest::newRow("Thai") << "th-TH" << false;
  QTest::newRow("bare code") << "ja" << true;
  QTest::newRow("empty") << "" << true;
}

void HelpSearchTest::languageRule() {
  QFETCH(QString, language);
  QFETCH(bool, word);
  QCOMPARE(UsesWordMatch(language), word);
}

void HelpSearchTest::charsetFromTheStartPage() {
  // The meta tag has no http-equiv, and it spells CHARSET in upper case with spaces around '='.
  // The value must still be found, and it is found from the start page alone, before any search.
  writeFile(
      m_folder.filePath("CameraOverview.html"),
      "<html><head><meta content=\"text/html; CHARSET = iso-8859-1\"><title>t</title></head><body></body></html>");
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  QCOMPARE(pane->Charset(), QStringLiteral("iso-8859-1"));
}

void HelpSearchTest::matching_data() {
  // The search text is used as an expression in which '.' is literal but '(' keeps its meaning, so
  // "a(b" does not compile and gives no hit. Word matching finds "mode" but not "model", while
  // substring matching finds both. Attribute values, entity names, script text and anything after
  // </body> are never highlighted.
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("hits");
  QTest::newRow("word: only the word") << "en-US"
                                       << "<p>Photo mode. The model.</p>"
                                       << "mode" << 1;
  QTest::newRow("substring: both") << "ja-JP"
                                   << "<p>Photo mode. The model.</p>"
                                   << "mode" << 2;
  QTest::newRow("dot stands for itself") << "en-US"
                                         << "<p>a.b and axb</p>"
                                         << "a.b" << 1;
  QTest::newRow("invalid expression") << "en-US"
                                      << "<p>a(b</p>"
                                      << "a(b" << 0;
  QTest::newRow("case ignored") << "en-US"
                                << "<p>Timer and TIMER</p>"
                                << "timer" << 2;
  QTest::newRow("not in attributes") << "ja-JP"
                                     << "<p title=\"flash\">x</p>"
                                     << "flash" << 0;
  QTest::newRow("not in entities") << "ja-JP"
                                   << "<p>fish &amp; chips</p>"
                                   << "amp" << 0;
  QTest::newRow("not in scripts") << "ja-JP"
                                  << "<script>var flash;</script><p>x</p>"
                                  << "flash" << 0;
  QTest::newRow("not after the body") << "ja-JP"
                                      << "<p>x</p></body><p>flash</p>"
                                      << "flash" << 0;
  QTest::newRow("three in one page") << "en-US"
                                     << "<p>GPS on; GPS off; GPS.</p>"
                                     << "GPS" << 3;
}

void HelpSearchTest::matching() {
  QFETCH(QString, language);
  QFETCH(QString, body);
  QFETCH(QString, text);
  QFETCH(int, hits);
  // Each row writes its own Page.html next to the start page.
  writeFile(m_folder.filePath("Page.html"), page("The page", body));
  std::unique_ptr<HelpWebView> pane(makePane(language));
  pane->DoSearch(text);
  // The first search of a new pane, so its copy carries the number 1.
  const QString copy = readFile(copyOf("Page", 1));
  QCOMPARE(copy.count(QLatin1String(kHit)), hits);
  // The result page links the page by its title only when the page had a hit.
  QCOMPARE(readFile(resultPage(1)).contains(QStringLiteral(">The page</a>")), hits > 0);
}

void HelpSearchTest::firstHitAnchoredOnePerPage() {
  // Three hits on one page, to show that only the first gets the anchor and the page is listed
  // once.
  writeFile(m_folder.filePath("Timer.html"),
            page("Self-timer", "<p>timer one, timer two, timer three</p>"));
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  pane->DoSearch("timer");
  const QString copy = readFile(copyOf("Timer", 1));
  QCOMPARE(copy.count(QStringLiteral("<a name=\"MM\">")), 1);
  // The anchor sits inside the bold markup around the first hit, so a jump to #MM lands on that
  // hit.
  QVERIFY(copy.contains(QStringLiteral("<a name=\"MM\">timer</a></b> one")));
  const QString result = readFile(resultPage(1));
  QCOMPARE(result.count(QStringLiteral("<p class=\"bodyText\">")), 1);
  // The link points at the highlighted copy, not at the original page, with the anchor appended.
  QVERIFY(result.contains(HelpWebView::FileAddress(copyOf("Timer", 1)) + QStringLiteral("#MM")));
  QVERIFY(result.contains(QStringLiteral("<title>Help Search Result</title>")));
  // The result page must end exactly with the closing tags and nothing after them.
  QVERIFY(result.endsWith(QStringLiteral("</body>\n</html>")));
}

void HelpSearchTest::noHitShowsTheNoMatchText() {
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  pane->DoSearch("zebra");
  const QString result = readFile(resultPage(1));
  // No page matched, so the single paragraph is the no-match text.
  QCOMPARE(result.count(QStringLiteral("<p class=\"bodyText\">")), 1);
  QVERIFY(result.contains(QStringLiteral("<p class=\"bodyText\">") +
                          GetStringById(kNoHelpMatchText) + QStringLiteral("</p>")));
  // Guards the check above: an empty string would make contains() true on any page.
  QVERIFY(!GetStringById(kNoHelpMatchText).isEmpty());
  // The view loads the result page asynchronously, hence the polling compare.
  QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QWebView*>(pane->WebView())->url().toString(),
                            HelpWebView::FileAddress(resultPage(1)), testsupport::kEventWaitMs);
}

void HelpSearchTest::emptyTextChangesNothing() {
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  pane->DoSearch(QString());
  // An empty text neither advances the counter nor writes a result page.
  QCOMPARE(pane->SearchCount(), 0);
  QVERIFY(!QFile::exists(resultPage(1)));
}

void HelpSearchTest::angleBracketsOnlyAdvanceTheCounter() {
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  // A text of angle brackets only advances the counter but writes no result page, unlike an empty
  // text.
  pane->DoSearch("<>");
  QCOMPARE(pane->SearchCount(), 1);
  QVERIFY(!QFile::exists(resultPage(1)));
}

// A text whose expression matches the empty string once looped forever.
void HelpSearchTest::emptyMatchPatternsEnd_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("hits");
  // The page body is "GPS on, so". "o|" finds the 'o' in "on" and in "so", and its empty
  // alternative adds no highlight. "()" matches only empty text and so highlights nothing. In word
  // mode "on|" finds only the word "on", not the 'o' at the end of "so".
  QTest::newRow("alternative with nothing, substring") << "ja-JP"
                                                       << "o|" << 2;
  QTest::newRow("empty group, substring") << "ja-JP"
                                          << "()" << 0;
  QTest::newRow("alternative with nothing, word") << "en-US"
                                                  << "on|" << 1;
  QTest::newRow("empty group, word") << "en-US"
                                     << "()" << 0;
}

void HelpSearchTest::emptyMatchPatternsEnd() {
  QFETCH(QString, language);
  QFETCH(QString, text);
  QFETCH(int, hits);
  writeFile(m_folder.filePath("Page.html"), page("Page", "<p>GPS on, so</p>"));
  std::unique_ptr<HelpWebView> pane(makePane(language));
  pane->DoSearch(text);
  QCOMPARE(readFile(copyOf("Page", 1)).count(QLatin1String(kHit)), hits);
  // Even with no highlighted hit the search finishes and writes its result page.
  QVERIFY(QFile::exists(resultPage(1)));
}

// An expression that backtracks without end (nested repeats that fail at
// the end) once held the GUI thread for minutes: each page has a budget and
// a page that runs out of it counts as no hit.
void HelpSearchTest::runawayPatternEndsAndFindsNothing() {
  // About 2000 characters of word characters and spaces per paragraph. The nested repeats before
  // "QQ" then backtrack heavily at each position.
  const QString words = QStringLiteral("word ").repeated(400);
  for (const char* name : {"A.html", "B.html", "C.html"})
    writeFile(m_folder.filePath(name),
              page(name, QStringLiteral("<p>%1</p><p>%1 QQ</p>").arg(words)));
  std::unique_ptr<HelpWebView> pane(makePane("ja-JP"));
  // Time the thread itself spent, so a busy machine does not count.
  const qint64 before = ThreadCpuMilliseconds();
  // All three pages together must stay within 3000 ms of this thread's processor time.
  pane->DoSearch(QStringLiteral("((\\w{0,30}){0,30}){0,30}QQ"));
  const qint64 spent = ThreadCpuMilliseconds() - before;
  QVERIFY2(spent < 3000, qPrintable(QString::number(spent)));
  // A page that ran out of budget counts as no hit, so no copy is made for it.
  QVERIFY(!QFile::exists(copyOf("A", 1)));
  const QString result = readFile(resultPage(1));
  QVERIFY(result.contains(GetStringById(kNoHelpMatchText)));
  // An ordinary search of the same pages still finds them.
  pane->DoSearch(QStringLiteral("QQ"));
  // Search 2 makes copy A.2, so a page that ran out of budget in one search is searched again
  // normally by the next.
  QVERIFY(QFile::exists(copyOf("A", 2)));
}

// Each page had 100 ms of wall time: on a busy machine a page with a real
// hit ran out of it while waiting for a processor and was left out of the
// results. The budget is the thread's own processor time now.
void HelpSearchTest::busyMachineLosesNoHits() {
  // Each page has 150 lines of markup-heavy filler before the one real hit near its end, so
  // searching a page takes measurable time.
  const int pages = 8;
  const QString filler =
      QStringLiteral("<p><i>Kies</i> een <b>stand</b> voor de <a href=\"#x\">camera</a>.</p>\n")
          .repeated(150);
  for (int i = 0; i < pages; ++i)
    writeFile(m_folder.filePath(QStringLiteral("Instellingen%1.html").arg(i)),
              page(QStringLiteral("Instellingen %1").arg(i),
                   filler + QStringLiteral("<p>De instellingen.</p>")));
  std::unique_ptr<HelpWebView> pane(makePane("nl-NL"));
  // A baseline search on an idle processor; all eight pages must be found.
  const qint64 alone = ThreadCpuMilliseconds();
  pane->DoSearch(QStringLiteral("instellingen"));
  qInfo("search of %d pages: %lld ms of processor time", pages, ThreadCpuMilliseconds() - alone);
  for (int i = 0; i < pages; ++i)
    QVERIFY(QFile::exists(copyOf(QStringLiteral("Instellingen%1").arg(i), 1)));
  {
    // The test is skipped when this thread cannot be pinned. The crowding ends with this scope,
    // before the results are read.
    CrowdedProcessor crowded(32);
    if (!crowded.pinned()) QSKIP("this thread cannot be moved to one processor");
    QElapsedTimer wall;
    wall.start();
    pane->DoSearch(QStringLiteral("instellingen"));
    qInfo("the same search on a crowded processor: %lld ms", wall.elapsed());
  }
  // The crowded search is the pane's second one, so its result page and its copies carry the
  // number 2.
  const QString result = readFile(resultPage(2));
  for (int i = 0; i < pages; ++i) {
    QVERIFY2(QFile::exists(copyOf(QStringLiteral("Instellingen%1").arg(i), 2)),
             qPrintable(QString::number(i)));
    QVERIFY(result.contains(QStringLiteral(">Instellingen %1</a>").arg(i)));
  }
}

void HelpSearchTest::filesGoToThePrivateFolderAndGoWithThePane() {
  // The private folder must have no read or write bits for group or others.
  QCOMPARE(HelpWebView::TempFolder(), win32::privateTempFolder());
  QCOMPARE(QFileInfo(HelpWebView::TempFolder()).permissions() &
               (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
           QFile::Permissions());
  writeFile(m_folder.filePath("Video.html"), page("Recording", "<p>video</p>"));
  // A file the pane did not write, which must survive the pane's deletion.
  const QString stranger = QDir(HelpWebView::TempFolder()).filePath("keep.txt");
  writeFile(stranger, "x");
  // A raw pointer, so that the moment of deletion can be checked.
  auto* pane = makePane("en-US");
  pane->DoSearch("video");
  // This search finds nothing, so no Video copy carries the number 2.
  pane->DoSearch("nothing");
  pane->DoSearch("video");
  QVERIFY(QFile::exists(resultPage(3)));
  QVERIFY(QFile::exists(copyOf("Video", 1)));
  QVERIFY(QFile::exists(copyOf("Video", 3)));
  // Deleting the pane removes the files of every one of its searches, not just the latest one, and
  // leaves other files alone.
  delete pane;
  QVERIFY(!QFile::exists(resultPage(3)));
  QVERIFY(!QFile::exists(copyOf("Video", 1)));
  QVERIFY(QFile::exists(stranger));
}

// A private temporary folder that another could read is refused; the
// search then writes nothing, and the pane deletes nothing, anywhere else
// (the working folder in particular).
void HelpSearchTest::refusedPrivateFolderLeavesTheWorkingFolderAlone() {
  writeFile(m_folder.filePath("Video.html"), page("Recording", "<p>video</p>"));
  QTemporaryDir work;
  QTemporaryDir openTemp;
  // A per-user folder under the new TMPDIR that others may read and enter, which TempFolder must
  // then refuse.
  const QString openFolder =
      QDir(openTemp.path()).filePath(QStringLiteral("zelo-%1").arg(getuid()));
  QVERIFY(QDir().mkpath(openFolder));
  QFile::setPermissions(openFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther);
  const QString oldWorking = QDir::currentPath();
  testsupport::EnvironmentScope environment;
  environment.set("TMPDIR", openTemp.path());
  // The working folder, where an empty temporary folder path would resolve.
  QDir::setCurrent(work.path());
  // A file planted under the name the first result page would have.
  const QString earlier = QDir(work.path()).filePath(QStringLiteral("Result.1.$search.$tmp.htm"));
  writeFile(earlier, "mine");
  // An empty path here means the folder was refused.
  QCOMPARE(HelpWebView::TempFolder(), QString());
  auto* pane = makePane("en-US");
  pane->DoSearch("video");
  const QStringList written = QDir(work.path()).entryList(QDir::Files);
  delete pane;
  const QStringList left = QDir(work.path()).entryList(QDir::Files);
  // Restored before the compares, because a failing QCOMPARE returns at once and would leave the
  // process in a folder that QTemporaryDir is about to delete.
  QDir::setCurrent(oldWorking);
  // The folder still holds only the planted file: the search added nothing.
  QCOMPARE(written, QStringList(QStringLiteral("Result.1.$search.$tmp.htm")));
  // Deleting the pane removed nothing from the working folder.
  QCOMPARE(left, written);
  QCOMPARE(QDir(openFolder).entryList(QDir::Files), QStringList());
}

void HelpSearchTest::linksReachTheHelpFolder() {
  // The result page links this stylesheet from the help folder.
  writeFile(m_folder.filePath("Orv_Help.css"), "body{}");
  writeFile(m_folder.filePath("images/shot.png"), "png");
  writeFile(m_folder.filePath("Links.html"),
            page("Links",
                 "<p>photo <img src=\"images/shot.png\"> <a href = \"CameraOverview.html\">x</a>"
                 " <a href=\"http://example.invalid/photo\">y</a> <img src=\"IMAGES\\shot.png\">"
                 " <a href=\"cameraoverview.HTML\">z</a> <a href=\"images\">w</a></p>"));
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  pane->DoSearch("photo");
  const QString copy = readFile(copyOf("Links", 1));
  const QString base = HelpWebView::FileAddress(QDir(m_folder.path()).absolutePath()) + "/";
  QVERIFY(copy.contains("src=\"" + base + "images/shot.png\""));
  QVERIFY(copy.contains("href = \"" + base + "CameraOverview.html\""));
  QVERIFY(copy.contains("href=\"http://example.invalid/photo\""));
  // Names match whatever their case; a folder only when a separator follows.
  QVERIFY(copy.contains("src=\"" + base + "IMAGES\\shot.png\""));
  QVERIFY(copy.contains("href=\"" + base + "cameraoverview.HTML\""));
  // "images" is a folder with no separator after it, so it is left alone.
  QVERIFY(copy.contains("href=\"images\""));
  QVERIFY(readFile(resultPage(1))
              .contains("<link href=\"" + HelpWebView::FileAddress(m_folder.path() + "/") +
                        "Orv_Help.css\""));
}

// A file name goes into the link pattern as literal text: its "." must not
// match any character, nor may "+" or "(" change the pattern.
void HelpSearchTest::fileNamesInLinkPatternAreEscaped() {
  // Both names exist in the help folder. "a+b(1).png" must be rewritten, while "picXpng" must not
  // be taken for "pic.png".
  writeFile(m_folder.filePath("a+b(1).png"), "png");
  writeFile(m_folder.filePath("pic.png"), "png");
  writeFile(m_folder.filePath("Names.html"),
            page("Names", "<p>photo <img src=\"a+b(1).png\"><img src=\"picXpng\"></p>"));
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  pane->DoSearch("photo");
  const QString copy = readFile(copyOf("Names", 1));
  const QString base = HelpWebView::FileAddress(QDir(m_folder.path()).absolutePath()) + "/";
  QVERIFY(copy.contains("src=\"" + base + "a+b(1).png\""));
  QVERIFY(copy.contains("src=\"picXpng\""));
}

void HelpSearchTest::navigationReportedOnChange() {
  writeFile(m_folder.filePath("Video.html"), page("Recording", "<p>video</p>"));
  std::unique_ptr<HelpWebView> pane(makePane("en-US"));
  // Waits for the start page to load before any checks.
  QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<QWebView*>(pane->WebView())->url().isEmpty(),
                           testsupport::kEventWaitMs);
  // A short quiet period, to show that loading the start page sends no report.
  QTest::qWait(50);
  QCOMPARE(m_registered->host.calls, QStringList());
  pane->DoSearch("video");
  // A search navigates to the result page, and exactly one report follows.
  QTRY_COMPARE_WITH_TIMEOUT(m_registered->host.calls, QStringList{"SetHelpNavigation(-1,0)"},
                            testsupport::kEventWaitMs);
  pane->Back();
  // Going back sends a second report with different values; reports are only appended, never
  // repeated.
  QTRY_COMPARE_WITH_TIMEOUT(m_registered->host.calls,
                            (QStringList{"SetHelpNavigation(-1,0)", "SetHelpNavigation(0,-1)"}),
                            testsupport::kEventWaitMs);
}

void HelpSearchTest::shippedHelpLinksTogetherAndIsSearchable() {
  WCHAR path[MAX_PATH] = {}, folder[MAX_PATH] = {}, language[MAX_PATH] = {};
  CStringTable table;
  // Finds the shipped start page, its folder and its language through the program's own string
  // table.
  table.FindHelpFile(u"CameraOverview.html", path, nullptr, folder, language);
  const QString start = win32::toQString(path);
  QVERIFY2(QFile::exists(start), qPrintable(start));
  const QDir help = QFileInfo(start).dir();
  const QStringList pages = help.entryList(QStringList("*.html"), QDir::Files);
  // The shipped help must contain at least six pages.
  QVERIFY(pages.size() >= 6);
  // A link with a fragment or a scheme (holding '#' or ':') does not fit the pattern and is not
  // checked.
  QRegExp link(QStringLiteral("href=\"([^\"#:]+)\""));
  for (const QString& name : pages) {
    const QString text = readFile(help.filePath(name));
    QVERIFY2(text.contains("<title>") && text.contains("<body>"), qPrintable(name));
    // Advancing by matchedLength checks each link once. The length is never zero, because the
    // pattern needs href=" followed by at least one character.
    for (int pos = 0; (pos = link.indexIn(text, pos)) >= 0; pos += link.matchedLength())
      QVERIFY2(help.exists(link.cap(1)), qPrintable(name + " -> " + link.cap(1)));
  }
  std::unique_ptr<HelpWebView> pane(new HelpWebView(win32::hwndOf(m_hostWindow), start,
                                                    QStringList(win32::toQString(folder)),
                                                    win32::toQString(language)));
  // Searches the shipped help in its own language; two pages must come up, listed by their titles.
  pane->DoSearch("self-timer");
  const QString result = readFile(resultPage(1));
  QVERIFY(result.contains(">Using the self-timer</a>"));
  QVERIFY(result.contains(">Camera settings</a>"));
}

QTEST_MAIN(HelpSearchTest)
#include "test_help_search.moc"

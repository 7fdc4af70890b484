// The help pane's full-text search over a help set of 300 pages shaped like
// the shipped ones (title, links to the other pages, a few paragraphs): a
// word found on every page, one found on a tenth, one found nowhere. Each
// search of the pane is timed (min and median of seven); the yardstick is
// reading the same pages into memory, the part of the work no search can
// avoid.
#include "HelpWebView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 300;
// Seven rounds give an odd count, so the middle element that report picks (sorted[7 / 2], the
// fourth) is the true median.
constexpr int kRounds = 7;

// Zero-padded to three digits, e.g. 7 gives "Page007.html", so the names sort in page order.
QString pageName(int i) { return QStringLiteral("Page%1.html").arg(i, 3, 10, QLatin1Char('0')); }

// Each page links to the next five pages, wrapping at kPages (page 298 links 299, 0, 1, 2, 3).
// Every paragraph mentions "camera", and pages whose number is a multiple of ten (30 of the 300)
// add "Tripod" to each paragraph.
QString pageText(int i) {
  QString body;
  for (int link = 1; link <= 5; ++link)
    body += QStringLiteral("<p><a href=\"%1\">See also page %2</a></p>\n")
                .arg(pageName((i + link) % kPages))
                .arg((i + link) % kPages);
  for (int p = 0; p < 6; ++p)
    body += QStringLiteral(
                "<p class=\"bodyText\">The camera takes a photo when you tap the "
                "button; the self-timer waits ten seconds first. <img src=\"images/"
                "pic%1.png\" /> Recording a video keeps going until you tap again.%2</p>\n")
                .arg(p)
                .arg(i % 10 == 0 ? QStringLiteral(" Tripod mounting helps.") : QString());
  return QStringLiteral(
             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=utf-8\" /><title>Help page %1</title></head>\n"
             "<body class=\"main\">\n%2</body></html>\n")
      .arg(i)
      .arg(body);
}

// Stops at the first page that cannot be opened for writing and returns false; main then exits
// with 1.
bool writeHelpSet(const QString& folder) {
  QDir(folder).mkpath(QStringLiteral("images"));
  for (int i = 0; i < kPages; ++i) {
    QFile file(QDir(folder).filePath(pageName(i)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(pageText(i).toUtf8());
  }
  return true;
}

// Converts the elapsed nanoseconds to fractional milliseconds, so sub-millisecond searches still
// register.
double msOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

// Reads every .html page as UTF-8 and discards the text; pages that fail to open are skipped
// rather than counted as failures.
void readAll(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QStringList(QStringLiteral("*.html")), QDir::Files)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    (void)in.readAll();
  }
}

// Sorts a copy, so the caller's per-round order is left as it was.
void report(const char* name, const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%-28s min %8.1f ms  median %8.1f ms\n", name, sorted.front(),
              sorted[sorted.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  if (!writeHelpSet(folder.path())) return 1;
  const QString start = QDir(folder.path()).filePath(pageName(0));
  struct Search {
    const char* name;
    QString text;
    QString language;
    std::vector<double> times;
  };
  // The fourth search uses the same word as the first and differs only in the language passed to
  // the pane.
  std::vector<Search> searches = {{"word on every page", "camera", "en-US", {}},
                                  {"word on a tenth", "tripod", "en-US", {}},
                                  {"word nowhere", "zebra", "en-US", {}},
                                  {"substring on every page", "camera", "ja-JP", {}}};
  std::vector<double> reading;
  for (int round = 0; round < kRounds; ++round) {
    // Reading runs first in each round, before any pane of that round touches the pages.
    reading.push_back(msOf([&] { readAll(folder.path()); }));
    for (Search& search : searches) {
      // A fresh pane is built for every search outside the timed lambda, so only DoSearch is
      // measured and no search reuses an earlier pane's state.
      std::unique_ptr<HelpWebView> pane(
          new HelpWebView(nullptr, start, QStringList(folder.path()), search.language));
      search.times.push_back(msOf([&] { pane->DoSearch(search.text); }));
    }
  }
  std::printf("%d help pages\n", kPages);
  report("reading the pages (yardstick)", reading);
  for (const Search& search : searches) report(search.name, search.times);
  return 0;
}

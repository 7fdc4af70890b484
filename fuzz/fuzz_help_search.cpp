// libFuzzer target: a search text and a help page (two parts of the input)
// searched by the help pane, once by whole words and once as substrings.
#include "FuzzInput.h"
#include "HelpWebView.h"

#include <QApplication>

#include <memory>

namespace {

// The panes write a highlighted copy per search into the temporary folder
// and delete them when they go; a fresh pair now and then keeps it small.
// The last pair is left to the end of the process: destroyed at exit, after
// Qt's own statics, a pane could no longer list its files.
constexpr int kSearchesPerPane = 200;

struct Panes {
  std::unique_ptr<HelpWebView> words;
  std::unique_ptr<HelpWebView> substrings;
  int searches = 0;
};

QString helpFolder() { return fuzzinput::pathOf(QStringLiteral("Help")); }

HelpWebView* makePane(const QString& language) {
  const QString start = QDir(helpFolder()).filePath(QStringLiteral("Start.html"));
  return new HelpWebView(nullptr, start, QStringList(helpFolder()), language);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  QDir().mkpath(helpFolder());
  fuzzinput::writeFile(QDir(helpFolder()).filePath(QStringLiteral("Start.html")),
                       "<html><head><meta charset=\"utf-8\"><title>Start</title></head>"
                       "<body><p>Start</p></body></html>");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Panes& panes = *new Panes;
  if (panes.searches++ % kSearchesPerPane == 0) {
    panes.words.reset(makePane(QStringLiteral("en-US")));
    panes.substrings.reset(makePane(QStringLiteral("ja-JP")));
  }
  const QList<QByteArray> input = fuzzinput::parts(data, size, 2);
  fuzzinput::writeFile(QDir(helpFolder()).filePath(QStringLiteral("Page.html")), input[1]);
  const QString text = QString::fromUtf8(input[0]);
  panes.words->DoSearch(text);
  panes.substrings->DoSearch(text);
  return 0;
}
